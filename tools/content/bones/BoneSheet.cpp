/*
 * Paints a fixed set of sprites onto one cairo surface and returns it as PNG bytes. draw calls the
 * helpers with coordinates that must match the crops listed in the header, then rgba turns cairo's
 * premultiplied pixels into straight alpha for the encoder. The helpers share one context, so
 * colour, line style and fill rule carry over from one call to the next; those that move, scale or
 * clip save and restore it. The tufts draw their variation from fixed seeds, so it repeats on
 * every run.
 */
#include "BoneSheet.h"

#include "common/PngWriter.h"

#include <cairo.h>

#include <cmath>
#include <stdexcept>

namespace {

const double PI = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};

Colour hex(unsigned int rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

void set(cairo_t* cr, const Colour& c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// A bone along the x axis centred on (cx, cy): a shaft with two round knobs at each end.
void bonePath(cairo_t* cr, double cx, double cy, double length, double thickness) {
    // half reaches from the centre to the knobs' centres. For length 56 and thickness 16 it is
    // 19.2 and a knob's radius 9.92, so the bone reaches 29.1 to each side, slightly past length /
    // 2, and still fits its 64-pixel cell with the outline.
    const double half = length / 2 - thickness * 0.55;
    const double knob = thickness * 0.62;
    cairo_new_path(cr);
    cairo_rectangle(cr, cx - half, cy - thickness / 2, 2 * half, thickness);
    for (double side : {-1.0, 1.0})
        for (double up : {-1.0, 1.0}) {
            // Without a new sub-path cairo_arc would draw a line from the previous shape to the
            // arc's start.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx + side * half, cy + up * thickness * 0.48, knob, 0, 2 * PI);
        }
}

// A bone filled with a vertical gradient from light to base, outlined in dark, with a
// highlight along the top of its shaft.
void bone(cairo_t* cr, double cx, double cy, double length, double thickness, const Colour& light,
          const Colour& base, const Colour& dark) {
    // Shaft and knobs overlap and turn the same way; the winding rule fills the overlaps, where
    // even-odd would leave holes.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    bonePath(cr, cx, cy, length, thickness);
    cairo_set_line_width(cr, 3.0);
    set(cr, dark);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The stroke comes before the fill, which covers its inner half and the lines where the parts
    // cross. That leaves an outline of 1.5 pixels around the whole; the path is preserved for the
    // fill.
    cairo_stroke_preserve(cr);
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, cy - thickness, 0, cy + thickness);
    cairo_pattern_add_color_stop_rgb(fill, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(fill, 1, base.r, base.g, base.b);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    // The highlight.
    cairo_new_path(cr);
    cairo_move_to(cr, cx - length * 0.28, cy - thickness * 0.18);
    cairo_line_to(cr, cx + length * 0.22, cy - thickness * 0.18);
    cairo_set_line_width(cr, thickness * 0.16);
    // The round cap stays set on the context, and the veins in leaves are drawn with it.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_stroke(cr);
}

// A soft dark ellipse that fades out towards its rim.
void shadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    // Set after the scaling, the unit-circle gradient is stretched together with the disc into an
    // ellipse. It is transparent at radius 1, so no rim shows.
    cairo_pattern_t* fade = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, alpha);
    cairo_pattern_add_color_stop_rgba(fade, 0.6, 0, 0, 0, alpha * 0.8);
    cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 0);
    cairo_set_source(cr, fade);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(fade);
    cairo_restore(cr);
}

