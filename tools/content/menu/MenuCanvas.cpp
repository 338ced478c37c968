/*
 * Wraps a cairo image surface for drawing shapes and text and turns the result into PNG bytes.
 * Shape methods such as roundedRect, star and bone only add to the current path; a following fill,
 * stroke or fillVertical paints that path and clears it. Colour, line width and font size stay set
 * on the shared context until changed. png reads the finished pixels and can be called without
 * altering the drawing.
 */
#include "MenuCanvas.h"

#include "common/PngWriter.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <stdexcept>

namespace {

const char* const FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const double PI = 3.14159265358979323846;

// The font face, loaded once for the tool's run.
cairo_font_face_t* boldFace() {
    static FT_Library library = nullptr;
    static cairo_font_face_t* face = nullptr;
    // The face is stored only after loading succeeded, so a failed attempt is not remembered. The
    // FreeType face and library are kept for good, because the cairo face goes on reading glyphs
    // from them.
    if (face)
        return face;
    FT_Face ftFace = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, FONT_FILE, 0, &ftFace) != 0)
        throw std::runtime_error(std::string("cannot load the font ") + FONT_FILE);
    face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    return face;
}

} // namespace

// Splits 0xRRGGBB into parts from 0 to 1: 0xFF8000 becomes 1, about 0.502 and 0.
MenuCanvas::Color MenuCanvas::rgb(unsigned int hex, double alpha) {
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

// Blends alpha along with the colour; t 0 gives a and t 1 gives b, and values outside that range
// are not clamped.
MenuCanvas::Color MenuCanvas::mix(const Color& a, const Color& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

MenuCanvas::MenuCanvas(int width, int height) : w(width), h(height) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    context = cairo_create(surface);
    // A context made on a failed surface carries the error of that surface, so this one test
    // covers both calls.
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot make a drawing surface");
    cairo_set_antialias(context, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    // Without hinting, glyph outlines and widths grow in proportion to the size, which the
    // shrinking in centredText depends on.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(context, options);
    // The context keeps its own copy of the options.
    cairo_font_options_destroy(options);
    cairo_set_font_face(context, boldFace());
    cairo_set_line_join(context, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
}

MenuCanvas::~MenuCanvas() {
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

void MenuCanvas::setColor(const Color& c) {
    cairo_set_source_rgba(context, c.r, c.g, c.b, c.a);
}

void MenuCanvas::roundedRect(double x, double y, double width, double height, double radius) {
    // The radius is limited to half the shorter side so that the corner arcs cannot cross: a 40 by
    // 10 box with radius 8 gets 5.
    const double r = std::min(radius, std::min(width, height) / 2);
    // Starting a sub-path leaves earlier shapes in the path and avoids a connecting line to the
    // first arc.
    cairo_new_sub_path(context);
    cairo_arc(context, x + width - r, y + r, r, -PI / 2, 0);
    cairo_arc(context, x + width - r, y + height - r, r, 0, PI / 2);
    cairo_arc(context, x + r, y + height - r, r, PI / 2, PI);
    cairo_arc(context, x + r, y + r, r, PI, 3 * PI / 2);
    cairo_close_path(context);
}

void MenuCanvas::fillVertical(double y0, const Color& top, double y1, const Color& bottom) {
    // Both ends have the same x, so the colour changes with y only. Parts of the path above y0 or
    // below y1 take the nearer end colour.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(gradient, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(gradient, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(context, gradient);
    cairo_fill_preserve(context);
    // The context holds its own reference to the gradient, so this one can be released.
    cairo_pattern_destroy(gradient);
    cairo_new_path(context);
}

void MenuCanvas::fill(const Color& c) {
    setColor(c);
    cairo_fill(context);
}

void MenuCanvas::stroke(const Color& c, double lineWidth) {
    setColor(c);
    cairo_set_line_width(context, lineWidth);
    cairo_stroke(context);
}

void MenuCanvas::star(double cx, double cy, double outer, double inner) {
    cairo_new_sub_path(context);
    for (int i = 0; i < 10; ++i) {
        // Ten points, 36 degrees apart, start straight up and alternate between the outer and
        // inner radius, which gives five tips.
        const double angle = -PI / 2 + i * PI / 5;
        const double radius = i % 2 == 0 ? outer : inner;
        const double x = cx + radius * std::cos(angle);
        const double y = cy + radius * std::sin(angle);
        if (i == 0)
            cairo_move_to(context, x, y);
        else
            cairo_line_to(context, x, y);
    }
    cairo_close_path(context);
}

void MenuCanvas::bone(double cx, double cy, double length, double thickness, double angle) {
    cairo_save(context);
    cairo_translate(context, cx, cy);
    cairo_rotate(context, angle);
    const double half = length / 2;
    // For length 40 and thickness 10 the knobs have radius 6.2 and sit at x 16.9 and -16.9, 3.72
    // above and below the axis. The shaft ends at their centres. The knobs reach 23.1 from the
    // middle, so the whole bone measures length plus knob, 46.2.
    const double knob = thickness * 0.62;
    const double t = thickness / 2;
    cairo_new_sub_path(context);
    cairo_rectangle(context, -half + knob * 0.5, -t, length - knob, thickness);
    for (int end = -1; end <= 1; end += 2) {
        const double x = end * (half - knob * 0.5);
        // Each knob is its own sub-path, so no line joins them. Shaft and knobs all run the same
        // way round, and the default winding rule fills their overlaps as one shape.
        cairo_new_sub_path(context);
        cairo_arc(context, x, -knob * 0.6, knob, 0, 2 * PI);
        cairo_new_sub_path(context);
        cairo_arc(context, x, knob * 0.6, knob, 0, 2 * PI);
    }
    // Only the transform is undone; the path stays, already turned and moved, for the caller to
    // paint.
    cairo_restore(context);
}

void MenuCanvas::centredText(const std::string& text, double cx, double cy, double size,
                             const Color& fillColor, const Color& outline, double outlineWidth,
                             double maxWidth) {
    cairo_set_font_size(context, size);
    cairo_text_extents_t extents;
    cairo_text_extents(context, text.c_str(), &extents);
    // Text of size 30 that measures 200 against a limit of 150 is set at 22.5. It is measured
    // again because the centring needs the bearings of the new size. A limit of 0 or less means
    // none.
    if (maxWidth > 0 && extents.width > maxWidth) {
        size *= maxWidth / extents.width;
        cairo_set_font_size(context, size);
        cairo_text_extents(context, text.c_str(), &extents);
    }
    // Centres the inked box and not the advance width: with width 80, bearing 2 and cx 100 the
    // text starts at 58 and its ink covers 60 to 140.
    const double x = cx - extents.width / 2 - extents.x_bearing;
    const double y = cy - extents.height / 2 - extents.y_bearing;
    cairo_new_path(context);
    cairo_move_to(context, x, y);
    cairo_text_path(context, text.c_str());
    if (outlineWidth > 0) {
        setColor(outline);
        // Twice the width is stroked because the fill drawn afterwards hides the inner half,
        // leaving outlineWidth visible outside the letters.
        cairo_set_line_width(context, outlineWidth * 2);
        cairo_stroke_preserve(context);
    }
    setColor(fillColor);
    cairo_fill(context);
}

std::vector<unsigned char> MenuCanvas::png(bool alpha) const {
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int channels = alpha ? 4 : 3;
    // The output rows are packed tightly, whereas the surface rows are stride bytes apart and may
    // be padded.
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Native-endian ARGB with premultiplied colour.
            const uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            const unsigned a = p >> 24;
            unsigned rgb[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
            unsigned char* out = &pixels[(static_cast<size_t>(y) * w + x) * channels];
            for (int c = 0; c < 3; ++c) {
                unsigned v = rgb[c];
                // PNG wants colour that is not multiplied by alpha, so the division undoes it with
                // rounding: a stored 64 at alpha 128 becomes 128. Alpha 0 is handled apart to
                // avoid dividing by zero. Without an alpha channel the multiplied value is kept,
                // which equals the picture laid over black.
                if (alpha)
                    v = a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a);
                out[c] = static_cast<unsigned char>(v);
            }
            if (alpha)
                out[3] = static_cast<unsigned char>(a);
        }
    }
    std::vector<unsigned char> bytes;
    if (!tools::encodePng(w, h, channels, pixels.data(), bytes))
        throw std::runtime_error("cannot encode a PNG image");
    return bytes;
}
