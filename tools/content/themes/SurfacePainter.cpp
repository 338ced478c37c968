/*
 * Paints the block tops, block sides and ground decals of a theme, choosing a painter by the style
 * name in the matching palette layer. A painter first computes each pixel from noise or cell
 * distances, mostly by turning one brightness value into a colour with ramp, and some then draw
 * cairo shapes on top. The fill replaces whatever the canvas held, so it has to come before the
 * shapes. Shapes that may cross an edge go through TextureCanvas::wrapped. Noise, cells and
 * scattered shapes use different offsets of the one seed passed in, and nothing is kept between
 * calls.
 */
#include "SurfacePainter.h"

#include "TileCells.h"
#include "TileNoise.h"

#include <cmath>
#include <stdexcept>

namespace {

using Color = TextureCanvas::Color;
using Layer = ThemePalette::Layer;

const double PI = 3.14159265358979323846;

double clamp01(double v) {
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// Dark through base to light as v runs 0 to 1.
Color ramp(const Layer& layer, double v) {
    // Painters add up several terms and the sum may leave 0 to 1. Without the clamp, mix would run
    // on past dark or light.
    v = clamp01(v);
    // Each half of the range spans one pair of colours: 0.25 is halfway from dark to base, 0.5 is
    // base itself and 0.75 is halfway from base to light.
    return v < 0.5 ? TextureCanvas::mix(layer.dark, layer.base, v * 2.0)
                   : TextureCanvas::mix(layer.base, layer.light, (v - 0.5) * 2.0);
}

// A little per-pixel grain that keeps large areas from looking flat.
double grain(const TileNoise& noise, double x, double y) {
    // Pixel centres such as 12.5 are cut to the pixel number 12. Taking off 0.5 lets the grain
    // darken as well as brighten.
    return noise.random(static_cast<int>(x), static_cast<int>(y), 99) - 0.5;
}

// Fills a disc. The reach given to wrapped is one pixel more than the radius, so the soft
// antialiased rim also comes in at the opposite edge. cairo_fill uses up the path, otherwise the
// arc of the next copy would be joined to this one by a line.
void dot(TextureCanvas& c, double x, double y, double r, const Color& color) {
    c.wrapped(x, y, r + 1, [&](double cx, double cy) {
        cairo_arc(c.cr(), cx, cy, r, 0, 2 * PI);
        c.setColor(color);
        cairo_fill(c.cr());
    });
}

// A blade of grass or a hair-thin stroke from (x, y), bending as it goes.
void blade(TextureCanvas& c, double x, double y, double length, double angle, double bend, double width,
           const Color& color) {
    c.wrapped(x, y, length + width, [&](double cx, double cy) {
        double ex = cx + std::cos(angle) * length, ey = cy + std::sin(angle) * length;
        // The control point is the middle of the chord pushed sideways by bend. It serves as both
        // controls of the cubic, so the curve itself moves three quarters as far: length 10, angle
        // 0 and bend 2 put the control at (5, 2) from the start and the middle of the stroke 1.5
        // pixels off the chord.
        double mx = (cx + ex) / 2 - std::sin(angle) * bend, my = (cy + ey) / 2 + std::cos(angle) * bend;
        cairo_move_to(c.cr(), cx, cy);
        cairo_curve_to(c.cr(), mx, my, mx, my, ex, ey);
        cairo_set_line_width(c.cr(), width);
        cairo_set_line_cap(c.cr(), CAIRO_LINE_CAP_ROUND);
        c.setColor(color);
        cairo_stroke(c.cr());
    });
}

// A rounded pebble lit from the top left.
void pebble(TextureCanvas& c, double x, double y, double rx, double ry, double angle, const Color& color) {
    // The dark ellipse below sits off centre and reaches about 1.13 times the radius. For a radius
    // of 6.5 that is 7.3 pixels, within the r + 2 given to wrapped.
    double r = std::max(rx, ry);
    c.wrapped(x, y, r + 2, [&](double cx, double cy) {
        cairo_t* cr = c.cr();
        // The ellipse is a unit circle under a scaled transform. A cairo path keeps its shape once
        // built, so the transform can be restored before the fill.
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, angle);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0.08, 0.1, 1.0, 0, 2 * PI);
        cairo_restore(cr);
        c.setColor(TextureCanvas::shade(color, 0.45));
        cairo_fill(cr);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, angle);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 0.92, 0, 2 * PI);
        // The gradient is given in unit circle coordinates, so here the fill has to happen before
        // the restore. Its bright start lies up and left of the centre in the pebble's own frame.
        cairo_pattern_t* p = cairo_pattern_create_radial(-0.35, -0.4, 0.1, 0, 0, 1.0);
        Color hi = TextureCanvas::mix(color, TextureCanvas::rgb(0xffffff), 0.35);
        cairo_pattern_add_color_stop_rgba(p, 0, hi.r, hi.g, hi.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, color.r * 0.8, color.g * 0.8, color.b * 0.8, 1);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        // The context holds its own reference to the pattern while it is the source, so this only
        // gives up ours.
        cairo_pattern_destroy(p);
        cairo_restore(cr);
    });
}

