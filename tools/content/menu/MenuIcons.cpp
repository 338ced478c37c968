/*
 * Draws the menu symbols as stacked vector layers: a dark shape, a smaller light face with a
 * vertical gradient, in places a translucent gloss, then the symbol or text. The caller gives a
 * cell's corner and size, and positions are derived from those, so the same drawing can land in
 * any cell. Layers must keep their order, since later ones cover the inner half of outlines and
 * the loose ends of earlier parts. The two round buttons share roundFace as their base.
 */
#include "MenuIcons.h"

#include <cmath>
#include <string>

namespace {

const double PI = 3.14159265358979323846;
const double INSET = 2.0;

using Color = MenuCanvas::Color;

Color white(double a = 1.0) {
    return {1, 1, 1, a};
}

// A raised round button face: dark rim, light face, a soft highlight on top.
void roundFace(MenuCanvas& c, const MenuPalette::Pair& colors, double cx, double cy, double r) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * PI);
    c.fill(colors.dark);
    // Needs the fill above to have emptied the path, because cairo_arc joins itself with a line to
    // an existing current point.
    cairo_arc(cr, cx, cy - r * 0.06, r * 0.86, 0, 2 * PI);
    c.fillVertical(cy - r, MenuCanvas::mix(colors.light, white(), 0.3), cy + r, colors.light);
    // A unit circle under this transform becomes an ellipse with half-axes of 0.6 r and 0.3 r.
    // Cairo stores path points already transformed, so the restore before the fill keeps the shape
    // and only drops the scaling.
    cairo_save(cr);
    cairo_translate(cr, cx, cy - r * 0.42);
    cairo_scale(cr, r * 0.6, r * 0.3);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_restore(cr);
    c.fill(white(0.28));
}

} // namespace

void MenuIcons::pill(MenuCanvas& c, const MenuPalette::Pair& colors, double x, double y, double w, double h,
                     const std::string& label) {
    x += INSET;
    y += INSET;
    w -= 2 * INSET;
    h -= 2 * INSET;
    c.roundedRect(x, y, w, h, h / 2);
    c.fill(colors.dark);
    // The face keeps 3 pixels from the rim at the top and sides but 6 at the bottom (3 + h - 9
    // ends at h - 6); the thicker lower rim makes the button look raised.
    c.roundedRect(x + 3, y + 3, w - 6, h - 9, (h - 9) / 2);
    c.fillVertical(y, MenuCanvas::mix(colors.light, white(), 0.35), y + h, colors.light);
    c.roundedRect(x + 10, y + 6, w - 20, h * 0.28, h * 0.14);
    c.fill(white(0.3));
    // A play triangle before the label.
    const double tx = x + h * 0.42, ty = y + h / 2 - 1.5, ts = h * 0.2;
    cairo_new_path(c.cr());
    cairo_move_to(c.cr(), tx - ts * 0.6, ty - ts);
    cairo_line_to(c.cr(), tx + ts * 0.9, ty);
    cairo_line_to(c.cr(), tx - ts * 0.6, ty + ts);
    cairo_close_path(c.cr());
    c.setColor(colors.dark);
    cairo_set_line_width(c.cr(), 4);
    cairo_stroke_preserve(c.cr());
    c.fill(white());
    // The label moves right to make room for the triangle. In a 128 x 64 cell at the origin w is
    // 124 and h is 60, so the text is centred at x = 76 and at most 58 wide. It starts no further
    // left than 47, while the triangle's fill ends at 38.
    c.centredText(label, x + w / 2 + h * 0.2, y + h / 2 - 1.5, h * 0.5, white(), colors.dark, 2.5,
                  w - h * 1.1);
}

void MenuIcons::back(MenuCanvas& c, const MenuPalette::Pair& colors, double x, double y, double size) {
    const double cx = x + size / 2, cy = y + size / 2, r = size / 2 - INSET;
    roundFace(c, colors, cx, cy, r);
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    const double s = r / 30.0;
    cairo_move_to(cr, cx - 16 * s, cy);
    cairo_line_to(cr, cx - 2 * s, cy - 14 * s);
    cairo_line_to(cr, cx - 2 * s, cy - 6 * s);
    cairo_line_to(cr, cx + 15 * s, cy - 6 * s);
    cairo_line_to(cr, cx + 15 * s, cy + 6 * s);
    cairo_line_to(cr, cx - 2 * s, cy + 6 * s);
    cairo_line_to(cr, cx - 2 * s, cy + 14 * s);
    cairo_close_path(cr);
    c.setColor(colors.dark);
    cairo_set_line_width(cr, 3 * s);
    cairo_stroke_preserve(cr);
    c.fill(white());
}

void MenuIcons::credits(MenuCanvas& c, const MenuPalette::Pair& colors, double x, double y, double size) {
    const double cx = x + size / 2, cy = y + size / 2, r = size / 2 - INSET;
    roundFace(c, colors, cx, cy, r);
    c.star(cx, cy + r * 0.04, r * 0.58, r * 0.25);
    c.setColor(colors.dark);
    cairo_set_line_width(c.cr(), 3);
    cairo_stroke_preserve(c.cr());
    c.fill(MenuCanvas::rgb(0xfff2a0));
}

