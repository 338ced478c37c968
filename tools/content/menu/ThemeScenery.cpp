/*
 * Paints the five theme pictures and the golden-bone picture into a rectangle of a canvas. draw
 * clips to the rectangle, maps a stage of 480 x 320 units onto it, paints the sky and passes on to
 * one scene function, which works in stage units and paints from back to front. drawGolden stands
 * apart: it works in canvas pixels and scales its sizes by the height itself. Scattered details
 * take their positions from a Scatter started with a fixed number, so adding, dropping or
 * reordering next() calls changes which value each later detail gets.
 */
#include "ThemeScenery.h"

#include "Scatter.h"

#include <cmath>

namespace {

const double STAGE_W = 480.0;
const double STAGE_H = 320.0;
const double PI = 3.14159265358979323846;

using Color = MenuCanvas::Color;

// Scales the three channels and keeps alpha; a k below 1 darkens.
Color shade(const Color& c, double k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
Color white(double a = 1.0) {
    return {1, 1, 1, a};
}

// A band of rolling hills from the left to the right edge, with its top at about y.
void hills(MenuCanvas& c, double y, double amplitude, double phase, const Color& top, const Color& bottom) {
    cairo_t* cr = c.cr();
    cairo_new_path(cr);
    // The band starts and ends 20 units outside the stage and reaches 10 below it, so its closing
    // edges stay out of sight in a picture of the stage's proportions.
    cairo_move_to(cr, -20, STAGE_H + 10);
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const double x = -20 + (STAGE_W + 40) * i / steps;
        // Two sines of different wavelength keep the hills from looking regular. Together they can
        // rise or fall 1.5 amplitudes from y: y = 200 with amplitude 14 stays within 179 to 221.
        const double h =
            y + amplitude * std::sin(x / 70.0 + phase) + amplitude * 0.5 * std::sin(x / 31.0 + phase * 2);
        cairo_line_to(cr, x, h);
    }
    cairo_line_to(cr, STAGE_W + 20, STAGE_H + 10);
    cairo_close_path(cr);
    c.fillVertical(y - amplitude, top, STAGE_H, bottom);
}

void sky(MenuCanvas& c, const MenuPalette::Theme& t) {
    // Reaches 200 units past both sides, so a target wider in proportion than the stage still gets
    // sky there.
    cairo_rectangle(c.cr(), -200, -10, STAGE_W + 400, STAGE_H + 20);
    c.fillVertical(0, t.skyTop, STAGE_H * 0.75, t.skyBottom);
}

void glow(MenuCanvas& c, double x, double y, double r, const Color& color) {
    // The colour is full out to a fifth of the radius and then fades. Both stops carry the same
    // red, green and blue, so only the alpha changes and the rim does not darken.
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, r * 0.2, x, y, r);
    cairo_pattern_add_color_stop_rgba(p, 0, color.r, color.g, color.b, color.a);
    cairo_pattern_add_color_stop_rgba(p, 1, color.r, color.g, color.b, 0);
    cairo_set_source(c.cr(), p);
    cairo_arc(c.cr(), x, y, r, 0, 2 * PI);
    cairo_fill(c.cr());
    // The context holds its own reference to the pattern; this releases the one from the create
    // call.
    cairo_pattern_destroy(p);
}

void cloud(MenuCanvas& c, double x, double y, double s) {
    cairo_t* cr = c.cr();
    const double parts[5][3] = {{0, 0, 16}, {18, -8, 18}, {38, 0, 15}, {12, 6, 14}, {28, 6, 14}};
    for (const auto& p : parts) {
        // Keeps the circles from being joined by lines. They are filled as one path, because
        // separate fills at alpha 0.92 would show where the circles overlap.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + p[0] * s, y + p[1] * s, p[2] * s, 0, 2 * PI);
    }
    c.fill(white(0.92));
}

void disc(MenuCanvas& c, double x, double y, double r, const Color& color) {
    cairo_new_path(c.cr());
    cairo_arc(c.cr(), x, y, r, 0, 2 * PI);
    c.fill(color);
}

} // namespace