// A four-pointed star with a glow behind it.
void sparkle(cairo_t* cr, double cx, double cy, double r) {
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1, 1, 0.85, 0.9);
    cairo_pattern_add_color_stop_rgba(glow, 0.45, 1, 0.9, 0.4, 0.35);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.85, 0.3, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, cx, cy, r, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) {
        const double a = i * PI / 4 - PI / 2;
        // Even points are the tips, starting at the top since y grows downwards, and odd ones the
        // notches: 14.25 and 2.4 pixels out for r = 15.
        const double d = i % 2 == 0 ? r * 0.95 : r * 0.16;
        if (i == 0)
            cairo_move_to(cr, cx + d * std::cos(a), cy + d * std::sin(a));
        else
            cairo_line_to(cr, cx + d * std::cos(a), cy + d * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_fill(cr);
}

// A puff of three overlapping soft circles.
void smoke(cairo_t* cr, double cx, double cy, double r) {
    // Each row holds an x offset, a y offset and a radius, as parts of r. Offset plus radius stays
    // below 1 along both axes, so the puff fits a square of half-width r.
    const double puffs[3][3] = {{-0.3, 0.15, 0.62}, {0.3, 0.18, 0.58}, {0.0, -0.2, 0.7}};
    for (const auto& p : puffs) {
        const double x = cx + p[0] * r, y = cy + p[1] * r, radius = p[2] * r;
        cairo_pattern_t* soft = cairo_pattern_create_radial(x, y - radius * 0.3, 0, x, y, radius);
        cairo_pattern_add_color_stop_rgba(soft, 0, 1, 1, 1, 0.95);
        cairo_pattern_add_color_stop_rgba(soft, 0.7, 0.86, 0.84, 0.8, 0.75);
        cairo_pattern_add_color_stop_rgba(soft, 1, 0.8, 0.78, 0.74, 0);
        cairo_set_source(cr, soft);
        cairo_arc(cr, x, y, radius, 0, 2 * PI);
        cairo_fill(cr);
        cairo_pattern_destroy(soft);
    }
}

// Blades growing from the bottom edge of the cell (x, y, w, h), leaning by turns.
void tuft(cairo_t* cr, double x, double y, double w, double h, const Colour& dark, const Colour& light,
          unsigned int seed) {
    unsigned int state = seed;
    auto next = [&state]() {
        // The same seed gives the same tuft. The upper bits are used because the low ones repeat
        // quickly.
        state = state * 1103515245u + 12345u;
        return ((state >> 16) & 0x7FFF) / 32767.0;
    };
    const int blades = 11;
    for (int i = 0; i < blades; ++i) {
        // The bases are spread evenly between about 0.17 and 0.83 of w, which leaves room for a
        // lean of at most 0.14 w to either side.
        const double base = x + w * (0.14 + 0.72 * (i + 0.5) / blades);
        const double height = h * (0.55 + 0.4 * next());
        const double lean = (next() - 0.5) * w * 0.28;
        const double width = w * 0.055;
        cairo_new_path(cr);
        cairo_move_to(cr, base - width, y + h);
        // One curve climbs the left side to the tip, the next comes down the right side, and
        // closing the path runs along the ground.
        cairo_curve_to(cr, base - width * 0.5, y + h - height * 0.5, base + lean * 0.6, y + h - height * 0.8,
                       base + lean, y + h - height);
        cairo_curve_to(cr, base + lean * 0.6 + width * 0.4, y + h - height * 0.8, base + width * 0.5,
                       y + h - height * 0.5, base + width, y + h);
        cairo_close_path(cr);
        // The gradient ends at this blade's own tip, so short blades reach the light colour too.
        cairo_pattern_t* g = cairo_pattern_create_linear(0, y + h, 0, y + h - height);
        cairo_pattern_add_color_stop_rgb(g, 0, dark.r, dark.g, dark.b);
        cairo_pattern_add_color_stop_rgb(g, 1, light.r, light.g, light.b);
        cairo_set_source(cr, g);
        cairo_fill(cr);
        cairo_pattern_destroy(g);
    }
}

void flower(cairo_t* cr, double cx, double cy, double r, const Colour& petals, const Colour& heart) {
    set(cr, petals);
    // Petals of radius 0.5 r centred 0.6 r out leave a small hole in the middle; the heart,
    // painted last, covers it.
    for (int i = 0; i < 5; ++i) {
        const double a = i * 2 * PI / 5;
        cairo_new_path(cr);
        cairo_arc(cr, cx + r * 0.6 * std::cos(a), cy + r * 0.6 * std::sin(a), r * 0.5, 0, 2 * PI);
        cairo_fill(cr);
    }
    set(cr, heart);
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r * 0.38, 0, 2 * PI);
    cairo_fill(cr);
}

void flowerTuft(cairo_t* cr, double x, double y, double w, double h, const Colour& petals,
                unsigned int seed) {
    // The blades take the lower four fifths but keep the same ground line, y + h, and the flowers
    // are painted over them near the top.
    tuft(cr, x, y + h * 0.2, w, h * 0.8, hex(0x2f7a22), hex(0x8fd44e), seed);
    const Colour heart = hex(0xffd84a);
    flower(cr, x + w * 0.3, y + h * 0.32, h * 0.2, petals, heart);
    flower(cr, x + w * 0.68, y + h * 0.42, h * 0.17, petals, heart);
}

