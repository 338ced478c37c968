#include "ButtonsModule.h"

#include "ContentOutput.h"
#include "menu/MenuButton.h"
#include "menu/MenuCanvas.h"
#include "menu/MenuIcons.h"
#include "menu/MenuPalette.h"

namespace {

ButtonsModule instance;

const double PI = 3.14159265358979323846;
// Every picture keeps two pixels inside its cell, so filtering never reaches a neighbour.
const double INSET = 2.0;

using Face = MenuButton::Face;

// Button faces, 0xRRGGBB: the gradient's top and bottom and the dark rim.
const Face KNOB = {0xffffff, 0xc9d6e6, 0x1d3557};
const Face PAUSE = {0xffc94a, 0xff7a1a, 0x8a3a0c};
const Face PLAY = {0x8ef05a, 0x37a821, 0x1f5e12};
const Face RETRY = {0x6cc4ff, 0x2a6fd8, 0x173f86};
const MenuButton::Gloss GLOSS = {0.05, 0.84, 0.45, 0.58, 0.26, 0.35};

// A raised rounded tile filling the cell: the rim, the face and a gloss band.
void tileFace(MenuCanvas& c, const Face& face, double x, double y, double size) {
    const double inner = size - 2 * INSET;
    c.roundedRect(x + INSET, y + INSET, inner, inner, size * 0.22);
    c.fill(MenuCanvas::rgb(face.rim));
    c.roundedRect(x + INSET + 3, y + INSET + 2.5, inner - 6, inner - 7.5, size * 0.18);
    c.fillVertical(y, MenuCanvas::rgb(face.top), y + size, MenuCanvas::rgb(face.bottom));
    c.roundedRect(x + INSET + 7, y + INSET + 5, inner - 14, inner * 0.22, inner * 0.11);
    c.fill(MenuButton::white(0.3));
}

} // namespace

ButtonsModule::ButtonsModule() : ContentModule("buttons") {}

void ButtonsModule::make(ContentOutput& out) {
    const MenuPalette palette = MenuPalette::parse(out.readData("menu/palette.txt"));
    MenuCanvas c(WIDTH, HEIGHT);
    knob(c, 0, 0);
    pause(c, CELL, 0);
    play(c, 2 * CELL, 0);
    retry(c, 3 * CELL, 0);
    // The medals match those of the level selection.
    MenuIcons::medal(c, palette.medal("bronze"), 0, CELL, CELL);
    MenuIcons::medal(c, palette.medal("silver"), CELL, CELL, CELL);
    MenuIcons::medal(c, palette.medal("gold"), 2 * CELL, CELL, CELL);
    out.writeMedia("Misc/buttons.png", c.png(true));
}

// A thumb pad with arrows to either side: the dog steers as it is dragged across.
void ButtonsModule::knob(MenuCanvas& c, double x, double y) {
    cairo_t* cr = c.cr();
    const double cx = x + CELL / 2.0, cy = y + CELL / 2.0, r = CELL / 2.0 - INSET;
    MenuButton::roundFace(c, KNOB, GLOSS, cx, cy, r);
    // The grip in the middle.
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + 1, r * 0.36, 0, 2 * PI);
    c.fillVertical(cy - r * 0.36, MenuCanvas::rgb(0xb4c4d8), cy + r * 0.36, MenuCanvas::rgb(0xe8eef6));
    cairo_arc(cr, cx, cy + 1, r * 0.36, 0, 2 * PI);
    c.stroke(MenuCanvas::rgb(KNOB.rim), 2.5);
    for (int side = -1; side <= 1; side += 2) {
        const double tip = cx + side * r * 0.8, back = cx + side * r * 0.5, h = r * 0.26;
        cairo_new_path(cr);
        cairo_move_to(cr, tip, cy + 1);
        cairo_line_to(cr, back, cy + 1 - h);
        cairo_line_to(cr, back, cy + 1 + h);
        cairo_close_path(cr);
        c.fill(MenuCanvas::rgb(KNOB.rim));
    }
}

// A round button with the two bars of a pause sign.
void ButtonsModule::pause(MenuCanvas& c, double x, double y) {
    cairo_t* cr = c.cr();
    const double cx = x + CELL / 2.0, cy = y + CELL / 2.0, r = CELL / 2.0 - INSET;
    MenuButton::roundFace(c, PAUSE, GLOSS, cx, cy, r);
    const double barWidth = r * 0.27, barHeight = r * 0.92, gap = r * 0.2;
    cairo_new_path(cr);
    c.roundedRect(cx - gap - barWidth, cy - barHeight / 2 + 1, barWidth, barHeight, barWidth * 0.35);
    c.roundedRect(cx + gap, cy - barHeight / 2 + 1, barWidth, barHeight, barWidth * 0.35);
    MenuButton::whiteSymbol(c, PAUSE.rim, 3.5);
    (void)cr;
}

// A green tile with a play triangle over its label.
void ButtonsModule::play(MenuCanvas& c, double x, double y) {
    tileFace(c, PLAY, x, y, CELL);
    MenuButton::playTriangle(c, PLAY.rim, x + CELL / 2.0 + 1.5, y + 24, 11);
    c.centredText("PLAY", x + CELL / 2.0, y + 47, 14, MenuButton::white(), MenuCanvas::rgb(PLAY.rim), 2.0,
                  CELL - 12);
}

// A blue tile with a round arrow over its label.
void ButtonsModule::retry(MenuCanvas& c, double x, double y) {
    tileFace(c, RETRY, x, y, CELL);
    MenuButton::roundArrow(c, RETRY.rim, {8.5, 5.0, 7.5, 6.5}, x + CELL / 2.0, y + 24.5, 10.0);
    c.centredText("RETRY", x + CELL / 2.0, y + 47, 14, MenuButton::white(), MenuCanvas::rgb(RETRY.rim), 2.0,
                  CELL - 12);
}