void ThemeScenery::draw(MenuCanvas& canvas, const MenuPalette& palette, int theme, double x, double y,
                        double width, double height) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    // The height alone sets the scale, and the stage is centred sideways, so a narrow target loses
    // the sides. A card picture of 108 x 144 has scale 0.45 and shows 240 units, x = 120 to 360;
    // details outside that range appear only in wider pictures.
    const double scale = height / STAGE_H;
    cairo_translate(cr, x + width / 2, y);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -STAGE_W / 2, 0);
    // Throws for a number the palette lacks, so with themes 1 to 5 the default case below is
    // reached by 5 alone.
    const MenuPalette::Theme& t = palette.theme(theme);
    sky(canvas, t);
    switch (theme) {
    case 1:
        meadow(canvas, t);
        break;
    case 2:
        desert(canvas, t);
        break;
    case 3:
        rails(canvas, t);
        break;
    case 4:
        ice(canvas, t);
        break;
    default:
        night(canvas, t);
        break;
    }
    cairo_restore(cr);
}

void ThemeScenery::meadow(MenuCanvas& c, const MenuPalette::Theme& t) {
    glow(c, 390, 62, 70, MenuCanvas::rgb(0xfff6c0, 0.8));
    disc(c, 390, 62, 28, t.accent);
    cloud(c, 70, 70, 1.1);
    cloud(c, 250, 45, 0.8);
    // The far hill comes first and is lighter; the near one then covers its lower part. Its top
    // colour is the far hill's bottom colour.
    hills(c, 200, 14, 0.3, MenuCanvas::mix(t.ground, white(), 0.25), t.ground);
    hills(c, 245, 12, 2.1, t.ground, t.groundDark);
    // Trees on the far hill.
    const double trees[3][2] = {{95, 200}, {120, 206}, {345, 196}};
    for (const auto& p : trees) {
        cairo_rectangle(c.cr(), p[0] - 3, p[1] - 4, 6, 18);
        c.fill(MenuCanvas::rgb(0x7a4a24));
        disc(c, p[0], p[1] - 12, 15, shade(t.groundDark, 0.9));
        disc(c, p[0] - 5, p[1] - 17, 7, MenuCanvas::mix(t.groundDark, t.ground, 0.6));
    }
    Scatter s(11);
    const unsigned int petals[3] = {0xffffff, 0xff8ab0, 0xffe04a};
    for (int i = 0; i < 40; ++i) {
        const double x = s.next() * STAGE_W;
        const double y = 262 + s.next() * 55;
        // i % 3 cycles through the petal colours, so they come out in nearly equal numbers: 14, 13
        // and 13 of the 40.
        disc(c, x, y, 3.2, MenuCanvas::rgb(petals[i % 3]));
        disc(c, x, y, 1.2, MenuCanvas::rgb(0xffb020));
    }
}

void ThemeScenery::desert(MenuCanvas& c, const MenuPalette::Theme& t) {
    cairo_t* cr = c.cr();
    glow(c, 110, 80, 90, MenuCanvas::rgb(0xfff0c0, 0.85));
    disc(c, 110, 80, 40, MenuCanvas::rgb(0xfff4d0));
    // Mesas.
    const double mesas[3][4] = {{250, 140, 110, 90}, {360, 165, 90, 70}, {30, 175, 80, 60}};
    for (const auto& m : mesas) {
        // The columns are left, top, width and height of the flat top's block; the foot is 12
        // wider on each side. The first mesa runs from 250 to 360 at y = 140 and from 238 to 372
        // at y = 230. The hills drawn afterwards overlap the feet.
        cairo_new_path(cr);
        cairo_move_to(cr, m[0] - 12, m[1] + m[3]);
        cairo_line_to(cr, m[0], m[1]);
        cairo_line_to(cr, m[0] + m[2], m[1]);
        cairo_line_to(cr, m[0] + m[2] + 12, m[1] + m[3]);
        cairo_close_path(cr);
        c.fillVertical(m[1], t.accent, m[1] + m[3], shade(t.accent, 0.7));
        cairo_rectangle(cr, m[0], m[1], m[2], 6);
        c.fill(MenuCanvas::mix(t.accent, white(), 0.25));
    }
    hills(c, 225, 10, 1.0, MenuCanvas::mix(t.ground, white(), 0.2), t.ground);
    hills(c, 262, 9, 3.0, t.ground, t.groundDark);
    // Cacti.
    const double cacti[2][3] = {{75, 250, 1.0}, {405, 262, 0.8}};
    const Color green = MenuCanvas::rgb(0x4f9a44);
    for (const auto& k : cacti) {
        const double x = k[0], y = k[1], s = k[2];
        // Stem, then two arms of an upright and a joint each, measured from the foot at (x, y) and
        // scaled by s. The five shapes are filled together, which needs roundedRect to add to the
        // current path instead of clearing it.
        c.roundedRect(x - 7 * s, y - 60 * s, 14 * s, 62 * s, 7 * s);
        c.roundedRect(x - 24 * s, y - 42 * s, 10 * s, 24 * s, 5 * s);
        c.roundedRect(x - 24 * s, y - 24 * s, 20 * s, 9 * s, 4.5 * s);
        c.roundedRect(x + 14 * s, y - 50 * s, 10 * s, 24 * s, 5 * s);
        c.roundedRect(x + 4 * s, y - 32 * s, 20 * s, 9 * s, 4.5 * s);
        c.fill(green);
    }
}