// Mottled ground first, then blades, then flowers, so that the flowers stay on top. The coarse
// noise picks the colour and the fine noise the brightness, with a factor of 1.0 when the fine
// noise is 0.5.
void grassTop(TextureCanvas& c, const ThemePalette::Theme& theme, unsigned int seed) {
    const Layer& layer = theme.top;
    TileNoise noise(seed);
    const double w = c.width(), h = c.height();
    c.fill([&](double x, double y) {
        double u = x / w, v = y / h;
        double f = noise.fractal(u, v, 4, 5);
        double fine = noise.fractal(u, v, 16, 2);
        return TextureCanvas::shade(ramp(layer, 0.2 + 0.75 * f),
                                    0.9 + 0.2 * fine + 0.04 * grain(noise, x, y));
    });
    TileRandom random(seed + 1);
    for (int i = 0; i < 900; ++i) {
        double x = random.range(0, w), y = random.range(0, h);
        double shadeOf = random.next();
        // Splits the blades into a darker and a lighter group with a gap between them, so they
        // stand out from each other: 0.2 gives 0.3 on the ramp, while 0.8 gives 0.91.
        Color color = ramp(layer, shadeOf < 0.5 ? 0.1 + shadeOf : 0.55 + shadeOf * 0.45);
        color.a = 0.7;
        blade(c, x, y, random.range(3, 7), random.range(0, 2 * PI), random.range(-1.5, 1.5), 1.1, color);
    }
    // A few small flowers in the accent colours.
    for (int i = 0; i < 9; ++i) {
        double x = random.range(0, w), y = random.range(0, h);
        Color petal = theme.accent[i % 2];
        for (int k = 0; k < 5; ++k) {
            // Petals stand 72 degrees apart, and adding i radians turns each flower differently.
            // The first two accents alternate as petals and the third is the centre, drawn last to
            // cover the petals' inner ends.
            double a = k * 2 * PI / 5 + i;
            dot(c, x + std::cos(a) * 1.6, y + std::sin(a) * 1.6, 1.3, petal);
        }
        dot(c, x, y, 0.9, theme.accent[2]);
    }
}

// Wind ripples with a few flat pebbles over them.
void sandTop(TextureCanvas& c, const ThemePalette::Theme& theme, unsigned int seed) {
    const Layer& layer = theme.top;
    TileNoise noise(seed);
    const double w = c.width(), h = c.height();
    c.fill([&](double x, double y) {
        double u = x / w, v = y / h;
        double f = noise.fractal(u, v, 3, 4);
        double warp = noise.fractal(u, v, 2, 3);
        // Five whole waves fit the height and the inner sine has two across the width, so both
        // meet themselves at the edges. Fractional counts would leave a visible seam. The noise
        // term bends the ripples.
        double ripple = std::sin(2 * PI * (5 * v + 0.9 * warp + 0.12 * std::sin(2 * PI * 2 * u)));
        // Cubing narrows the bright crests and widens the troughs: a ripple of 0 gives only 0.125,
        // a ripple of 1 gives 1.
        double crest = std::pow(0.5 + 0.5 * ripple, 3.0);
        return ramp(layer, 0.35 + 0.35 * f + 0.28 * crest + 0.06 * grain(noise, x, y));
    });
    TileRandom random(seed + 1);
    for (int i = 0; i < 14; ++i)
        pebble(c, random.range(0, w), random.range(0, h), random.range(0.8, 1.8), random.range(0.7, 1.3),
               random.range(0, PI), TextureCanvas::mix(theme.decal.base, layer.dark, 0.3));
}

