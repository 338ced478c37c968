/*
 * Paints four themed pictures with cairo, one into each 128-unit quarter of a 256-unit square. The
 * entry point finds the row of drawing functions whose name matches the theme, then runs them one
 * after another, each with its own random generator, clip and origin. A drawing function lays down
 * paths in local coordinates and hands them to small helpers that fill and outline them. All of
 * them share one cairo context, so each step has to leave the current path empty for the next, and
 * whatever is painted later covers what came before. Colours come from the theme, so one function
 * serves differing palettes.
 */
#include "DecorationPainter.h"

#include "TileNoise.h"

#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

using Color = TextureCanvas::Color;

const double PI = 3.14159265358979323846;
const double Q = 128.0; // side of a quarter

Color hex(unsigned int value) {
    return TextureCanvas::rgb(value);
}

// Fills the current path with a vertical gradient, top to bottom, then outlines it.
void paintPath(cairo_t* cr, double y0, const Color& top, double y1, const Color& bottom, const Color& line,
               double lineWidth) {
    // The gradient runs in the coordinates in force at this call. Cairo pads a gradient beyond its
    // ends, so parts of the path above y0 or below y1 take the plain end colour.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    // A line width of 0 means fill only, and the line colour is then ignored, as railsVent does
    // for its slots.
    if (lineWidth > 0) {
        // The fill has to keep the path because the stroke below needs it again. The stroke, or
        // the plain fill in the other branch, then clears it, so callers can start their next
        // shape at once.
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, line.r, line.g, line.b, line.a);
        cairo_set_line_width(cr, lineWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
    // This gives up only the reference held here; the context keeps its own until another source
    // is set.
    cairo_pattern_destroy(p);
}

void fillCircle(cairo_t* cr, double x, double y, double r, const Color& c) {
    // Without a new sub-path cairo_arc would draw a line from any current point to the start of
    // the circle. It doesn't clear the path, so anything still pending would be filled along with
    // the circle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * PI);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    cairo_fill(cr);
}

// Only adds the ellipse to the path; the caller paints it. The shape is a unit circle drawn under
// a moved, turned and scaled matrix. Neither radius may be 0, since cairo rejects a matrix that
// can't be inverted.
void ellipsePath(cairo_t* cr, double x, double y, double rx, double ry, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    // Restoring brings back the matrix but not the path, so the ellipse stays. It has to happen
    // before the outline is stroked, or the pen would be stretched by rx and ry as well.
    cairo_restore(cr);
}

// A soft round glow for the night decorations.
void glow(cairo_t* cr, double x, double y, double r, const Color& c) {
    cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
    // The three stops fix the opacity themselves, from 0.9 in the middle to 0 at the rim, so the
    // alpha of the colour passed in has no effect.
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 0.45, c.r, c.g, c.b, 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    // This arc opens no sub-path of its own, so the path must be empty when glow is called.
    cairo_arc(cr, x, y, r, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The point (x, y) is the stalk end, not the middle: the ellipse is centred half a length away
// along the angle. A length of 30 gives half-axes of 15 and 6, a leaf 30 long and 12 wide.
void leaf(cairo_t* cr, double x, double y, double length, double angle, const Color& c, const Color& line) {
    ellipsePath(cr, x + std::cos(angle) * length / 2, y + std::sin(angle) * length / 2, length / 2,
                length / 5, angle);
    // The gradient covers a full length above and below the stalk, so its shade depends on
    // direction: a leaf pointing up lies in the paler half, one pointing down in the half nearer
    // to c.
    paintPath(cr, y - length, TextureCanvas::mix(c, hex(0xffffff), 0.2), y + length, c, line, 1.2);
}

// Petals are painted one by one so that each keeps its outline where they overlap, and the heart
// goes last to hide their inner ends. They reach a little past r: with r = 10 a petal is centred 6
// out with a half-axis of 5.5, so its tip is 11.5 from the middle.
void flower(cairo_t* cr, double x, double y, double r, const Color& petal, const Color& heart,
            const Color& line) {
    for (int k = 0; k < 5; ++k) {
        // Steps of 72 degrees; y grows downwards, so the start at -PI / 2 points the first petal
        // straight up.
        double a = k * 2 * PI / 5 - PI / 2;
        ellipsePath(cr, x + std::cos(a) * r * 0.6, y + std::sin(a) * r * 0.6, r * 0.55, r * 0.38, a);
        paintPath(cr, y - r, TextureCanvas::mix(petal, hex(0xffffff), 0.3), y + r, petal, line, 1.0);
    }
    fillCircle(cr, x, y, r * 0.32, heart);
}

// meadow ---------------------------------------------------------------------------

void meadowBush(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom& random) {
    const Color line = TextureCanvas::shade(theme.top.dark, 0.5);
    // Leaves fan out up to 1.35 radians, about 77 degrees, to either side of straight up, from
    // stalks close to the ground. The random values are taken in sequence, so an added draw
    // changes everything after it in this picture.
    for (int i = 0; i < 26; ++i) {
        double a = -PI / 2 + random.range(-1.35, 1.35);
        double x = 64 + random.range(-14, 14), y = 120 - random.range(0, 12);
        leaf(cr, x, y, random.range(26, 44), a,
             TextureCanvas::mix(theme.top.dark, theme.top.base, random.next()), line);
    }
    // Flowers follow the leaves so that they sit in front. The petals alternate between the first
    // two accents and the third is the heart, so the theme needs at least three accents.
    for (int i = 0; i < 7; ++i)
        flower(cr, 64 + random.range(-34, 34), 74 + random.range(-26, 26), random.range(7, 10),
               theme.accent[i % 2], theme.accent[2], line);
}

void meadowMushrooms(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom& random) {
    const Color line = hex(0x4a2418);
    struct M {
        double x, stem, cap;
    };
    for (M m : {M{44, 44, 30}, M{86, 30, 22}}) {
        // Both feet stand at y = 122, so a stem of 44 puts the top at 78. The second, smaller
        // mushroom is painted over the edge of the first.
        double top = 122 - m.stem;
        cairo_rectangle(cr, m.x - m.cap * 0.28, top, m.cap * 0.56, m.stem);
        paintPath(cr, top, hex(0xfff6e4), 122, hex(0xd8c8a8), line, 1.5);
        cairo_new_path(cr);
        // The cap starts 2 below the stem's top so that no gap shows between them. A cubic curve
        // climbs only three quarters of the way to its control points: with a cap of 30 and top at
        // 78 they lie at 45, but the crest is at about 53.8.
        cairo_move_to(cr, m.x - m.cap, top + 2);
        cairo_curve_to(cr, m.x - m.cap, top - m.cap * 1.1, m.x + m.cap, top - m.cap * 1.1, m.x + m.cap,
                       top + 2);
        cairo_close_path(cr);
        paintPath(cr, top - m.cap, hex(0xf0503c), top, hex(0xb02a20), line, 1.5);
        for (int k = 0; k < 4; ++k)
            fillCircle(cr, m.x + (k - 1.5) * m.cap * 0.42, top - m.cap * (k % 2 ? 0.45 : 0.22), m.cap * 0.1,
                       hex(0xffffff));
    }
    // The blades come last so that they stand in front of the stems' feet. Each has its own colour
    // and therefore needs its own stroke.
    for (int i = 0; i < 16; ++i) {
        double x = random.range(20, 108);
        cairo_move_to(cr, x, 124);
        cairo_line_to(cr, x + random.range(-6, 6), 124 - random.range(8, 18));
        Color c = TextureCanvas::mix(theme.top.dark, theme.top.light, random.next());
        cairo_set_source_rgba(cr, c.r, c.g, c.b, 1);
        cairo_set_line_width(cr, 2.2);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// Drawn in a 128 x 256 space that the caller squashes into the quarter.
void meadowVine(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom& random) {
    const Color line = TextureCanvas::shade(theme.top.dark, 0.5);
    cairo_move_to(cr, 64, 252);
    // The stem is a chain of straight pieces through a sine wave, one node every 30 units, ending
    // at y = 12.
    for (int i = 1; i <= 8; ++i)
        cairo_line_to(cr, 64 + std::sin(i * 1.3) * 14, 252 - i * 30);
    cairo_set_source_rgba(cr, line.r, line.g, line.b, 1);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    for (int i = 0; i < 16; ++i) {
        double y = 244 - i * 14.5;
        // Turns the height back into the stem's step number and uses the same sine, which keeps
        // the stalks on or near the stem. The 30, 1.3 and 14 must match those in the stem loop, or
        // the leaves drift off it.
        double x = 64 + std::sin((252 - y) / 30 * 1.3) * 14;
        // Odd leaves point right and even ones left, both tilted upwards by 0.35 before the random
        // part: odd gives 0 - 0.35 and even gives PI + 0.35, and the sine of either is negative,
        // which is up here.
        double a = (i % 2 ? 0.0 : PI) + random.range(-0.5, 0.5) - 0.35 * (i % 2 ? 1 : -1);
        leaf(cr, x, y, random.range(22, 32), a,
             TextureCanvas::mix(theme.top.dark, theme.top.base, random.next()), line);
    }
    for (int i = 0; i < 4; ++i)
        flower(cr, 64 + random.range(-22, 22), 40 + i * 52, 9, theme.accent[1], theme.accent[0], line);
}

void meadowClover(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom& random) {
    const Color line = TextureCanvas::shade(theme.top.dark, 0.55);
    for (int i = 0; i < 22; ++i) {
        // An even spread of distance, not of area, makes the clover denser towards the middle. The
        // farthest leaflet ends at 42 + 0.7 * 8 + 0.7 * 8 = 53.2 from the centre, short of the
        // clip at 62.
        double a = random.range(0, 2 * PI), d = random.range(0, 42);
        double x = 64 + std::cos(a) * d, y = 64 + std::sin(a) * d, r = random.range(5, 8);
        Color c = TextureCanvas::mix(theme.top.dark, theme.top.light, random.range(0.2, 0.7));
        for (int k = 0; k < 3; ++k) {
            // The three leaflets are 120 degrees apart, and since the first reuses the angle a it
            // points away from the middle of the patch.
            double b = a + k * 2 * PI / 3;
            ellipsePath(cr, x + std::cos(b) * r * 0.7, y + std::sin(b) * r * 0.7, r * 0.7, r * 0.6, b);
            paintPath(cr, y - r, c, y + r, TextureCanvas::shade(c, 0.8), line, 0.8);
        }
    }
    for (int i = 0; i < 5; ++i)
        flower(cr, 64 + random.range(-34, 34), 64 + random.range(-34, 34), 7, hex(0xffffff), theme.accent[0],
               line);
}

// desert ---------------------------------------------------------------------------

void cactusBody(cairo_t* cr, double x, double y0, double y1, double width, const Color& body,
                const Color& line) {
    // Traces a column with a half-round top: y0 is the crown and y1 the foot, so y1 must lie below
    // y0 + width / 2. Cairo's angles grow towards positive y, which makes the arc from PI to 2 *
    // PI pass over the top.
    cairo_new_path(cr);
    cairo_move_to(cr, x - width / 2, y1);
    cairo_line_to(cr, x - width / 2, y0 + width / 2);
    cairo_arc(cr, x, y0 + width / 2, width / 2, PI, 2 * PI);
    cairo_line_to(cr, x + width / 2, y1);
    cairo_close_path(cr);
    // The shading runs across the column, dark at both edges and bright at 0.4, to make it look
    // round. paintPath only shades from top to bottom, so the fill and outline are done here.
    cairo_pattern_t* p = cairo_pattern_create_linear(x - width / 2, 0, x + width / 2, 0);
    Color hi = TextureCanvas::mix(body, hex(0xffffff), 0.25), lo = TextureCanvas::shade(body, 0.7);
    cairo_pattern_add_color_stop_rgba(p, 0, lo.r, lo.g, lo.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.4, hi.r, hi.g, hi.b, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, lo.r, lo.g, lo.b, 1);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, line.r, line.g, line.b, 1);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    for (double rib : {-0.22, 0.0, 0.22}) {
        cairo_move_to(cr, x + rib * width, y1 - 2);
        cairo_line_to(cr, x + rib * width, y0 + width * 0.35);
        cairo_set_source_rgba(cr, lo.r * 0.85, lo.g * 0.85, lo.b * 0.85, 0.8);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
}

void desertBarrelCactus(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom& random) {
    const Color line = TextureCanvas::shade(theme.accent[1], 0.5);
    ellipsePath(cr, 64, 88, 34, 36, 0);
    paintPath(cr, 52, TextureCanvas::mix(theme.accent[0], hex(0xffffff), 0.2), 124,
              TextureCanvas::shade(theme.accent[0], 0.7), line, 2);
    // Seven ribs bulge outwards with their distance from the middle, and the outer ones are
    // shorter at both ends. For k = 3 the curve starts at x = 91 and swings out to about 97.75,
    // close to the body's edge at 98; for k = 0 it is a straight line.
    for (int k = -3; k <= 3; ++k) {
        cairo_move_to(cr, 64 + k * 9, 60 + std::abs(k) * 2);
        cairo_curve_to(cr, 64 + k * 12, 88, 64 + k * 12, 100, 64 + k * 9, 120 - std::abs(k) * 2);
        cairo_set_source_rgba(cr, line.r, line.g, line.b, 0.6);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // Spines start slightly inside the outline and run 6 outwards across it: on the right from x =
    // 94 to 100, with the edge at 98. The lowest possible one ends at y = 126, exactly where the
    // clip begins.
    for (int i = 0; i < 30; ++i) {
        double a = random.range(0, 2 * PI), x = 64 + std::cos(a) * 30, y = 88 + std::sin(a) * 32;
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + std::cos(a) * 6, y + std::sin(a) * 6);
        cairo_set_source_rgba(cr, 1, 0.97, 0.85, 1);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
    flower(cr, 64, 54, 10, theme.accent[2], hex(0xffe060), line);
}

void desertTumbleweed(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom& random) {
    const Color twig = TextureCanvas::shade(theme.side.dark, 0.9);
    for (int i = 0; i < 60; ++i) {
        // The ends of a twig are 1.5 to 3.5 radians apart and its control points stay near the
        // centre, so the twigs cross the ball instead of following its rim. The factor 0.9
        // flattens it a little.
        double a = random.range(0, 2 * PI), b = a + random.range(1.5, 3.5);
        double r1 = random.range(14, 40), r2 = random.range(14, 40);
        cairo_move_to(cr, 64 + std::cos(a) * r1, 84 + std::sin(a) * r1 * 0.9);
        cairo_curve_to(cr, 64 + random.range(-20, 20), 84 + random.range(-20, 20), 64 + random.range(-20, 20),
                       84 + random.range(-20, 20), 64 + std::cos(b) * r2, 84 + std::sin(b) * r2 * 0.9);
        Color c = TextureCanvas::mix(twig, theme.side.light, random.range(0, 0.6));
        cairo_set_source_rgba(cr, c.r, c.g, c.b, 1);
        cairo_set_line_width(cr, random.range(1.5, 2.6));
        cairo_stroke(cr);
    }
    // These two go in after the twigs and so lie in front of the ball's lower edge.
    for (double x : {34.0, 96.0}) {
        ellipsePath(cr, x, 118, 14, 7, 0);
        paintPath(cr, 111, TextureCanvas::shade(theme.decal.light, 1.0), 125, theme.decal.base,
                  TextureCanvas::shade(theme.decal.dark, 0.7), 1.5);
    }
}

// Drawn in the 128 x 256 space of the tall quarter. The order hides the joints: the arms first,
// then the two crossbars over their feet, and the trunk last over the bars' inner ends. The trunk
// covers x 47 to 81, and the bars reach in to 70 on the left and 58 on the right.
void desertSaguaro(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom&) {
    const Color body = theme.accent[0], line = TextureCanvas::shade(theme.accent[1], 0.5);
    cactusBody(cr, 36, 92, 150, 20, body, line); // left arm, up
    cactusBody(cr, 96, 60, 118, 20, body, line); // right arm, up
    cairo_new_path(cr);
    cairo_rectangle(cr, 30, 140, 40, 18);
    cairo_rectangle(cr, 58, 108, 40, 18);
    paintPath(cr, 108, body, 158, TextureCanvas::shade(body, 0.8), line, 1.8);
    cactusBody(cr, 64, 8, 252, 34, body, line); // the trunk
}

void desertCracks(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom& random) {
    const Color mud = TextureCanvas::mix(theme.side.base, theme.top.dark, 0.5);
    cairo_new_path(cr);
    for (int k = 0; k <= 24; ++k) {
        // Each corner gets its own radius between 46 and 57, which makes the outline ragged.
        double a = k * 2 * PI / 24, r = 52 + random.range(-6, 5);
        if (k == 0)
            cairo_move_to(cr, 64 + std::cos(a) * r, 64 + std::sin(a) * r);
        else
            cairo_line_to(cr, 64 + std::cos(a) * r, 64 + std::sin(a) * r);
    }
    cairo_close_path(cr);
    paintPath(cr, 12, TextureCanvas::mix(mud, theme.top.light, 0.2), 116, mud, TextureCanvas::shade(mud, 0.7),
              2);
    for (int i = 0; i < 14; ++i) {
        double x = 64 + random.range(-36, 36), y = 64 + random.range(-36, 36);
        cairo_move_to(cr, x, y);
        for (int k = 0; k < 3; ++k) {
            x += random.range(-14, 14);
            y += random.range(-14, 14);
            // Only the drawn point is held within 22 to 106; x and y walk on unclamped. If x
            // reaches 110 the line goes to 106, and a next step of -3 gives 107, which is drawn at
            // 106 again.
            cairo_line_to(cr, std::fmin(std::fmax(x, 22), 106), std::fmin(std::fmax(y, 22), 106));
        }
        Color crack = TextureCanvas::shade(mud, 0.45);
        cairo_set_source_rgba(cr, crack.r, crack.g, crack.b, 1);
        cairo_set_line_width(cr, 2.0);
        cairo_stroke(cr);
    }
}

// rails ----------------------------------------------------------------------------

void railsVent(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom&) {
    const Color metal = theme.top.base, line = TextureCanvas::shade(theme.top.dark, 0.5);
    cairo_new_path(cr);
    cairo_rectangle(cr, 16, 40, 96, 80);
    paintPath(cr, 40, TextureCanvas::mix(metal, hex(0xffffff), 0.3), 120, theme.top.dark, line, 2.5);
    // Six slots, 11.5 apart, start at y = 50; the last ends at 113.5, above the plate's lower edge
    // at 120.
    for (int i = 0; i < 6; ++i) {
        double y = 50 + i * 11.5;
        cairo_new_path(cr);
        cairo_rectangle(cr, 24, y, 80, 6);
        paintPath(cr, y, hex(0x1c1e22), y + 6, hex(0x3a3e44), line, 0);
        cairo_move_to(cr, 24, y + 6.5);
        cairo_line_to(cr, 104, y + 6.5);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    for (double x : {22.0, 106.0})
        for (double y : {46.0, 114.0})
            fillCircle(cr, x, y, 2.4, theme.top.light);
}

void railsSign(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom&) {
    // The post goes first so that the triangle covers its upper end, from y = 84 to 92.
    cairo_new_path(cr);
    cairo_rectangle(cr, 60, 84, 8, 40);
    paintPath(cr, 84, theme.top.light, 124, theme.top.dark, TextureCanvas::shade(theme.top.dark, 0.5), 1.5);
    cairo_new_path(cr);
    cairo_move_to(cr, 64, 10);
    cairo_line_to(cr, 112, 92);
    cairo_line_to(cr, 16, 92);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    paintPath(cr, 10, TextureCanvas::mix(theme.accent[0], hex(0xffffff), 0.25), 92, theme.accent[0],
              theme.accent[1], 7);
    cairo_new_path(cr);
    // A tapering bar and the dot below it form an exclamation mark, in the same accent as the
    // border.
    cairo_move_to(cr, 60, 36);
    cairo_line_to(cr, 68, 36);
    cairo_line_to(cr, 66, 66);
    cairo_line_to(cr, 62, 66);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, theme.accent[1].r, theme.accent[1].g, theme.accent[1].b, 1);
    cairo_fill(cr);
    fillCircle(cr, 64, 76, 5, theme.accent[1]);
}

void railsPipe(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom&) {
    const Color pipe = theme.accent[2], line = TextureCanvas::shade(pipe, 0.4);
    // Fills and outlines an upright cylinder. The arguments are both x values and then both y
    // values, not two corners. The highlight at 0.35 puts the light to the left, and the outline
    // colour is shared by the pipe and its collars.
    auto vertical = [&](double x0, double x1, double y0, double y1, const Color& c) {
        cairo_new_path(cr);
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
        cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
        Color hi = TextureCanvas::mix(c, hex(0xffffff), 0.45), lo = TextureCanvas::shade(c, 0.6);
        cairo_pattern_add_color_stop_rgba(p, 0, lo.r, lo.g, lo.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 0.35, hi.r, hi.g, hi.b, 1);
        cairo_pattern_add_color_stop_rgba(p, 1, lo.r, lo.g, lo.b, 1);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        cairo_set_source_rgba(cr, line.r, line.g, line.b, 1);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
    };
    vertical(50, 78, 2, 254, pipe);
    for (double y : {30.0, 130.0, 226.0})
        vertical(44, 84, y, y + 12, TextureCanvas::shade(pipe, 0.85));
    // The valve wheel and a gauge.
    cairo_new_path(cr);
    cairo_arc(cr, 64, 178, 22, 0, 2 * PI);
    cairo_set_source_rgba(cr, theme.accent[0].r, theme.accent[0].g, theme.accent[0].b, 1);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // Three full diameters, 60 degrees apart, give six spokes. They keep the rim's colour because
    // a stroke leaves the source set; only the width changes.
    for (int k = 0; k < 3; ++k) {
        double a = k * PI / 3;
        cairo_move_to(cr, 64 - std::cos(a) * 22, 178 - std::sin(a) * 22);
        cairo_line_to(cr, 64 + std::cos(a) * 22, 178 + std::sin(a) * 22);
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_arc(cr, 64, 84, 16, 0, 2 * PI);
    paintPath(cr, 68, hex(0xffffff), 100, hex(0xd0d4d8), theme.accent[1], 3);
    cairo_move_to(cr, 64, 84);
    cairo_line_to(cr, 74, 76);
    cairo_set_source_rgba(cr, theme.accent[2].r * 0.6, 0, 0, 1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void railsManhole(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom&) {
    const Color iron = TextureCanvas::mix(theme.top.dark, hex(0x303438), 0.5);
    cairo_new_path(cr);
    cairo_arc(cr, 64, 64, 52, 0, 2 * PI);
    paintPath(cr, 12, TextureCanvas::mix(iron, hex(0xffffff), 0.2), 116, iron, hex(0x141618), 4);
    // The grid lines run right across the quarter and this clip trims them to a disc of radius 42.
    // The restore below has to come before the ring is stroked, or the clip would cut away the
    // outer half of its width.
    cairo_save(cr);
    cairo_arc(cr, 64, 64, 42, 0, 2 * PI);
    cairo_clip(cr);
    for (int i = -6; i <= 6; ++i) {
        cairo_move_to(cr, 64 + i * 8, 0);
        cairo_line_to(cr, 64 + i * 8, 128);
        cairo_move_to(cr, 0, 64 + i * 8);
        cairo_line_to(cr, 128, 64 + i * 8);
    }
    // All grid lines are one path with one stroke, so the crossings are no denser than the rest
    // although the colour is partly transparent.
    cairo_set_source_rgba(cr, 0.85, 0.88, 0.9, 0.6);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_arc(cr, 64, 64, 42, 0, 2 * PI);
    cairo_set_source_rgba(cr, 0.08, 0.09, 0.1, 1);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// ice ------------------------------------------------------------------------------

void crystal(cairo_t* cr, double x, double y, double length, double width, double angle, const Color& c) {
    // A crystal grows from (x, y): straight up at angle 0, straight down at PI. The shoulders lie
    // one width below the tip, so length must be greater than width. The gradient is set inside
    // the turned space and therefore follows the crystal's direction.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_new_path(cr);
    cairo_move_to(cr, -width / 2, 0);
    cairo_line_to(cr, -width / 2, -length + width);
    cairo_line_to(cr, 0, -length);
    cairo_line_to(cr, width / 2, -length + width);
    cairo_line_to(cr, width / 2, 0);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(-width / 2, 0, width / 2, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.5, c.r, c.g, c.b, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r * 0.7, c.g * 0.7, c.b * 0.8, 0.95);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, c.r * 0.4, c.g * 0.45, c.b * 0.6, 1);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 0, -2);
    cairo_line_to(cr, 0, -length + 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void iceCrystals(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom& random) {
    for (int i = 0; i < 7; ++i) {
        // The seven crystals lean up to 0.96 radians either way, plus a little jitter. The outer
        // ones are shorter: the factor is 1 for the middle one and 1 - 3 * 0.12 = 0.64 at both
        // ends.
        double a = (i - 3) * 0.32 + random.range(-0.1, 0.1);
        crystal(cr, 64 + (i - 3) * 7, 122, random.range(50, 96) * (1.0 - std::fabs(i - 3) * 0.12),
                random.range(14, 20), a, TextureCanvas::mix(theme.side.base, theme.accent[0], random.next()));
    }
}

void iceSnowPile(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom& random) {
    for (double x : {40.0, 90.0}) {
        ellipsePath(cr, x, 106, 16, 12, random.range(-0.3, 0.3));
        paintPath(cr, 94, theme.decal.light, 118, theme.decal.dark,
                  TextureCanvas::shade(theme.accent[2], 0.8), 1.8);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, 8, 124);
    // Two mirrored curves meet at (64, 58). Their nearest control points are at y = 56, slightly
    // higher, which leaves a shallow dip in the crest.
    cairo_curve_to(cr, 14, 70, 40, 56, 64, 58);
    cairo_curve_to(cr, 88, 56, 114, 70, 120, 124);
    cairo_close_path(cr);
    paintPath(cr, 56, hex(0xffffff), 124, TextureCanvas::mix(theme.top.dark, hex(0xffffff), 0.4),
              TextureCanvas::shade(theme.top.dark, 0.75), 2);
    for (int i = 0; i < 12; ++i)
        fillCircle(cr, random.range(30, 98), random.range(66, 116), random.range(0.8, 1.8), theme.accent[0]);
}

void iceIcicles(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom& random) {
    cairo_new_path(cr);
    cairo_move_to(cr, 4, 2);
    cairo_line_to(cr, 124, 2);
    cairo_line_to(cr, 124, 14);
    // Walks back from right to left in steps of 10, with odd steps 6 lower than even ones, for a
    // jagged lower edge.
    for (int k = 12; k >= 0; --k)
        cairo_line_to(cr, 4 + k * 10, 14 + (k % 2) * 6);
    cairo_close_path(cr);
    paintPath(cr, 2, hex(0xffffff), 20, theme.top.dark, TextureCanvas::shade(theme.accent[2], 0.9), 1.5);
    for (int i = 0; i < 9; ++i) {
        double x = 12 + i * 13 + random.range(-3, 3);
        // The icicles 1, 4 and 7 are the long ones. They hang from y = 12, so even the longest
        // ends at 248, above the clip at 252.
        double length = (i % 3 == 1 ? random.range(150, 236) : random.range(50, 130));
        crystal(cr, x, 12, length, random.range(9, 14), PI,
                TextureCanvas::mix(theme.side.light, theme.accent[0], random.range(0.2, 0.6)));
    }
}

void iceSnowflake(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom&) {
    const Color line = TextureCanvas::mix(theme.accent[0], hex(0xffffff), 0.35);
    cairo_new_path(cr);
    cairo_arc(cr, 64, 64, 56, 0, 2 * PI);
    Color frost = theme.side.light;
    frost.a = 0.55;
    cairo_set_source_rgba(cr, frost.r, frost.g, frost.b, frost.a);
    cairo_fill(cr);
    // The whole flake is stroked twice: 7 wide in the dark accent, then 3.5 wide in the light
    // colour, leaving a dark edge of 1.75 on each side. The path is built again each time because
    // the stroke clears it.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 6; ++k) {
            double a = k * PI / 3;
            double cx = std::cos(a), sy = std::sin(a);
            cairo_move_to(cr, 64, 64);
            cairo_line_to(cr, 64 + cx * 50, 64 + sy * 50);
            // Each arm carries two pairs of side branches, turned 45 degrees from its own
            // direction.
            for (double d : {20.0, 34.0}) {
                for (int side = -1; side <= 1; side += 2) {
                    double b = a + side * PI / 4;
                    cairo_move_to(cr, 64 + cx * d, 64 + sy * d);
                    cairo_line_to(cr, 64 + cx * d + std::cos(b) * 13, 64 + sy * d + std::sin(b) * 13);
                }
            }
        }
        if (pass == 0)
            cairo_set_source_rgba(cr, theme.accent[2].r, theme.accent[2].g, theme.accent[2].b, 1);
        else
            cairo_set_source_rgba(cr, line.r, line.g, line.b, 1);
        cairo_set_line_width(cr, pass == 0 ? 7 : 3.5);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// night ----------------------------------------------------------------------------

void glowingMushroom(cairo_t* cr, double x, double height, double cap, const Color& light) {
    double top = 122 - height;
    // The halo is painted first so that stem and cap stay crisp in front of it. For the largest
    // mushroom (x = 84, cap = 28) its radius is 53.2, which passes the right edge of the quarter,
    // where the clip set in paint cuts it.
    glow(cr, x, top - cap * 0.3, cap * 1.9, light);
    cairo_new_path(cr);
    cairo_rectangle(cr, x - cap * 0.22, top, cap * 0.44, height);
    paintPath(cr, top, hex(0xe8e4ff), 122, hex(0x8a86b0), hex(0x1c1a34), 1.5);
    cairo_new_path(cr);
    cairo_move_to(cr, x - cap, top + 2);
    cairo_curve_to(cr, x - cap, top - cap * 1.2, x + cap, top - cap * 1.2, x + cap, top + 2);
    cairo_close_path(cr);
    paintPath(cr, top - cap, TextureCanvas::mix(light, hex(0xffffff), 0.55), top + 2, light, hex(0x1c1a34),
              1.5);
}

void nightMushrooms(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom&) {
    glowingMushroom(cr, 38, 40, 22, theme.accent[0]);
    glowingMushroom(cr, 84, 60, 28, theme.accent[1]);
    glowingMushroom(cr, 108, 24, 13, theme.accent[0]);
}

void nightFireflies(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom& random) {
    for (int i = 0; i < 30; ++i) {
        double x = random.range(14, 114);
        cairo_move_to(cr, x, 126);
        cairo_curve_to(cr, x, 110, x + random.range(-10, 10), 100, x + random.range(-12, 12),
                       126 - random.range(24, 56));
        Color c = TextureCanvas::mix(theme.top.dark, theme.top.light, random.next());
        cairo_set_source_rgba(cr, c.r, c.g, c.b, 1);
        cairo_set_line_width(cr, 3);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    // The lights come after the grass and so shine in front of it; each is a wide halo with a
    // small white core on top.
    for (int i = 0; i < 9; ++i) {
        double x = random.range(16, 112), y = random.range(14, 84);
        glow(cr, x, y, 10, theme.accent[2]);
        fillCircle(cr, x, y, 2.6, hex(0xffffff));
    }
}

void nightLamp(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom&) {
    const Color iron = hex(0x20243a), line = hex(0x0c0e1a);
    // Painted from back to front: the halo, the post, the foot over the post's lower end, the
    // lantern, and the roof over the lantern's upper edge. The coordinates belong to the tall
    // space, where y runs to 256.
    glow(cr, 64, 46, 58, theme.accent[2]);
    cairo_new_path(cr);
    cairo_rectangle(cr, 58, 70, 12, 176);
    paintPath(cr, 70, TextureCanvas::mix(iron, hex(0x8088b0), 0.35), 246, iron, line, 2);
    cairo_new_path(cr);
    cairo_rectangle(cr, 46, 238, 36, 14);
    paintPath(cr, 238, TextureCanvas::mix(iron, hex(0x8088b0), 0.3), 252, iron, line, 2);
    cairo_new_path(cr);
    cairo_move_to(cr, 44, 70);
    cairo_line_to(cr, 84, 70);
    cairo_line_to(cr, 78, 24);
    cairo_line_to(cr, 50, 24);
    cairo_close_path(cr);
    paintPath(cr, 24, hex(0xffffff), 70, theme.accent[2], line, 3);
    cairo_new_path(cr);
    cairo_move_to(cr, 40, 26);
    cairo_line_to(cr, 64, 6);
    cairo_line_to(cr, 88, 26);
    cairo_close_path(cr);
    paintPath(cr, 6, TextureCanvas::mix(iron, hex(0x8088b0), 0.4), 26, iron, line, 2);
}

void nightFairyRing(cairo_t* cr, const ThemePalette::Theme& theme, TileRandom& random) {
    for (int i = 0; i < 12; ++i) {
        // Twelve places 30 degrees apart, moved a little so that the ring looks grown. An even
        // number lets the two accents alternate all the way round.
        double a = i * 2 * PI / 12 + random.range(-0.1, 0.1);
        double x = 64 + std::cos(a) * 42, y = 64 + std::sin(a) * 42;
        glow(cr, x, y, 13, theme.accent[i % 2]);
        cairo_new_path(cr);
        cairo_arc(cr, x, y, 6, 0, 2 * PI);
        paintPath(cr, y - 6, TextureCanvas::mix(theme.accent[i % 2], hex(0xffffff), 0.6), y + 6,
                  theme.accent[i % 2], hex(0x1c1a34), 1.2);
    }
    for (int i = 0; i < 10; ++i)
        fillCircle(cr, 64 + random.range(-24, 24), 64 + random.range(-24, 24), random.range(1, 2),
                   theme.accent[2]);
}

using Draw = void (*)(cairo_t*, const ThemePalette::Theme&, TileRandom&);

// The position of a function decides its quarter and its space: the one in tall is squashed to
// half height and must draw 128 x 256, the others draw 128 x 128.
struct Set {
    const char* theme;
    Draw small, other, tall, flat;
};

// A theme needs a row here, with exactly the name it has in the palette, or paint throws.
const Set SETS[] = {
    {"meadow", meadowBush, meadowMushrooms, meadowVine, meadowClover},
    {"desert", desertBarrelCactus, desertTumbleweed, desertSaguaro, desertCracks},
    {"rails", railsVent, railsSign, railsPipe, railsManhole},
    {"ice", iceCrystals, iceSnowPile, iceIcicles, iceSnowflake},
    {"night", nightMushrooms, nightFireflies, nightLamp, nightFairyRing},
};

} // namespace

void DecorationPainter::paint(TextureCanvas& canvas, const ThemePalette::Theme& theme, unsigned int seed) {
    const Set* set = nullptr;
    for (const Set& s : SETS)
        if (theme.name == s.theme)
            set = &s;
    // Thrown before the first drawing call, so the canvas is untouched when the theme is unknown.
    if (!set)
        throw std::runtime_error("themes: no decorations for theme '" + theme.name + "'");
    cairo_t* cr = canvas.cr();
    struct Quarter {
        Draw draw;
        double x, y;
        bool tall;
    };
    const Quarter quarters[] = {{set->small, 0, 0, false},
                                {set->other, 0, Q, false},
                                {set->tall, Q, 0, true},
                                {set->flat, Q, Q, false}};
    int index = 0;
    for (const Quarter& q : quarters) {
        // Every quarter starts its own generator, with seed + 17, + 34, + 51 and + 68, so a change
        // in how many values one picture draws doesn't alter the other three.
        TileRandom random(seed + 17 * ++index);
        cairo_save(cr);
        // The clip is set before the origin moves and before the tall scale, so it is in canvas
        // units. For the tall picture its 2-unit margin becomes 4 units of y, leaving y 4 to 252
        // visible. Clipping also empties the path for the drawing function.
        cairo_rectangle(cr, q.x + 2, q.y + 2, Q - 4, Q - 4); // clamped edges stay clear
        cairo_clip(cr);
        cairo_translate(cr, q.x, q.y);
        if (q.tall)
            cairo_scale(cr, 1.0, 0.5);
        q.draw(cr, theme, random);
        // Brings back the clip, the matrix and the pen settings, such as round line caps, so that
        // none of them carries over into the next quarter.
        cairo_restore(cr);
    }
}
