/*
 * Paints a theme's panorama from back to front, starting with the sky and ending with the details
 * below the horizon. The entry point scales the cairo context and picks one scene function, which
 * draws through a shared Painter in unscaled units with y growing downwards. Scattered shapes are
 * repeated one width to either side and wave lines hold whole cycles, so the left and right edges
 * join. Colours come from the ThemeStyle plus fixed tints, and positions from a Scatter started
 * with a fixed number.
 */
#include "ThemeBackdrop.h"

#include "Canvas.h"
#include "Rgb.h"
#include "Scatter.h"
#include "ThemeStyle.h"

#include <cmath>
#include <functional>

namespace scenes {

namespace {

const double W = ThemeBackdrop::WIDTH;
const double H = ThemeBackdrop::HEIGHT;
const double HZ = ThemeBackdrop::HORIZON;
const double PI = 3.14159265358979323846;

// Keeps a reference to the canvas, so it must not outlive it. color and vertical just set the
// cairo source; the caller supplies the path and the fill.
class Painter {
public:
    explicit Painter(Canvas& canvas) : c(canvas), cr(canvas.cr()) {}

    void color(const Rgb& k, double a = 1.0) { cairo_set_source_rgba(cr, k.r, k.g, k.b, a); }
    void vertical(double y0, const Rgb& top, double y1, const Rgb& bottom, double a = 1.0) {
        cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
        cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, a);
        cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, a);
        cairo_set_source(cr, p);
        // The context holds its own reference to the source, so this one can go before the fill.
        cairo_pattern_destroy(p);
    }
    // Calls draw at x and at x one width to either side, so shapes wrap around.
    void wrapped(const std::function<void(double)>& draw, double x) {
        // A disc of radius 10 at W - 5 is also drawn at -5, which supplies the part cut off at the
        // right edge. Random values must be drawn before the call, or the three copies would
        // differ.
        for (double dx : {-W, 0.0, W})
            draw(x + dx);
    }
    void disc(double x, double y, double r, const Rgb& k, double a = 1.0) {
        wrapped(
            [&](double px) {
                cairo_new_path(cr);
                cairo_arc(cr, px, y, r, 0, 2 * PI);
                color(k, a);
                cairo_fill(cr);
            },
            x);
    }
    void glow(double x, double y, double r, const Rgb& k, double a) {
        wrapped(
            [&](double px) {
                // Alpha stays at its full value out to 15 percent of the radius, then fades to
                // nothing at the rim: for r = 60 the fade starts at 9.
                cairo_pattern_t* p = cairo_pattern_create_radial(px, y, r * 0.15, px, y, r);
                cairo_pattern_add_color_stop_rgba(p, 0, k.r, k.g, k.b, a);
                cairo_pattern_add_color_stop_rgba(p, 1, k.r, k.g, k.b, 0);
                cairo_set_source(cr, p);
                cairo_arc(cr, px, y, r, 0, 2 * PI);
                cairo_fill(cr);
                cairo_pattern_destroy(p);
            },
            x);
    }
    // A band from the top line y(x) down to the bottom, repeating every width.
    void band(const std::function<double(double)>& top, double bottom, const Rgb& k0, const Rgb& k1,
              double gradientTop) {
        // The line is sampled at 257 points, both edges included. top must give the same y at 0
        // and at W, or the join shows a step. Above gradientTop the fill stays k0, because the
        // gradient keeps its end colour there.
        cairo_new_path(cr);
        cairo_move_to(cr, 0, bottom);
        for (int i = 0; i <= 256; ++i) {
            double x = W * i / 256.0;
            cairo_line_to(cr, x, top(x));
        }
        cairo_line_to(cr, W, bottom);
        cairo_close_path(cr);
        vertical(gradientTop, k0, bottom, k1);
        cairo_fill(cr);
    }
    void sky(const Rgb& top, const Rgb& bottom) {
        // Runs 2 units past the horizon, so no gap can open where the lowland begins; the lowland
        // has to be painted afterwards.
        cairo_rectangle(cr, 0, 0, W, HZ + 2);
        vertical(0, top, HZ + 2, bottom);
        cairo_fill(cr);
    }
    // The ground far below the level, hazier near the horizon.
    void lowland(const Rgb& nearColour, const Rgb& haze) {
        cairo_rectangle(cr, 0, HZ, W, H - HZ);
        vertical(HZ, haze, H, nearColour);
        cairo_fill(cr);
    }
    void cloud(double x, double y, double s, double a) {
        // Offset x, offset y and radius, all multiplied by s. The cloud reaches from 14 * s left
        // of x to 60 * s right of it and is densest where the discs overlap.
        const double parts[6][3] = {{0, 0, 14},  {16, -7, 16}, {34, -2, 13},
                                    {50, 2, 10}, {10, 5, 12},  {28, 6, 12}};
        for (const auto& p : parts)
            disc(x + p[0] * s, y + p[1] * s, p[2] * s, {1, 1, 1}, a);
    }