// Brushed metal with a raised tread, an edge seam and rivets. The tread and seams are drawn
// without wrapped because they stay inside the canvas.
void plateTop(TextureCanvas& c, const ThemePalette::Theme& theme, unsigned int seed) {
    const Layer& layer = theme.top;
    TileNoise noise(seed);
    const double w = c.width(), h = c.height();
    c.fill([&](double x, double y) {
        double u = x / w, v = y / h;
        // Scaling v by 8 squeezes the noise down the texture, which leaves streaks running across
        // it.
        double streak = noise.value(u, v * 8.0, 4);
        double f = noise.fractal(u, v, 2, 3);
        return ramp(layer, 0.42 + 0.12 * streak + 0.14 * f + 0.03 * grain(noise, x, y));
    });
    // Raised tread: a diamond per cell of an 8 x 8 grid, turned either way in a checker.
    const int grid = 8;
    // Taken from the width but used on both axes, so the eight rows fill the height exactly only
    // on a square canvas.
    const double cell = w / grid;
    for (int gy = 0; gy < grid; ++gy)
        for (int gx = 0; gx < grid; ++gx) {
            double cx = (gx + 0.5) * cell, cy = (gy + 0.5) * cell;
            double angle = ((gx + gy) % 2 ? 1 : -1) * PI / 4;
            // Pass 0 lays a dark copy 0.8 pixels down and right as the shadow, and pass 1 covers
            // all but its rim with the lighter shape. With a cell of 16 pixels the ellipse has
            // half axes of 5.12 and 1.44 pixels, so it stays well within its cell.
            for (int pass = 0; pass < 2; ++pass) {
                cairo_t* cr = c.cr();
                cairo_save(cr);
                cairo_translate(cr, cx + (pass == 0 ? 0.8 : 0), cy + (pass == 0 ? 0.8 : 0));
                cairo_rotate(cr, angle);
                cairo_scale(cr, cell * 0.32, cell * 0.09);
                cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
                cairo_restore(cr);
                c.setColor(pass == 0 ? TextureCanvas::shade(layer.dark, 0.8) : ramp(layer, 0.78));
                cairo_fill(cr);
            }
        }
    // The plate's seams along its edges and a rivet in each corner.
    cairo_t* cr = c.cr();
    // A stroke is centred on its path, so an inset of 0.75 and a width of 1.5 cover exactly the
    // outer 1.5 pixels. Two plates side by side then show a dark joint 3 pixels wide. The light
    // line inside it covers 1.75 to 2.75.
    cairo_rectangle(cr, 0.75, 0.75, w - 1.5, h - 1.5);
    cairo_set_line_width(cr, 1.5);
    c.setColor(TextureCanvas::shade(layer.dark, 0.7));
    cairo_stroke(cr);
    cairo_rectangle(cr, 2.25, 2.25, w - 4.5, h - 4.5);
    cairo_set_line_width(cr, 1.0);
    c.setColor(layer.light);
    cairo_stroke(cr);
    for (double rx : {7.0, w - 7.0})
        for (double ry : {7.0, h - 7.0}) {
            // Shadow, head and glint, from the bottom up. The order matters because each disc
            // partly covers the one before.
            dot(c, rx + 0.6, ry + 0.6, 2.4, TextureCanvas::shade(layer.dark, 0.6));
            dot(c, rx, ry, 2.2, ramp(layer, 0.7));
            dot(c, rx - 0.7, ry - 0.7, 0.9, layer.light);
        }
}