void ThemeScenery::rails(MenuCanvas& c, const MenuPalette::Theme& t) {
    cairo_t* cr = c.cr();
    cloud(c, 320, 50, 1.2);
    cloud(c, 60, 40, 0.9);
    // The town behind the yard.
    Scatter s(5);
    // The loop has no step of its own: each house moves x on by its width and a gap of 4 at the
    // end of the body.
    for (double x = -10; x < STAGE_W + 10;) {
        const double w = 30 + s.next() * 35;
        const double h = 50 + s.next() * 80;
        const Color wall = MenuCanvas::mix(t.groundDark, t.skyBottom, 0.45 + s.next() * 0.2);
        cairo_rectangle(cr, x, 215 - h, w, h);
        c.fill(wall);
        for (double wy = 215 - h + 8; wy < 205; wy += 14)
            for (double wx = x + 6; wx < x + w - 8; wx += 12) {
                cairo_rectangle(cr, wx, wy, 6, 7);
                // Each window takes one value from the same Scatter as the houses, so a change to
                // the window spacing also changes the houses that follow.
                c.fill(MenuCanvas::mix(wall, MenuCanvas::rgb(0xfff0b0), s.next() < 0.3 ? 0.7 : 0.15));
            }
        x += w + 4;
    }
    // Starts at 212, above the houses' feet at 215, so no gap shows between the town and the yard.
    cairo_rectangle(cr, -10, 212, STAGE_W + 20, 120);
    c.fillVertical(212, t.ground, STAGE_H, t.groundDark);
    // Two tracks running towards the horizon: sleepers, then the rails.
    const double vx = 240, vy = 212;
    for (int track = 0; track < 2; ++track) {
        const double base = track == 0 ? 70 : 330;
        const double half = 58;
        for (int i = 0; i < 9; ++i) {
            // The power crowds the sleepers towards the horizon, as perspective does. k runs from
            // 0 to 1; halfway, at i = 4, it is about 0.33, which puts the sleeper at y = 251
            // instead of 271. Position, width and thickness all follow k.
            const double k = std::pow(i / 8.0, 1.6);
            const double y = vy + (STAGE_H + 10 - vy) * k;
            const double cx = vx + (base - vx) * k;
            const double hw = half * k + 6;
            cairo_rectangle(cr, cx - hw * 1.25, y - 2 - 3 * k, hw * 2.5, 4 + 5 * k);
            c.fill(MenuCanvas::rgb(0x6a4a30));
        }
        // side takes -1 and 1, the left and right rail. They start 3 units either side of the
        // vanishing point and end 58 either side of base, below the stage.
        for (int side = -1; side <= 1; side += 2) {
            cairo_new_path(cr);
            cairo_move_to(cr, vx + side * 3, vy);
            cairo_line_to(cr, base + side * half, STAGE_H + 10);
            c.stroke(MenuCanvas::rgb(0xc8ccd2), 4);
        }
    }
    // Containers and a crate.
    c.roundedRect(10, 170, 90, 48, 3);
    c.fill(t.accent);
    c.roundedRect(380, 178, 96, 40, 3);
    c.fill(MenuCanvas::rgb(0x3a6ab0));
    for (int i = 0; i < 6; ++i) {
        cairo_rectangle(cr, 18 + i * 14, 176, 5, 36);
        c.fill(shade(t.accent, 0.8));
        cairo_rectangle(cr, 388 + i * 15, 183, 5, 30);
        c.fill(MenuCanvas::rgb(0x2c5290));
    }
    c.roundedRect(200, 190, 36, 30, 2);
    c.fill(MenuCanvas::rgb(0xb98040));
    cairo_rectangle(cr, 200, 203, 36, 4);
    c.fill(MenuCanvas::rgb(0x8a5a2a));
    // A signal.
    cairo_rectangle(cr, 292, 120, 5, 95);
    c.fill(MenuCanvas::rgb(0x40444a));
    c.roundedRect(285, 110, 19, 34, 6);
    c.fill(MenuCanvas::rgb(0x2a2c30));
    disc(c, 294.5, 119, 5, MenuCanvas::rgb(0xff4a3a));
    disc(c, 294.5, 134, 5, MenuCanvas::rgb(0x3a5a3a));
}