    Canvas& c;
    cairo_t* cr;
};

// Hills: a sum of waves that repeats exactly once over the width.
std::function<double(double)> waves(double base, double a1, int n1, double p1, double a2, int n2, double p2) {
    // Each sine term lies between 0 and its amplitude, so the line stays between base - a1 - a2
    // and base: a base of HZ - 4 with amplitudes 16 and 7 peaks no higher than HZ - 27. Capturing
    // by value lets the function outlive this call.
    return [=](double x) {
        return base - a1 * (0.5 + 0.5 * std::sin(2 * PI * n1 * x / W + p1)) -
               a2 * (0.5 + 0.5 * std::sin(2 * PI * n2 * x / W + p2));
    };
}

void meadow(Painter& p, const ThemeStyle& s) {
    const Rgb ground = Rgb::hex(s.ground), dark = Rgb::hex(s.groundDark), skyLow = Rgb::hex(s.skyBottom);
    p.sky(Rgb::hex(s.skyTop), skyLow);
    p.glow(560, 22, 60, Rgb::hex(0xFFF6C0), 0.8);
    p.disc(560, 22, 13, Rgb::hex(s.accent));
    Scatter k(11);
    for (int i = 0; i < 14; ++i)
        p.cloud(k.next() * W, 8 + k.next() * 32, 0.45 + k.next() * 0.4, 0.9);
    p.lowland(Rgb::shade(dark, 0.8), Rgb::mix(ground, skyLow, 0.45));
    p.band(waves(HZ - 4, 16, 3, 0.4, 7, 11, 1.3), HZ + 6, Rgb::mix(ground, skyLow, 0.55),
           Rgb::mix(ground, skyLow, 0.35), HZ - 20);
    // The tree line below repeats these wave arguments, so change both together or the trees leave
    // the crest.
    p.band(waves(HZ + 2, 10, 5, 2.0, 5, 17, 0.2), HZ + 14, Rgb::mix(ground, skyLow, 0.2), ground, HZ - 8);
    // Trees along the nearer hills.
    auto hill = waves(HZ + 2, 10, 5, 2.0, 5, 17, 0.2);
    for (int i = 0; i < 40; ++i) {
        double x = k.next() * W;
        double y = hill(x) + 1;
        double r = 3 + k.next() * 3;
        p.disc(x, y - r, r, Rgb::shade(dark, 0.85));
        p.disc(x - r * 0.3, y - r * 1.3, r * 0.55, Rgb::mix(dark, ground, 0.5));
    }
    // Fields far below: stripes of greens and yellow.
    for (int i = 0; i < 24; ++i) {
        double y = HZ + 16 + i * 8 + k.next() * 4;
        const Rgb tones[3] = {Rgb::mix(ground, dark, 0.3), Rgb::mix(ground, Rgb::hex(0xE8E070), 0.35),
                              Rgb::mix(ground, dark, 0.6)};
        // The haze falls by 0.03 a stripe and would be negative from stripe 14 on; mix doesn't
        // clamp, so max stops it at 0.
        Rgb t = Rgb::mix(tones[i % 3], Rgb::hex(s.skyBottom), std::max(0.0, 0.4 - i * 0.03));
        cairo_rectangle(p.cr, 0, y, W, 3 + i * 0.3);
        p.color(t, 0.35);
        cairo_fill(p.cr);
    }
}