// A small round cactus with two arms, standing on the bottom edge; its outline is cut
// at the cell's edge.
void cactus(cairo_t* cr, double x, double y, double w, double h) {
    // The trunk ends 2 pixels below the cell, so the clip removes its bottom outline and no line
    // shows along the ground.
    const double foot = y + h + 2.0;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    // cairo_clip can only narrow the region, so the restore at the end is what frees later sprites
    // from it.
    cairo_clip(cr);
    const Colour body = hex(0x5e9e3c), edge = hex(0x2e5a1c);
    auto capsule = [cr](double cx, double top, double bottom, double radius) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, top + radius, radius, PI, 2 * PI);
        cairo_line_to(cr, cx + radius, bottom);
        cairo_line_to(cr, cx - radius, bottom);
        cairo_close_path(cr);
    };
    cairo_new_path(cr);
    capsule(x + w * 0.5, y + h * 0.2, foot, w * 0.12);
    capsule(x + w * 0.3, y + h * 0.38, y + h * 0.72, w * 0.07);
    capsule(x + w * 0.7, y + h * 0.28, y + h * 0.62, w * 0.07);
    // The two bars join the arms to the trunk; stroking everything before filling hides the seams
    // between the parts.
    cairo_rectangle(cr, x + w * 0.3, y + h * 0.62, w * 0.4, h * 0.1);
    cairo_rectangle(cr, x + w * 0.5, y + h * 0.54, w * 0.2, h * 0.08);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    set(cr, edge);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke_preserve(cr);
    set(cr, body);
    cairo_fill(cr);
    set(cr, hex(0xff7aa8));
    cairo_new_path(cr);
    cairo_arc(cr, x + w * 0.5, y + h * 0.24, w * 0.05, 0, 2 * PI);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A scatter of bright paper flakes: the finish's confetti, and litter on the ground.