void MenuIcons::lock(MenuCanvas& c, const MenuPalette::Pair& colors, double x, double y, double size,
                     bool tile) {
    cairo_t* cr = c.cr();
    const double cx = x + size / 2, cy = y + size / 2;
    if (tile) {
        c.roundedRect(x + INSET, y + INSET, size - 2 * INSET, size - 2 * INSET, size * 0.18);
        c.fill(colors.dark);
        c.roundedRect(x + INSET + 3, y + INSET + 3, size - 2 * INSET - 6, size - 2 * INSET - 6, size * 0.15);
        c.fillVertical(y, MenuCanvas::mix(colors.light, white(), 0.25), y + size, colors.light);
    }
    const double s = size / 64.0;
    // The shackle, then the body with its keyhole.
    cairo_new_path(cr);
    // PI to 2 PI runs over the top, as y grows downwards. The right leg continues the arc; the
    // left leg is a separate sub-path back up to the arc's start. Both legs end 4 s below the
    // body's top edge, so the body must be drawn later to hide their ends.
    cairo_arc(cr, cx, cy - 6 * s, 11 * s, PI, 2 * PI);
    cairo_line_to(cr, cx + 11 * s, cy + 2 * s);
    cairo_move_to(cr, cx - 11 * s, cy + 2 * s);
    cairo_line_to(cr, cx - 11 * s, cy - 6 * s);
    c.stroke(MenuCanvas::rgb(0x2a2e34), 9 * s);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy - 6 * s, 11 * s, PI, 2 * PI);
    cairo_line_to(cr, cx + 11 * s, cy + 2 * s);
    cairo_move_to(cr, cx - 11 * s, cy + 2 * s);
    cairo_line_to(cr, cx - 11 * s, cy - 6 * s);
    c.stroke(MenuCanvas::rgb(0xd8dce2), 5 * s);
    c.roundedRect(cx - 17 * s, cy - 2 * s, 34 * s, 26 * s, 5 * s);
    c.setColor(MenuCanvas::rgb(0x2a2e34));
    cairo_set_line_width(cr, 3 * s);
    cairo_stroke_preserve(cr);
    c.fillVertical(cy - 2 * s, MenuCanvas::rgb(0xffd24a), cy + 24 * s, MenuCanvas::rgb(0xd89a18));
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy + 8 * s, 4 * s, 0, 2 * PI);
    cairo_rectangle(cr, cx - 1.8 * s, cy + 8 * s, 3.6 * s, 9 * s);
    c.fill(MenuCanvas::rgb(0x5a3a08));
}

void MenuIcons::medal(MenuCanvas& c, const MenuPalette::Pair& colors, double x, double y, double size) {
    cairo_t* cr = c.cr();
    const double s = size / 64.0;
    const double cx = x + size / 2;
    // Ribbon.
    const Color ribbon[2] = {MenuCanvas::rgb(0xd83a3a), MenuCanvas::rgb(0x3a6ad8)};
    for (int side = 0; side < 2; ++side) {
        // d mirrors the strip: the tops lie 4 to 16 units left or right of the middle, and both
        // slant to the same 12 units at the bottom, where the second strip covers the first.
        const double d = side == 0 ? -1 : 1;
        cairo_new_path(cr);
        cairo_move_to(cr, cx + d * 4 * s, y + 4 * s);
        cairo_line_to(cr, cx + d * 16 * s, y + 4 * s);
        cairo_line_to(cr, cx + d * 6 * s, y + 30 * s);
        cairo_line_to(cr, cx - d * 6 * s, y + 30 * s);
        cairo_close_path(cr);
        c.fill(ribbon[side]);
    }
    // The disc spans y + 20 s to y + 60 s and so covers the ribbon's ends at 30 s.
    const double cy = y + 40 * s, r = 20 * s;
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * PI);
    c.fill(colors.dark);
    cairo_arc(cr, cx, cy, r - 3.5 * s, 0, 2 * PI);
    c.fillVertical(cy - r, MenuCanvas::mix(colors.light, white(), 0.45), cy + r, colors.light);
    c.star(cx, cy + 0.5 * s, 10 * s, 4.2 * s);
    c.fill(colors.dark);
}

void MenuIcons::levelTile(MenuCanvas& c, const MenuCanvas::Color& top, const MenuCanvas::Color& bottom,
                          const MenuCanvas::Color& edge, double x, double y, double size, int number) {
    const double inner = size - 2 * INSET;
    c.roundedRect(x + INSET, y + INSET, inner, inner, size * 0.18);
    c.fill(edge);
    c.roundedRect(x + INSET + 3, y + INSET + 3, inner - 6, inner - 6, size * 0.15);
    c.fillVertical(y, top, y + size, bottom);
    c.roundedRect(x + INSET + 7, y + INSET + 5, inner - 14, inner * 0.25, inner * 0.12);
    c.fill(white(0.25));
    // edge colours both the rim and the number's outline. In a 64 pixel tile the text may take 48
    // pixels before it is shrunk.
    c.centredText(std::to_string(number), x + size / 2, y + size / 2 + 1, size * 0.52, white(), edge, 3.0,
                  inner - 12);
}
