#include "PauseMenuModule.h"

#include "ContentOutput.h"
#include "menu/MenuButton.h"
#include "menu/MenuCanvas.h"

namespace {

PauseMenuModule instance;

const double PI = 3.14159265358979323846;
// Every picture keeps two pixels inside its cell, so filtering never reaches a neighbour.
const double INSET = 2.0;

using Face = MenuButton::Face;

// Button faces, 0xRRGGBB: the gradient's top and bottom and the dark rim.
const Face RESUME = {0x9af266, 0x34a31f, 0x1c5a10};
const Face RESTART = {0x6cc4ff, 0x2a6fd8, 0x173f86};
const Face CONTROLS = {0xc7a2ff, 0x7444d0, 0x3c1f7a};
const Face EXIT = {0xff9478, 0xd8402a, 0x7a1c10};
const Face SOUND = {0xffd86a, 0xf08a1a, 0x87400c};
const unsigned int CROSS = 0xe8202a;

const MenuButton::Gloss GLOSS = {0.04, 0.86, 0.47, 0.56, 0.24, 0.32};

struct Cell {
    double cx, cy, r;
};

Cell cell(double x, double y) {
    return {x + PauseMenuModule::CELL / 2.0, y + PauseMenuModule::CELL / 2.0,
            PauseMenuModule::CELL / 2.0 - INSET};
}

// A red bar across the face from top left to bottom right, white-edged.
void strike(MenuCanvas& c, const Cell& k) {
    cairo_t* cr = c.cr();
    const double d = k.r * 0.52;
    cairo_new_path(cr);
    cairo_move_to(cr, k.cx - d, k.cy - d);
    cairo_line_to(cr, k.cx + d, k.cy + d);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    c.stroke(MenuButton::white(), 8.5);
    cairo_move_to(cr, k.cx - d, k.cy - d);
    cairo_line_to(cr, k.cx + d, k.cy + d);
    c.stroke(MenuCanvas::rgb(CROSS), 5.0);
}

} // namespace

PauseMenuModule::PauseMenuModule() : ContentModule("pausemenu") {}

void PauseMenuModule::make(ContentOutput& out) {
    MenuCanvas c(WIDTH, HEIGHT);
    resume(c, 0, 0);
    restart(c, CELL, 0);
    controls(c, 0, CELL, true);
    controls(c, CELL, CELL, false);
    exit(c, 0, 2 * CELL);
    sound(c, 0, 3 * CELL, false);
    sound(c, CELL, 3 * CELL, true);
    out.writeMedia("Misc/pausemenuicons.png", c.png(true));
}

// A green button with a play triangle: on with the run.
void PauseMenuModule::resume(MenuCanvas& c, double x, double y) {
    const Cell k = cell(x, y);
    MenuButton::roundFace(c, RESUME, GLOSS, k.cx, k.cy, k.r);
    const double s = k.r * 0.42;
    MenuButton::playTriangle(c, RESUME.rim, k.cx + s * 0.22, k.cy + 1, s);
}

// A blue button with a round arrow: the level from its start.
void PauseMenuModule::restart(MenuCanvas& c, double x, double y) {
    const Cell k = cell(x, y);
    MenuButton::roundFace(c, RESTART, GLOSS, k.cx, k.cy, k.r);
    MenuButton::roundArrow(c, RESTART.rim, {9.0, 5.5, 8.0, 7.0}, k.cx, k.cy + 1, k.r * 0.44);
}

// A purple button with the steering knob between its two arrows; without the knob the
// picture is struck through.
void PauseMenuModule::controls(MenuCanvas& c, double x, double y, bool knob) {
    const Cell k = cell(x, y);
    MenuButton::roundFace(c, CONTROLS, GLOSS, k.cx, k.cy, k.r);
    cairo_t* cr = c.cr();
    const double cy = k.cy + 1;
    const double alpha = knob ? 1.0 : 0.55;
    // The knob.
    cairo_new_path(cr);
    cairo_arc(cr, k.cx, cy, k.r * 0.27, 0, 2 * PI);
    c.setColor(MenuCanvas::rgb(CONTROLS.rim, alpha));
    cairo_set_line_width(cr, 3.5);
    cairo_stroke_preserve(cr);
    c.fill(MenuButton::white(alpha));
    // An arrow to either side.
    for (int side = -1; side <= 1; side += 2) {
        const double tip = k.cx + side * k.r * 0.72, back = k.cx + side * k.r * 0.44, h = k.r * 0.2;
        cairo_new_path(cr);
        cairo_move_to(cr, tip, cy);
        cairo_line_to(cr, back, cy - h);
        cairo_line_to(cr, back, cy + h);
        cairo_close_path(cr);
        c.setColor(MenuCanvas::rgb(CONTROLS.rim, alpha));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke_preserve(cr);
        c.fill(MenuButton::white(alpha));
    }
    if (!knob)
        strike(c, k);
}