void desert(Painter& p, const ThemeStyle& s) {
    const Rgb ground = Rgb::hex(s.ground), dark = Rgb::hex(s.groundDark), accent = Rgb::hex(s.accent),
              skyLow = Rgb::hex(s.skyBottom);
    p.sky(Rgb::hex(s.skyTop), skyLow);
    p.glow(420, 26, 70, Rgb::hex(0xFFF0C0), 0.85);
    p.disc(420, 26, 16, Rgb::hex(0xFFF4D0));
    p.lowland(Rgb::shade(dark, 0.85), Rgb::mix(ground, skyLow, 0.4));
    // Mesas on the horizon.
    Scatter k(5);
    for (int i = 0; i < 9; ++i) {
        // x is the left end of the flat top. The feet stand 8 units further out and 2 below the
        // horizon, where the sand band drawn after the mesas overlaps them.
        double x = k.next() * W, w = 40 + k.next() * 70, h = 12 + k.next() * 22;
        p.wrapped(
            [&](double px) {
                cairo_new_path(p.cr);
                cairo_move_to(p.cr, px - 8, HZ + 2);
                cairo_line_to(p.cr, px, HZ - h);
                cairo_line_to(p.cr, px + w, HZ - h);
                cairo_line_to(p.cr, px + w + 8, HZ + 2);
                cairo_close_path(p.cr);
                p.vertical(HZ - h, Rgb::mix(accent, skyLow, 0.35), HZ,
                           Rgb::mix(Rgb::shade(accent, 0.75), skyLow, 0.3));
                cairo_fill(p.cr);
                cairo_rectangle(p.cr, px, HZ - h, w, 2.5);
                p.color(Rgb::mix(accent, Rgb::hex(0xFFFFFF), 0.3));
                cairo_fill(p.cr);
            },
            x);
    }
    p.band(waves(HZ + 3, 5, 4, 1.0, 3, 13, 2.0), HZ + 10, Rgb::mix(ground, skyLow, 0.3), ground, HZ - 4);
    // Dunes below, each lit on one side.
    for (int i = 0; i < 9; ++i) {
        // Far dunes come first, each 20 units lower than the last. A dune ends 24 below its base,
        // 4 past the next one's base, so no lowland shows between them.
        double base = HZ + 20 + i * 20;
        p.band(waves(base, 6 + i, 2 + i % 3, i * 1.7, 3, 7 + i, i * 0.9), base + 24,
               Rgb::mix(Rgb::mix(ground, Rgb::hex(0xFFF0C8), 0.25), skyLow, std::max(0.0, 0.3 - i * 0.04)),
               Rgb::mix(ground, dark, 0.5), base - 10);
    }
    // Cacti on the near dunes.
    for (int i = 0; i < 16; ++i) {
        // y is the foot of the cactus, and size grows with nearness: 0.77 at HZ + 40 and 1.77 at
        // HZ + 190.
        double x = k.next() * W, y = HZ + 40 + k.next() * 150, sc = 0.5 + (y - HZ) / 150.0;
        p.wrapped(
            [&](double px) {
                cairo_rectangle(p.cr, px - 2 * sc, y - 14 * sc, 4 * sc, 14 * sc);
                cairo_rectangle(p.cr, px - 6 * sc, y - 10 * sc, 3 * sc, 6 * sc);
                cairo_rectangle(p.cr, px + 3 * sc, y - 12 * sc, 3 * sc, 6 * sc);
                p.color(Rgb::hex(0x4F9A44));
                cairo_fill(p.cr);
            },
            x);
    }
}