void ThemeScenery::ice(MenuCanvas& c, const MenuPalette::Theme& t) {
    cairo_t* cr = c.cr();
    // Mountains with snow caps.
    const double peaks[4][3] = {{90, 95, 120}, {250, 70, 150}, {390, 105, 115}, {0, 130, 80}};
    // The columns are the summit's x and y and half the width of the foot at y = 230. Later peaks
    // cover earlier ones where they overlap.
    for (const auto& p : peaks) {
        const double x = p[0], y = p[1], w = p[2];
        cairo_new_path(cr);
        cairo_move_to(cr, x - w, 230);
        cairo_line_to(cr, x, y);
        cairo_line_to(cr, x + w, 230);
        cairo_close_path(cr);
        c.fillVertical(y, t.accent, 230, shade(t.accent, 0.75));
        cairo_new_path(cr);
        // The slopes are straight, so going the fraction k along both width and height lands
        // exactly on them. For the peak at (250, 70) the cap's corners lie at x = 202 and 298, y =
        // 121; the points at 0.75 and 0.7 of that depth cut notches into its lower edge.
        const double k = 0.32;
        cairo_move_to(cr, x - w * k, y + (230 - y) * k);
        cairo_line_to(cr, x, y);
        cairo_line_to(cr, x + w * k, y + (230 - y) * k);
        cairo_line_to(cr, x + w * k * 0.4, y + (230 - y) * k * 0.75);
        cairo_line_to(cr, x, y + (230 - y) * k);
        cairo_line_to(cr, x - w * k * 0.45, y + (230 - y) * k * 0.7);
        cairo_close_path(cr);
        c.fill(white());
    }
    hills(c, 228, 8, 0.5, MenuCanvas::mix(t.ground, t.groundDark, 0.5), t.ground);
    hills(c, 262, 7, 2.5, t.ground, MenuCanvas::mix(t.ground, t.groundDark, 0.6));
    // Blocks of ice.
    const double blocks[3][3] = {{60, 262, 34}, {95, 270, 24}, {400, 272, 30}};
    for (const auto& b : blocks) {
        // A block is given by the middle of its bottom edge and its size, so it stands on y =
        // b[1].
        c.roundedRect(b[0] - b[2] / 2, b[1] - b[2], b[2], b[2], 4);
        c.fillVertical(b[1] - b[2], MenuCanvas::rgb(0xd8f2ff), b[1], MenuCanvas::rgb(0x8fcbea));
    }
    Scatter s(23);
    for (int i = 0; i < 45; ++i) {
        const double x = s.next() * STAGE_W;
        const double y = s.next() * 240;
        disc(c, x, y, 1.2 + s.next() * 2.0, white(0.85));
    }
}

