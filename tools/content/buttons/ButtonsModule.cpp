#include "ButtonsModule.h"

#include "ContentOutput.h"
#include "menu/MenuCanvas.h"
#include "menu/MenuIcons.h"
#include "menu/MenuPalette.h"

#include <cmath>

namespace {

ButtonsModule instance;

const double PI = 3.14159265358979323846;
// Every picture keeps two pixels inside its cell, so filtering never reaches a neighbour.
const double INSET = 2.0;

using Color = MenuCanvas::Color;

struct Face {
    unsigned int top, bottom, rim;
};

// Button faces, 0xRRGGBB: the gradient's top and bottom and the dark rim.
const Face KNOB = {0xffffff, 0xc9d6e6, 0x1d3557};
const Face PAUSE = {0xffc94a, 0xff7a1a, 0x8a3a0c};
const Face PLAY = {0x8ef05a, 0x37a821, 0x1f5e12};
const Face RETRY = {0x6cc4ff, 0x2a6fd8, 0x173f86};

Color white(double a = 1.0) {
    return {1, 1, 1, a};
}

// A raised round face: the rim, the face with its gradient and a gloss on top.
void roundFace(MenuCanvas& c, const Face& face, double cx, double cy, double r) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * PI);
    c.fill(MenuCanvas::rgb(face.rim));
    cairo_arc(cr, cx, cy - r * 0.05, r * 0.84, 0, 2 * PI);
    c.fillVertical(cy - r, MenuCanvas::rgb(face.top), cy + r, MenuCanvas::rgb(face.bottom));
    cairo_save(cr);
    cairo_translate(cr, cx, cy - r * 0.45);
    cairo_scale(cr, r * 0.58, r * 0.26);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_restore(cr);
    c.fill(white(0.35));
}

// A raised rounded tile filling the cell: the rim, the face and a gloss band.
void tileFace(MenuCanvas& c, const Face& face, double x, double y, double size) {
    const double inner = size - 2 * INSET;
    c.roundedRect(x + INSET, y + INSET, inner, inner, size * 0.22);
    c.fill(MenuCanvas::rgb(face.rim));
    c.roundedRect(x + INSET + 3, y + INSET + 2.5, inner - 6, inner - 7.5, size * 0.18);
    c.fillVertical(y, MenuCanvas::rgb(face.top), y + size, MenuCanvas::rgb(face.bottom));
    c.roundedRect(x + INSET + 7, y + INSET + 5, inner - 14, inner * 0.22, inner * 0.11);
    c.fill(white(0.3));
}

// Fills the current path white over a rim of the given colour.
void whiteSymbol(MenuCanvas& c, unsigned int rim, double rimWidth) {
    c.setColor(MenuCanvas::rgb(rim));
    cairo_set_line_width(c.cr(), rimWidth);
    cairo_stroke_preserve(c.cr());
    c.fill(white());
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
    roundFace(c, KNOB, cx, cy, r);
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
    roundFace(c, PAUSE, cx, cy, r);
    const double barWidth = r * 0.27, barHeight = r * 0.92, gap = r * 0.2;
    cairo_new_path(cr);
    c.roundedRect(cx - gap - barWidth, cy - barHeight / 2 + 1, barWidth, barHeight, barWidth * 0.35);
    c.roundedRect(cx + gap, cy - barHeight / 2 + 1, barWidth, barHeight, barWidth * 0.35);
    whiteSymbol(c, PAUSE.rim, 3.5);
    (void)cr;
}

// A green tile with a play triangle over its label.
void ButtonsModule::play(MenuCanvas& c, double x, double y) {
    cairo_t* cr = c.cr();
    tileFace(c, PLAY, x, y, CELL);
    const double cx = x + CELL / 2.0 + 1.5, cy = y + 24, s = 11;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.8, cy - s);
    cairo_line_to(cr, cx + s, cy);
    cairo_line_to(cr, cx - s * 0.8, cy + s);
    cairo_close_path(cr);
    whiteSymbol(c, PLAY.rim, 3.5);
    c.centredText("PLAY", x + CELL / 2.0, y + 47, 14, white(), MenuCanvas::rgb(PLAY.rim), 2.0, CELL - 12);
}

// A blue tile with a round arrow over its label.
void ButtonsModule::retry(MenuCanvas& c, double x, double y) {
    cairo_t* cr = c.cr();
    tileFace(c, RETRY, x, y, CELL);
    const double cx = x + CELL / 2.0, cy = y + 24.5, r = 10.0;
    // The band runs clockwise from the top right round to the top left, where the head
    // points on along the circle.
    const double start = -PI * 0.32, end = PI * 1.22;
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r, start, end);
        cairo_set_line_cap(cr, pass == 0 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        c.stroke(pass == 0 ? MenuCanvas::rgb(RETRY.rim) : white(), pass == 0 ? 8.5 : 5.0);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double px = cx + r * std::cos(end), py = cy + r * std::sin(end);
    const double tx = -std::sin(end), ty = std::cos(end); // along the travel
    const double nx = std::cos(end), ny = std::sin(end);  // outwards
    cairo_new_path(cr);
    cairo_move_to(cr, px + tx * 7.5, py + ty * 7.5);
    cairo_line_to(cr, px - tx * 1.5 + nx * 6.5, py - ty * 1.5 + ny * 6.5);
    cairo_line_to(cr, px - tx * 1.5 - nx * 6.5, py - ty * 1.5 - ny * 6.5);
    cairo_close_path(cr);
    whiteSymbol(c, RETRY.rim, 2.5);
    c.centredText("RETRY", x + CELL / 2.0, y + 47, 14, white(), MenuCanvas::rgb(RETRY.rim), 2.0, CELL - 12);
}