void rails(Painter& p, const ThemeStyle& s) {
    const Rgb ground = Rgb::hex(s.ground), dark = Rgb::hex(s.groundDark), skyLow = Rgb::hex(s.skyBottom);
    p.sky(Rgb::hex(s.skyTop), skyLow);
    Scatter k(5);
    for (int i = 0; i < 10; ++i)
        p.cloud(k.next() * W, 10 + k.next() * 28, 0.5 + k.next() * 0.5, 0.75);
    p.lowland(Rgb::shade(dark, 0.8), Rgb::mix(ground, skyLow, 0.45));
    // The town on the horizon, windows lit here and there.
    for (double x = 0; x < W;) {
        double w = 14 + k.next() * 22, h = 10 + k.next() * 34;
        Rgb wall = Rgb::mix(dark, skyLow, 0.35 + k.next() * 0.25);
        cairo_rectangle(p.cr, x, HZ - h, w, h + 2);
        p.color(wall);
        cairo_fill(p.cr);
        for (double wy = HZ - h + 3; wy < HZ - 3; wy += 5)
            for (double wx = x + 2; wx < x + w - 3; wx += 4) {
                cairo_rectangle(p.cr, wx, wy, 2, 2.5);
                // About one window in four is lit, with 70 percent of the warm tint instead of 12.
                p.color(Rgb::mix(wall, Rgb::hex(0xFFF0B0), k.next() < 0.25 ? 0.7 : 0.12));
                cairo_fill(p.cr);
            }
        x += w + 1 + k.next() * 3;
    }
    // Chimneys and cranes.
    for (int i = 0; i < 6; ++i) {
        double x = k.next() * W;
        p.wrapped(
            [&](double px) {
                cairo_rectangle(p.cr, px, HZ - 52, 5, 52);
                p.color(Rgb::mix(dark, skyLow, 0.3));
                cairo_fill(p.cr);
                cairo_rectangle(p.cr, px - 1, HZ - 54, 7, 3);
                p.color(Rgb::hex(s.accent));
                cairo_fill(p.cr);
            },
            x);
        // Outside the lambda, because glow wraps by itself; inside, it would be drawn nine times.
        p.glow(x + 2.5, HZ - 60, 10, Rgb::hex(0xFFFFFF), 0.4);
    }
    // Tracks and yards below.
    for (int i = 0; i < 14; ++i) {
        double y = HZ + 14 + i * 13;
        cairo_rectangle(p.cr, 0, y, W, 4 + i * 0.4);
        p.color(Rgb::shade(Rgb::hex(0x6A4A30), 0.9), 0.5);
        cairo_fill(p.cr);
        // The spacing and thickness of the rails grow with i, so lower tracks look nearer: the
        // second rail lies 2.5 units below the first at i = 0 and 5.75 at i = 13.
        for (int r = 0; r < 2; ++r) {
            cairo_rectangle(p.cr, 0, y + r * (2.5 + i * 0.25), W, 0.8 + i * 0.05);
            p.color(Rgb::hex(0xC8CCD2), 0.8);
            cairo_fill(p.cr);
        }
    }
    for (int i = 0; i < 30; ++i) {
        double x = k.next() * W, y = HZ + 20 + k.next() * 170, sc = 0.6 + (y - HZ) / 120.0;
        const unsigned int colours[3] = {s.accent, 0x3A6AB0, 0xE0A030};
        Rgb box = Rgb::hex(colours[i % 3]);
        p.wrapped(
            [&](double px) {
                cairo_rectangle(p.cr, px, y - 5 * sc, 16 * sc, 5 * sc);
                p.color(box);
                cairo_fill(p.cr);
            },
            x);
    }
}