void ThemeScenery::night(MenuCanvas& c, const MenuPalette::Theme& t) {
    cairo_t* cr = c.cr();
    // Serves both the stars and the fireflies at the end, so another number of stars also moves
    // the fireflies.
    Scatter s(7);
    for (int i = 0; i < 90; ++i) {
        const double x = s.next() * STAGE_W;
        const double y = s.next() * 210;
        disc(c, x, y, 0.6 + s.next() * 1.4, white(0.5 + s.next() * 0.5));
    }
    c.star(120, 60, 6, 2.5);
    c.fill(white());
    glow(c, 360, 75, 70, MenuCanvas::mix(t.accent, t.skyBottom, 0.5));
    // The crescent: the moon's disc with a second disc cut out of it.
    cairo_push_group(cr);
    disc(c, 360, 75, 30, t.accent);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    // The colour does not matter under CLEAR, only the shape. The centre lies 13 right and 9 up
    // from the moon's, which leaves the crescent thickest at the lower left, about 19 units.
    disc(c, 373, 66, 27, white());
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    hills(c, 205, 16, 1.2, MenuCanvas::mix(t.ground, t.skyBottom, 0.3), t.ground);
    hills(c, 250, 12, 4.0, t.ground, t.groundDark);
    // A house with lit windows.
    c.roundedRect(70, 222, 56, 38, 2);
    c.fill(shade(t.groundDark, 0.8));
    cairo_new_path(cr);
    cairo_move_to(cr, 62, 224);
    cairo_line_to(cr, 98, 198);
    cairo_line_to(cr, 134, 224);
    cairo_close_path(cr);
    c.fill(shade(t.groundDark, 0.6));
    // Both windows go into one path and one fill. They sit 10 units in from the walls at 70 and
    // 126.
    cairo_rectangle(cr, 80, 232, 12, 12);
    cairo_rectangle(cr, 104, 232, 12, 12);
    c.fill(MenuCanvas::rgb(0xffd870));
    // Fireflies.
    for (int i = 0; i < 14; ++i) {
        const double x = s.next() * STAGE_W;
        const double y = 240 + s.next() * 70;
        glow(c, x, y, 6, MenuCanvas::rgb(0xf0ff90, 0.7));
        disc(c, x, y, 1.3, MenuCanvas::rgb(0xf8ffc0));
    }
}

void ThemeScenery::drawGolden(MenuCanvas& canvas, const MenuPalette& palette, double x, double y,
                              double width, double height) {
    cairo_t* cr = canvas.cr();
    cairo_save(cr);
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    const double cx = x + width / 2, cy = y + height / 2;
    cairo_rectangle(cr, x, y, width, height);
    canvas.fill(palette.goldMid);
    // Rays.
    const int rays = 16;
    // The full diagonal is twice the distance from the centre to a corner, so the rays' outer
    // edges fall outside the rectangle and the clip trims them.
    const double reach = std::hypot(width, height);
    for (int i = 0; i < rays; ++i) {
        const double a0 = 2 * PI * i / rays;
        // A ray takes half of its 22.5 degree share, leaving a gap of equal width in goldMid.
        const double a1 = a0 + PI / rays;
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + reach * std::cos(a0), cy + reach * std::sin(a0));
        cairo_line_to(cr, cx + reach * std::cos(a1), cy + reach * std::sin(a1));
        cairo_close_path(cr);
        canvas.fill(MenuCanvas::mix(palette.goldMid, palette.goldLight, 0.55));
    }
    glow(canvas, cx, cy, height * 0.55, MenuCanvas::rgb(0xfffbe0, 0.9));
    // Sizes are given for a picture 320 high. No cairo scale is set here, so line widths and
    // offsets need the factor as well: at height 118 s is about 0.37 and the bone about 85 long.
    const double s = height / 320.0;
    canvas.bone(cx, cy, 230 * s, 46 * s, -0.25);
    cairo_set_line_width(cr, 10 * s);
    canvas.setColor(palette.goldDark);
    // Keeps the bone's path for the gradient fill below, which covers the inner half of this
    // outline.
    cairo_stroke_preserve(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy - 40 * s, 0, cy + 40 * s);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.97, 0.75);
    cairo_pattern_add_color_stop_rgb(p, 1, palette.goldMid.r, palette.goldMid.g, palette.goldMid.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    const double sparkles[5][3] = {
        {-140, -80, 16}, {150, -70, 12}, {120, 90, 14}, {-120, 95, 10}, {10, -120, 9}};
    // The columns are the offset from the centre and the outer radius. In a narrow picture the
    // clip removes some: at 86 x 118 the first lies about 52 left of the centre, beyond the half
    // width of 43.
    for (const auto& k : sparkles) {
        canvas.star(cx + k[0] * s, cy + k[1] * s, k[2] * s, k[2] * s * 0.35);
        canvas.fill(white());
    }
    cairo_restore(cr);
}
