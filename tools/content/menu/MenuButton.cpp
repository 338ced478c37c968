/*
 * Draws raised round button faces and white, dark-rimmed symbols in layers, the later ones
 * covering parts of the earlier. The shapes are built directly on the cairo context and painted
 * through the canvas, whose fills and strokes use up the current path. whiteSymbol expects its
 * caller to have left a closed path, as playTriangle and roundArrow do.
 */
#include "MenuButton.h"

#include <cmath>

namespace {

const double PI = 3.14159265358979323846;

} // namespace

MenuCanvas::Color MenuButton::white(double a) {
    return {1, 1, 1, a};
}

void MenuButton::roundFace(MenuCanvas& c, const Face& face, const Gloss& gloss, double cx, double cy,
                           double r) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * PI);
    c.fill(MenuCanvas::rgb(face.rim));
    // With r 50, a lift of 0.04 and a radius of 0.9, the face is a circle of 45 set 2 units above
    // the centre, which leaves more rim showing below.
    cairo_arc(cr, cx, cy - r * gloss.faceLift, r * gloss.faceRadius, 0, 2 * PI);
    c.fillVertical(cy - r, MenuCanvas::rgb(face.top), cy + r, MenuCanvas::rgb(face.bottom));
    // A unit circle under a scale gives the ellipse. The path keeps its shape after the restore,
    // so the transform does not leak into later drawing.
    cairo_save(cr);
    cairo_translate(cr, cx, cy - r * gloss.glossLift);
    cairo_scale(cr, r * gloss.glossWidth, r * gloss.glossHeight);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_restore(cr);
    c.fill(white(gloss.glossAlpha));
}

void MenuButton::whiteSymbol(MenuCanvas& c, unsigned int rim, double rimWidth) {
    c.setColor(MenuCanvas::rgb(rim));
    cairo_set_line_width(c.cr(), rimWidth);
    // The stroke is centred on the outline and the fill then covers its inner half, so a rimWidth
    // of 3.5 shows about 1.75.
    cairo_stroke_preserve(c.cr());
    c.fill(white());
}

void MenuButton::playTriangle(MenuCanvas& c, unsigned int rim, double cx, double cy, double s) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_move_to(cr, cx - s * 0.8, cy - s);
    cairo_line_to(cr, cx + s, cy);
    cairo_line_to(cr, cx - s * 0.8, cy + s);
    cairo_close_path(cr);
    whiteSymbol(c, rim, 3.5);
}

void MenuButton::roundArrow(MenuCanvas& c, unsigned int rim, const Arrow& arrow, double cx, double cy,
                            double r) {
    cairo_t* cr = c.cr();
    // With y pointing down, growing angles run clockwise: from -57.6 degrees at the top right to
    // 219.6 at the top left.
    const double start = -PI * 0.32, end = PI * 1.22;
    for (int pass = 0; pass < 2; ++pass) {
        cairo_new_path(cr);
        cairo_arc(cr, cx, cy, r, start, end);
        cairo_set_line_cap(cr, pass == 0 ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
        c.stroke(pass == 0 ? MenuCanvas::rgb(rim) : white(), pass == 0 ? arrow.rimWidth : arrow.bandWidth);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const double px = cx + r * std::cos(end), py = cy + r * std::sin(end);
    const double tx = -std::sin(end), ty = std::cos(end); // along the travel
    const double nx = std::cos(end), ny = std::sin(end);  // outwards
    const double head = arrow.headLength, half = arrow.headHalfWidth;
    cairo_new_path(cr);
    cairo_move_to(cr, px + tx * head, py + ty * head);
    // The base sits 1.5 units back along the band, so no gap opens between the two.
    cairo_line_to(cr, px - tx * 1.5 + nx * half, py - ty * 1.5 + ny * half);
    cairo_line_to(cr, px - tx * 1.5 - nx * half, py - ty * 1.5 - ny * half);
    cairo_close_path(cr);
    whiteSymbol(c, rim, 2.5);
}