void ice(Painter& p, const ThemeStyle& s) {
    const Rgb ground = Rgb::hex(s.ground), dark = Rgb::hex(s.groundDark), accent = Rgb::hex(s.accent),
              skyLow = Rgb::hex(s.skyBottom);
    p.sky(Rgb::hex(s.skyTop), skyLow);
    p.lowland(Rgb::mix(dark, accent, 0.25), Rgb::mix(ground, skyLow, 0.3));
    Scatter k(23);
    // Mountains with snow caps.
    for (int layer = 0; layer < 2; ++layer)
        for (int i = 0; i < 12; ++i) {
            // Layer 0 is the far range, 30 to 56 high and mixed more towards the sky; layer 1 is
            // 18 to 34 high and painted over it.
            double x = k.next() * W, h = (layer ? 18 : 30) + k.next() * (layer ? 16 : 26),
                   w = 40 + k.next() * 50;
            Rgb body = layer ? Rgb::mix(accent, skyLow, 0.25) : Rgb::mix(accent, skyLow, 0.55);
            p.wrapped(
                [&](double px) {
                    cairo_new_path(p.cr);
                    cairo_move_to(p.cr, px - w, HZ + 3);
                    cairo_line_to(p.cr, px, HZ - h);
                    cairo_line_to(p.cr, px + w, HZ + 3);
                    cairo_close_path(p.cr);
                    p.vertical(HZ - h, body, HZ, Rgb::shade(body, 0.8));
                    cairo_fill(p.cr);
                    // The part of the slope under snow, measured from the peak. The slope drops h
                    // + 3 over a width of w, so taking the same fraction of both keeps the cap's
                    // corners on the mountain's sides: w = 60 and h = 37 put them 21 out and 14
                    // down. The factors 0.7 and 0.75 notch the lower edge.
                    const double c = 0.35;
                    cairo_new_path(p.cr);
                    cairo_move_to(p.cr, px - w * c, HZ - h + (h + 3) * c);
                    cairo_line_to(p.cr, px, HZ - h);
                    cairo_line_to(p.cr, px + w * c, HZ - h + (h + 3) * c);
                    cairo_line_to(p.cr, px + w * c * 0.4, HZ - h + (h + 3) * c * 0.7);
                    cairo_line_to(p.cr, px, HZ - h + (h + 3) * c);
                    cairo_line_to(p.cr, px - w * c * 0.4, HZ - h + (h + 3) * c * 0.75);
                    cairo_close_path(p.cr);
                    p.color(Rgb::hex(0xFFFFFF));
                    cairo_fill(p.cr);
                },
                x);
        }
    p.band(waves(HZ + 3, 4, 6, 0.5, 2, 19, 1.0), HZ + 9, Rgb::mix(ground, dark, 0.3), ground, HZ - 2);
    // Ice floes and cracks far below.
    for (int i = 0; i < 60; ++i) {
        double x = k.next() * W, y = HZ + 12 + k.next() * 185, w = 8 + k.next() * 30, h = 2 + (y - HZ) / 40.0;
        Rgb floe = Rgb::mix(Rgb::hex(0xFFFFFF), accent, 0.15 + k.next() * 0.2);
        p.wrapped(
            [&](double px) {
                cairo_rectangle(p.cr, px, y, w, h);
                p.color(floe, 0.55);
                cairo_fill(p.cr);
            },
            x);
    }
    // Snowflakes fall in front of the whole picture, so they come last.
    for (int i = 0; i < 70; ++i)
        p.disc(k.next() * W, k.next() * (H - 4), 0.6 + k.next() * 1.2, {1, 1, 1}, 0.8);
}