// Soft drifts with fine specks scattered over them.
void snowTop(TextureCanvas& c, const ThemePalette::Theme& theme, unsigned int seed) {
    const Layer& layer = theme.top;
    TileNoise noise(seed);
    const double w = c.width(), h = c.height();
    c.fill([&](double x, double y) {
        double u = x / w, v = y / h;
        double f = noise.fractal(u, v, 3, 5);
        // The wave runs diagonally, with 2 whole periods across and 3 down so that the edges
        // match. Noise inside the sine bends the drifts.
        double drift = 0.5 + 0.5 * std::sin(2 * PI * (2 * u + 3 * v + 0.8 * noise.fractal(u, v, 2, 2)));
        double hollow = std::pow(noise.fractal(u, v, 2, 3), 2.0);
        return ramp(layer, 0.15 + 0.5 * f + 0.3 * drift * drift - 0.25 * hollow + 0.02 * grain(noise, x, y));
    });
    TileRandom random(seed + 1);
    // Two of three specks are white glints. Every third is a dark tone tinted with the first
    // accent, which shows up where the snow is nearly white.
    for (int i = 0; i < 70; ++i)
        dot(c, random.range(0, w), random.range(0, h), random.range(0.4, 0.9),
            i % 3 ? TextureCanvas::rgb(0xffffff) : TextureCanvas::mix(layer.dark, theme.accent[0], 0.5));
}

// Soil with faint layers, thin roots and embedded stones.
void earthSide(TextureCanvas& c, const ThemePalette::Theme& theme, unsigned int seed) {
    const Layer& layer = theme.side;
    TileNoise noise(seed);
    const double w = c.width(), h = c.height();
    c.fill([&](double x, double y) {
        double u = x / w, v = y / h;
        double f = noise.fractal(u, v, 4, 5);
        double layers = std::sin(2 * PI * (3 * v + 0.4 * noise.fractal(u, v, 2, 2)));
        return ramp(layer, 0.25 + 0.55 * f + 0.08 * layers + 0.05 * grain(noise, x, y));
    });
    TileRandom random(seed + 1);
    // Roots come before the stones, so a stone hides the part of a root it lies on.
    for (int i = 0; i < 5; ++i) {
        Color root = TextureCanvas::shade(layer.dark, 0.8);
        root.a = 0.8;
        blade(c, random.range(0, w), random.range(0, h), random.range(10, 22), random.range(0, 2 * PI),
              random.range(-5, 5), 1.0, root);
    }
    for (int i = 0; i < 16; ++i) {
        // Stones start from the decal's colour and move 20 to 60 percent towards the soil, which
        // ties them to the ground decal without making them stand out as strongly.
        Color stone = TextureCanvas::mix(theme.decal.base, layer.base, random.range(0.2, 0.6));
        pebble(c, random.range(0, w), random.range(0, h), random.range(2.5, 6.5), random.range(2, 4.5),
               random.range(0, PI), stone);
    }
}

// Rock in nearly level layers, with thin cracks following them.
void strataSide(TextureCanvas& c, const ThemePalette::Theme& theme, unsigned int seed) {
    const Layer& layer = theme.side;
    TileNoise noise(seed);
    const double w = c.width(), h = c.height();
    c.fill([&](double x, double y) {
        double u = x / w, v = y / h;
        double bent = v + 0.035 * noise.fractal(u, v, 3, 3);
        // The weights add up to 1, so bands stays within -1 and 1 and moves the ramp by at most
        // 0.3 either way. The frequencies 4, 11 and 23 have to stay whole for the top and bottom
        // edges to meet; the phases 1.0 and 2.0 are free.
        double bands = 0.5 * std::sin(2 * PI * 4 * bent) + 0.3 * std::sin(2 * PI * 11 * bent + 1.0) +
                       0.2 * std::sin(2 * PI * 23 * bent + 2.0);
        double f = noise.fractal(u, v, 8, 3);
        return ramp(layer, 0.5 + 0.3 * bands + 0.2 * (f - 0.5) + 0.05 * grain(noise, x, y));
    });
    TileRandom random(seed + 1);
    for (int i = 0; i < 8; ++i) {
        Color crack = TextureCanvas::shade(layer.dark, 0.75);
        crack.a = 0.7;
        // The angle stays within 0.3 radians, about 17 degrees, of level, so the cracks run along
        // the layers.
        blade(c, random.range(0, w), random.range(0, h), random.range(6, 16), random.range(-0.3, 0.3),
              random.range(-2, 2), 0.9, crack);
    }
}