void confetti(cairo_t* cr, double cx, double cy) {
    struct Flake {
        double dx, dy, angle;
        unsigned colour;
    };
    const Flake flakes[] = {
        {-7, -7, 0.5, 0xff4d6d}, {6, -8, -0.9, 0xffd23f}, {-8, 5, 1.3, 0x3ec1ff},
        {7, 6, 0.2, 0x6bd95b},   {0, 0, -0.4, 0xb36bff},  {-1, 9, 2.0, 0xff9a3c},
    };
    for (const Flake& f : flakes) {
        cairo_save(cr);
        cairo_translate(cr, cx + f.dx, cy + f.dy);
        cairo_rotate(cr, f.angle);
        cairo_rectangle(cr, -4.5, -2.5, 9, 5);
        set(cr, hex(f.colour));
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

// A dark stain with a faint rainbow sheen, seen from above.
void oilStain(cairo_t* cr, double cx, double cy, double r) {
    cairo_new_path(cr);
    const int lobes = 9;
    // 37 points go round once, the last falling on the first. Both waves fit whole times into the
    // circle, so the outline meets itself, and d stays between 0.57 r and 0.99 r.
    for (int i = 0; i <= lobes * 4; ++i) {
        const double a = i * 2 * PI / (lobes * 4);
        const double d = r * (0.78 + 0.14 * std::sin(a * 3) + 0.07 * std::cos(a * 5));
        if (i == 0)
            cairo_move_to(cr, cx + d * std::cos(a), cy + d * std::sin(a));
        else
            cairo_line_to(cr, cx + d * std::cos(a), cy + d * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.08, 0.08, 0.1, 0.78);
    cairo_fill(cr);
    cairo_pattern_t* sheen = cairo_pattern_create_radial(cx - r * 0.2, cy - r * 0.2, 0, cx, cy, r * 0.6);
    cairo_pattern_add_color_stop_rgba(sheen, 0, 0.5, 0.3, 0.8, 0.45);
    cairo_pattern_add_color_stop_rgba(sheen, 0.5, 0.2, 0.6, 0.5, 0.3);
    cairo_pattern_add_color_stop_rgba(sheen, 1, 0.2, 0.2, 0.3, 0);
    cairo_set_source(cr, sheen);
    cairo_arc(cr, cx, cy, r * 0.6, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(sheen);
}

// Three fallen leaves, seen from above.
void leaves(cairo_t* cr, double cx, double cy, double r) {
    // Each row holds the offset in parts of r, the angle in radians and the red value out of 255;
    // green and blue are the same for all three.
    const double placed[3][4] = {{-0.35, -0.2, 0.5, 0xd8}, {0.3, -0.1, 2.2, 0xc0}, {0.0, 0.35, 4.0, 0xe8}};
    for (const auto& p : placed) {
        cairo_save(cr);
        cairo_translate(cr, cx + p[0] * r, cy + p[1] * r);
        cairo_rotate(cr, p[2]);
        cairo_new_path(cr);
        cairo_move_to(cr, -r * 0.45, 0);
        cairo_curve_to(cr, -r * 0.2, -r * 0.28, r * 0.2, -r * 0.28, r * 0.45, 0);
        cairo_curve_to(cr, r * 0.2, r * 0.28, -r * 0.2, r * 0.28, -r * 0.45, 0);
        cairo_close_path(cr);
        cairo_set_source_rgba(cr, p[3] / 255.0, 0.45, 0.12, 1);
        cairo_fill(cr);
        cairo_move_to(cr, -r * 0.4, 0);
        cairo_line_to(cr, r * 0.4, 0);
        cairo_set_source_rgba(cr, 0.45, 0.22, 0.06, 1);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// The surface's pixels as straight-alpha RGBA.
std::vector<unsigned char> rgba(cairo_surface_t* surface) {
    // Pending drawing must reach the pixels before they are read directly.
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    std::vector<unsigned char> out(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned int p;
            // Rows are stride bytes apart, which may exceed w * 4, while out is packed tightly.
            const unsigned char* src = data + y * stride + x * 4;
            p = static_cast<unsigned int>(src[0]) | static_cast<unsigned int>(src[1]) << 8 |
                static_cast<unsigned int>(src[2]) << 16 | static_cast<unsigned int>(src[3]) << 24;
            const unsigned int a = p >> 24;
            unsigned char* dst = &out[static_cast<size_t>((y * w + x) * 4)];
            for (int c = 0; c < 3; ++c) {
                const unsigned int premultiplied = (p >> (16 - 8 * c)) & 0xFF;
                // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 gives 16384 / 128 =
                // 128. With alpha 0 there is no colour to recover, so it becomes 0.
                dst[c] = static_cast<unsigned char>(a ? (premultiplied * 255 + a / 2) / a : 0);
            }
            dst[3] = static_cast<unsigned char>(a);
        }
    return out;
}

} // namespace

std::vector<unsigned char> BoneSheet::draw() {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SIZE, SIZE);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);

    bone(cr, 32, 32, 56, 16, hex(0xfffdf4), hex(0xe6dcc4), hex(0x6e5e48));
    bone(cr, 48, 160, 84, 24, hex(0xfff6b0), hex(0xe8a81c), hex(0x7a4a08));
    sparkle(cr, 20, 148, 9);
    sparkle(cr, 80, 174, 6);
    shadow(cr, 32, 80, 28, 12, 0.55);
    shadow(cr, 96, 96, 30, 30, 0.55);
    sparkle(cr, 16, 112, 15);
    smoke(cr, 48, 112, 14);

    // The tufts and the cactus take a cell's corner and size, not a centre as above; the differing
    // seeds keep the tufts from looking alike.
    tuft(cr, 128, 32, 64, 32, hex(0x2f7a22), hex(0x9edc5a), 11);
    tuft(cr, 192, 32, 64, 32, hex(0x3a8428), hex(0xb4e86c), 23);
    flowerTuft(cr, 128, 64, 64, 32, hex(0xff6f91), 37);
    flowerTuft(cr, 192, 64, 64, 32, hex(0xffffff), 41);
    tuft(cr, 128, 96, 64, 32, hex(0x8c7a3a), hex(0xd8c47a), 53);
    cactus(cr, 192, 96, 64, 32);

    confetti(cr, 144, 15);
    oilStain(cr, 160, 160, 28);
    leaves(cr, 224, 160, 28);

    cairo_destroy(cr);
    // When a surface cannot be made, cairo hands back an inert error object, not null, so the
    // check can wait until the drawing is done. It must come before rgba reads the pixel data.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        throw std::runtime_error("the bone sheet could not be drawn");
    }
    std::vector<unsigned char> pixels = rgba(surface);
    // The pixels are copied by now, so the surface is released before a failed encoding can throw.
    cairo_surface_destroy(surface);
    std::vector<unsigned char> png;
    if (!tools::encodePng(SIZE, SIZE, 4, pixels.data(), png))
        throw std::runtime_error("the bone sheet could not be encoded");
    return png;
}