// A red button with an open door and an arrow leaving through it.
void PauseMenuModule::exit(MenuCanvas& c, double x, double y) {
    const Cell k = cell(x, y);
    MenuButton::roundFace(c, EXIT, GLOSS, k.cx, k.cy, k.r);
    cairo_t* cr = c.cr();
    const double s = k.r / 30.0, cx = k.cx, cy = k.cy + 1;
    // The door frame, open on the right.
    cairo_new_path(cr);
    cairo_move_to(cr, cx + 2 * s, cy - 11 * s);
    cairo_line_to(cr, cx - 12 * s, cy - 11 * s);
    cairo_line_to(cr, cx - 12 * s, cy + 11 * s);
    cairo_line_to(cr, cx + 2 * s, cy + 11 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    c.stroke(MenuCanvas::rgb(EXIT.rim), 8.0 * s);
    cairo_move_to(cr, cx + 2 * s, cy - 11 * s);
    cairo_line_to(cr, cx - 12 * s, cy - 11 * s);
    cairo_line_to(cr, cx - 12 * s, cy + 11 * s);
    cairo_line_to(cr, cx + 2 * s, cy + 11 * s);
    c.stroke(MenuButton::white(), 4.0 * s);
    // The arrow, out to the right.
    cairo_new_path(cr);
    cairo_move_to(cr, cx + 17 * s, cy);
    cairo_line_to(cr, cx + 6 * s, cy - 10 * s);
    cairo_line_to(cr, cx + 6 * s, cy - 4 * s);
    cairo_line_to(cr, cx - 6 * s, cy - 4 * s);
    cairo_line_to(cr, cx - 6 * s, cy + 4 * s);
    cairo_line_to(cr, cx + 6 * s, cy + 4 * s);
    cairo_line_to(cr, cx + 6 * s, cy + 10 * s);
    cairo_close_path(cr);
    MenuButton::whiteSymbol(c, EXIT.rim, 3.0 * s);
}

// An orange button with a loudspeaker and its sound waves; muted, a red cross stands
// where the waves were.
void PauseMenuModule::sound(MenuCanvas& c, double x, double y, bool muted) {
    const Cell k = cell(x, y);
    MenuButton::roundFace(c, SOUND, GLOSS, k.cx, k.cy, k.r);
    cairo_t* cr = c.cr();
    const double s = k.r / 30.0, cx = k.cx - 5 * s, cy = k.cy + 1;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 12 * s, cy - 5 * s);
    cairo_line_to(cr, cx - 5 * s, cy - 5 * s);
    cairo_line_to(cr, cx + 4 * s, cy - 13 * s);
    cairo_line_to(cr, cx + 4 * s, cy + 13 * s);
    cairo_line_to(cr, cx - 5 * s, cy + 5 * s);
    cairo_line_to(cr, cx - 12 * s, cy + 5 * s);
    cairo_close_path(cr);
    MenuButton::whiteSymbol(c, SOUND.rim, 3.0 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (!muted) {
        for (int wave = 0; wave < 2; ++wave) {
            const double r = (9 + wave * 7) * s;
            for (int pass = 0; pass < 2; ++pass) {
                cairo_new_path(cr);
                cairo_arc(cr, cx + 5 * s, cy, r, -PI * 0.3, PI * 0.3);
                c.stroke(pass == 0 ? MenuCanvas::rgb(SOUND.rim) : MenuButton::white(),
                         pass == 0 ? 7.0 * s : 3.5 * s);
            }
        }
        return;
    }
    const double ox = cx + 16 * s, d = 6 * s;
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        cairo_move_to(cr, ox - d, cy - d);
        cairo_line_to(cr, ox + d, cy + d);
        cairo_move_to(cr, ox + d, cy - d);
        cairo_line_to(cr, ox - d, cy + d);
        c.stroke(pass == 0 ? MenuButton::white() : MenuCanvas::rgb(CROSS), pass == 0 ? 8.0 * s : 4.5 * s);
    }
}