// Four courses of two bricks each, with alternate courses moved by half a brick. The number of
// rows has to stay even, or two courses with the same offset would meet where the texture repeats.
void brickSide(TextureCanvas& c, const ThemePalette::Theme& theme, unsigned int seed) {
    const Layer& layer = theme.side;
    TileNoise noise(seed);
    const double w = c.width(), h = c.height();
    const int rows = 4;
    const double rowHeight = h / rows, brickLength = w / 2, mortar = 2.5;
    // The mortar takes its colour from the top layer, not from the side layer like the bricks.
    const Color mortarColor = TextureCanvas::mix(theme.top.base, theme.top.light, 0.3);
    c.fill([&](double x, double y) {
        int row = static_cast<int>(y / rowHeight);
        double shift = (row % 2) * brickLength / 2;
        // Wrapping at the full width gives a brick cut by the edge one number on both sides, and
        // so one tint. At width 64 in row 1 the shift is 16: x = 60.5 becomes 12.5 and x = 0.5
        // becomes 16.5, both in brick 0.
        double bx = std::fmod(x + shift, w);
        int brick = static_cast<int>(bx / brickLength);
        double px = std::fmod(bx, brickLength), py = y - row * rowHeight;
        double f = noise.fractal(x / w, y / h, 8, 3);
        // The mortar lies half on each side of a joint, so the texture's edges cut it
        // down the middle.
        const double half = mortar / 2;
        if (px < half || px > brickLength - half || py < half || py > rowHeight - half)
            return TextureCanvas::shade(mortarColor, 0.8 + 0.3 * f);
        double tint = noise.random(row, brick, 5);
        double left = px - half, right = brickLength - half - px, upper = py - half,
               lower = rowHeight - half - py;
        double edge = std::min(std::min(left, right), std::min(upper, lower));
        // Within 2 pixels of the mortar the brick is lit along its upper and left sides and
        // darkened along the others. In a corner shared by a lit and a dark side the lit one wins.
        double bevel = edge < 2.0 ? (upper < 2.0 || left < 2.0 ? 0.12 : -0.15) : 0.0;
        return ramp(layer, 0.3 + 0.35 * tint + 0.3 * (f - 0.5) + bevel + 0.05 * grain(noise, x, y));
    });
}

// Ice broken into cells, with bright cracks between them.
void iceSide(TextureCanvas& c, const ThemePalette::Theme& theme, unsigned int seed) {
    const Layer& layer = theme.side;
    TileNoise noise(seed);
    TileCells cells(seed + 3, 4, 0.9);
    const double w = c.width(), h = c.height();
    c.fill([&](double x, double y) {
        double u = x / w, v = y / h;
        TileCells::Hit hit = cells.at(u, v);
        // Falls to zero where the two distances are equal, so small values mark the border between
        // cells. The other cell styles below find their borders the same way.
        double edge = hit.second - hit.nearest;
        // Adding v to u slants the frost. The sum still grows by a whole number from one edge to
        // the other, which suits noise that repeats every 1.
        double frost = noise.value(u + v, v, 8);
        double depth = 0.3 + 0.45 * cells.cellValue(hit.cell) + 0.25 * hit.nearest * 4;
        Color color = ramp(layer, depth + 0.1 * (frost - 0.5));
        // The crack is brightest in its middle, with 0.85 of light at edge 0 and 0.37 at 0.012. A
        // slightly darker band up to 0.03 sets it off from the ice.
        if (edge < 0.012)
            color = TextureCanvas::mix(color, layer.light, 0.85 - edge * 40);
        else if (edge < 0.03)
            color = TextureCanvas::shade(color, 0.92);
        return color;
    });
}

// Rounded stones with dark gaps between the cells.
void cobbleSide(TextureCanvas& c, const ThemePalette::Theme& theme, unsigned int seed) {
    const Layer& layer = theme.side;
    TileNoise noise(seed);
    TileCells cells(seed + 3, 5, 0.8);
    const double w = c.width(), h = c.height();
    c.fill([&](double x, double y) {
        double u = x / w, v = y / h;
        TileCells::Hit hit = cells.at(u, v);
        double edge = hit.second - hit.nearest;
        double f = noise.fractal(u, v, 8, 3);
        if (edge < 0.025)
            return TextureCanvas::shade(layer.dark, 0.6 + 0.3 * f);
        // Darkens a stone towards the gap: -0.2 where the gap ends at 0.025, -0.1 at 0.0375 and
        // nothing from 0.05 on.
        double bevel = edge < 0.05 ? -0.2 * (0.05 - edge) / 0.025 : 0.0;
        return ramp(layer, 0.35 + 0.4 * cells.cellValue(hit.cell) + 0.25 * (f - 0.5) + bevel +
                               0.04 * grain(noise, x, y));
    });
}