void night(Painter& p, const ThemeStyle& s) {
    const Rgb ground = Rgb::hex(s.ground), dark = Rgb::hex(s.groundDark), accent = Rgb::hex(s.accent),
              skyLow = Rgb::hex(s.skyBottom);
    p.sky(Rgb::hex(s.skyTop), skyLow);
    Scatter k(7);
    for (int i = 0; i < 260; ++i)
        p.disc(k.next() * W, k.next() * (HZ - 6), 0.4 + k.next() * 0.9, {1, 1, 1}, 0.35 + k.next() * 0.6);
    p.glow(600, 24, 45, Rgb::mix(accent, skyLow, 0.5), 0.7);
    // The moon is made on a layer of its own: the second disc, 6 right and 4 up, erases its part
    // of the first and leaves a crescent at the lower left. Drawn straight on the canvas, CLEAR
    // would cut a hole in the sky and its stars.
    cairo_push_group(p.cr);
    p.disc(600, 24, 12, accent);
    cairo_set_operator(p.cr, CAIRO_OPERATOR_CLEAR);
    p.disc(606, 20, 11, {1, 1, 1});
    cairo_set_operator(p.cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(p.cr);
    cairo_paint(p.cr);
    p.lowland(Rgb::shade(dark, 0.7), Rgb::mix(ground, skyLow, 0.25));
    p.band(waves(HZ - 3, 14, 3, 1.2, 6, 9, 0.4), HZ + 6, Rgb::mix(ground, skyLow, 0.35),
           Rgb::mix(ground, skyLow, 0.15), HZ - 18);
    // One function serves both the band and the houses, which keeps the houses on its crest.
    auto hill = waves(HZ + 3, 9, 5, 4.0, 4, 15, 2.2);
    p.band(hill, HZ + 14, ground, dark, HZ - 6);
    // Houses with lit windows on the hills, fireflies below.
    for (int i = 0; i < 14; ++i) {
        double x = k.next() * W, y = hill(x) + 2;
        p.wrapped(
            [&](double px) {
                cairo_rectangle(p.cr, px - 5, y - 7, 10, 7);
                p.color(Rgb::shade(dark, 0.8));
                cairo_fill(p.cr);
                cairo_new_path(p.cr);
                cairo_move_to(p.cr, px - 6.5, y - 6.5);
                cairo_line_to(p.cr, px, y - 11);
                cairo_line_to(p.cr, px + 6.5, y - 6.5);
                cairo_close_path(p.cr);
                p.color(Rgb::shade(dark, 0.6));
                cairo_fill(p.cr);
                cairo_rectangle(p.cr, px - 3, y - 5, 2, 2);
                cairo_rectangle(p.cr, px + 1, y - 5, 2, 2);
                p.color(Rgb::hex(0xFFD870));
                cairo_fill(p.cr);
            },
            x);
    }
    for (int i = 0; i < 50; ++i) {
        double x = k.next() * W, y = HZ + 18 + k.next() * 180;
        // The halo grows from about 4.4 to 8 units towards the lower edge while the core stays at
        // 0.8. The core goes on top, so the halo doesn't tint it.
        p.glow(x, y, 4 + (y - HZ) / 50.0, Rgb::hex(0xF0FF90), 0.5);
        p.disc(x, y, 0.8, Rgb::hex(0xF8FFC0));
    }
}

} // namespace

core::Ref<render::Image2D> ThemeBackdrop::paint(const ThemeStyle& style, double size) {
    Canvas canvas(static_cast<int>(WIDTH * size), static_cast<int>(HEIGHT * size), false);
    // Set before any drawing, so the scene functions work in WIDTH by HEIGHT units at every size;
    // at size 2 a radius of 13 covers 26 pixels.
    cairo_scale(canvas.cr(), size, size);
    Painter painter(canvas);
    switch (style.theme) {
    case 2:
        desert(painter, style);
        break;
    case 3:
        rails(painter, style);
        break;
    case 4:
        ice(painter, style);
        break;
    case 5:
        night(painter, style);
        break;
    // Theme 1 comes here, and so does any number without a case.
    default:
        meadow(painter, style);
        break;
    }
    return canvas.image();
}

} // namespace scenes