// Scattered stones, at most one to a cell. The radius is about size / period of the texture, and
// cells whose value is above share stay empty.
void stoneDecal(TextureCanvas& c, const ThemePalette::Theme& theme, unsigned int seed, int period,
                double size, double share) {
    const Layer& layer = theme.decal;
    TileNoise noise(seed);
    TileCells cells(seed + 3, period, 0.75);
    const double w = c.width(), h = c.height();
    c.fill([&](double x, double y) {
        double u = x / w, v = y / h;
        TileCells::Hit hit = cells.at(u, v);
        double value = cells.cellValue(hit.cell);
        // The cell value sets the size as well as deciding whether a stone exists, so a low share
        // also removes the largest stones. With size 0.4, period 4 and both value and noise at
        // 0.5, the radius is 0.1 * 0.95 * 1.0 = 0.095 of the texture.
        double radius = size / period * (0.75 + 0.4 * value) * (0.85 + 0.3 * noise.fractal(u, v, 8, 2));
        if (value > share || hit.nearest > radius)
            return Color{0, 0, 0, 0};
        // Runs from 1 at the centre to 0 at the rim; the return above keeps it from going
        // negative, which the square root needs. The root makes the shade rise fast at the rim and
        // level off: 0.25 already gives 0.5.
        double dome = 1.0 - hit.nearest / radius;
        Color color = ramp(layer, 0.25 + 0.45 * std::sqrt(dome) + 0.3 * (noise.fractal(u, v, 16, 2) - 0.5));
        if (dome < 0.12)
            color = TextureCanvas::shade(color, 0.7);
        return color;
    });
}

// Two rails running down the texture over four wooden sleepers.
void railsDecal(TextureCanvas& c, const ThemePalette::Theme& theme, unsigned int seed) {
    const Layer& layer = theme.decal;
    TileNoise noise(seed);
    const double w = c.width(), h = c.height();
    c.fill([&](double x, double y) {
        double u = x / w, v = y / h;
        // Rails are tested before the sleepers and return at once, which is what puts them on top.
        for (double rail : {0.3, 0.7}) {
            double d = std::fabs(u - rail);
            if (d < 0.028) {
                Color steel = ramp(layer, 0.45 + 0.1 * noise.value(u, v * 4, 4));
                if (d < 0.01)
                    steel = layer.light;
                else if (d > 0.022)
                    steel = TextureCanvas::shade(layer.base, 0.6);
                return steel;
            }
        }
        // One sleeper per quarter, from 0.07 to 0.17. The gap is 0.15 inside the texture, and
        // across its edge too, 0.08 below plus 0.07 above, so the spacing carries on into the next
        // tile.
        double sleeper = std::fmod(v, 0.25);
        if (u > 0.12 && u < 0.88 && sleeper > 0.07 && sleeper < 0.17) {
            double grainLine = noise.value(u * 0.2, v * 8.0, 16);
            Color wood = TextureCanvas::mix(layer.dark, TextureCanvas::shade(layer.dark, 1.5), grainLine);
            if (sleeper < 0.08 || sleeper > 0.16 || u < 0.13 || u > 0.87)
                wood = TextureCanvas::shade(layer.dark, 0.6);
            // Bolts sit 0.04 to either side of a rail's centre. Less their radius of 0.012 that is
            // 0.028, the rail's half width, so they just touch the rail without being cut by it.
            for (double bolt : {0.26, 0.34, 0.66, 0.74})
                if (std::hypot(u - bolt, sleeper - 0.12) < 0.012)
                    wood = TextureCanvas::shade(layer.base, 0.5);
            return wood;
        }
        return Color{0, 0, 0, 0};
    });
}

// Large plates with uneven outlines and clear gaps between them.
void floesDecal(TextureCanvas& c, const ThemePalette::Theme& theme, unsigned int seed) {
    const Layer& layer = theme.decal;
    TileNoise noise(seed);
    TileCells cells(seed + 3, 3, 0.9);
    const double w = c.width(), h = c.height();
    c.fill([&](double x, double y) {
        double u = x / w, v = y / h;
        TileCells::Hit hit = cells.at(u, v);
        // The noise goes into the distance before both tests below, so the light rim follows the
        // same uneven outline as the gap.
        double edge = hit.second - hit.nearest + 0.02 * (noise.fractal(u, v, 8, 2) - 0.5);
        if (edge < 0.03)
            return Color{0, 0, 0, 0};
        Color color = ramp(layer, 0.35 + 0.35 * cells.cellValue(hit.cell) + 0.2 * noise.fractal(u, v, 6, 3));
        if (edge < 0.045)
            color = TextureCanvas::mix(color, layer.light, 0.7);
        return color;
    });
}

// Straight-edged slabs with a rim tinted by the first accent and rare specks in the third.
void slabsDecal(TextureCanvas& c, const ThemePalette::Theme& theme, unsigned int seed) {
    const Layer& layer = theme.decal;
    TileNoise noise(seed);
    TileCells cells(seed + 3, 3, 0.6);
    const double w = c.width(), h = c.height();
    c.fill([&](double x, double y) {
        double u = x / w, v = y / h;
        TileCells::Hit hit = cells.at(u, v);
        double edge = hit.second - hit.nearest;
        if (edge < 0.035)
            return Color{0, 0, 0, 0};
        double f = noise.fractal(u, v, 8, 3);
        Color color = ramp(layer, 0.3 + 0.35 * cells.cellValue(hit.cell) + 0.3 * (f - 0.5));
        if (edge < 0.05)
            color = TextureCanvas::mix(color, theme.accent[0], 0.45);
        else if (noise.random(static_cast<int>(x), static_cast<int>(y), 3) > 0.992)
            color = theme.accent[2];
        return color;
    });
}

// Style names are not checked when the palette is parsed, so a misspelt one first fails here,
// before anything is painted.
[[noreturn]] void unknown(const char* what, const std::string& style) {
    throw std::runtime_error(std::string("themes: unknown ") + what + " style '" + style + "'");
}

} // namespace

void SurfacePainter::top(TextureCanvas& canvas, const ThemePalette::Theme& theme, unsigned int seed) {
    const std::string& style = theme.top.style;
    if (style == "grass")
        grassTop(canvas, theme, seed);
    else if (style == "sand")
        sandTop(canvas, theme, seed);
    else if (style == "plate")
        plateTop(canvas, theme, seed);
    else if (style == "snow")
        snowTop(canvas, theme, seed);
    else
        unknown("top", style);
}

void SurfacePainter::side(TextureCanvas& canvas, const ThemePalette::Theme& theme, unsigned int seed) {
    const std::string& style = theme.side.style;
    if (style == "earth")
        earthSide(canvas, theme, seed);
    else if (style == "strata")
        strataSide(canvas, theme, seed);
    else if (style == "brick")
        brickSide(canvas, theme, seed);
    else if (style == "ice")
        iceSide(canvas, theme, seed);
    else if (style == "cobble")
        cobbleSide(canvas, theme, seed);
    else
        unknown("side", style);
}

void SurfacePainter::decal(TextureCanvas& canvas, const ThemePalette::Theme& theme, unsigned int seed) {
    const std::string& style = theme.decal.style;
    // Both styles share one painter: stones have a base radius of 0.4 / 4 = 0.1 of the texture,
    // pebbles 0.3 / 6 = 0.05 with more of their cells left empty.
    if (style == "stones")
        stoneDecal(canvas, theme, seed, 4, 0.4, 0.85);
    else if (style == "pebbles")
        stoneDecal(canvas, theme, seed, 6, 0.3, 0.45);
    else if (style == "rails")
        railsDecal(canvas, theme, seed);
    else if (style == "floes")
        floesDecal(canvas, theme, seed);
    else if (style == "slabs")
        slabsDecal(canvas, theme, seed);
    else
        unknown("decal", style);
}
