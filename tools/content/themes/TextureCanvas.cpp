/*
 * Holds one texture as a cairo surface that can be drawn on with cairo and also read and written
 * pixel by pixel. Cairo stores colours multiplied by alpha while callers use straight ones, so set
 * multiplies and get divides, and sampling and PNG output go through get. Direct access flushes
 * cairo's drawing first and marks the surface dirty after a write, which lets both ways of
 * painting be mixed in any order.
 */
#include "TextureCanvas.h"

#include "common/PngWriter.h"

#include <cmath>
#include <stdexcept>

namespace {

unsigned int channel(double v) {
    // Written as a negated test so that NaN also ends up as 0 instead of reaching lround.
    if (!(v > 0.0))
        return 0;
    if (v >= 1.0)
        return 255;
    return static_cast<unsigned int>(std::lround(v * 255.0));
}

// The C++ remainder keeps the sign of v: -1 % 8 is -1, which becomes 7 here.
int wrap(int v, int n) {
    int r = v % n;
    return r < 0 ? r + n : r;
}

} // namespace

TextureCanvas::Color TextureCanvas::rgb(unsigned int hex, double alpha) {
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, alpha};
}

TextureCanvas::Color TextureCanvas::mix(const Color& a, const Color& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A factor above 1 can push channels past 1. They are left so here and clamped when the pixel is
// written.
TextureCanvas::Color TextureCanvas::shade(const Color& c, double k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

TextureCanvas::TextureCanvas(int width, int height)
    : w(width), h(height), surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      context(cairo_create(surface)) {
    // Cairo reports failure through the status of the object it returns, not by a null pointer.
    // The destructor does not run when a constructor throws, so both are released here.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_status(context) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(context);
        cairo_surface_destroy(surface);
        throw std::runtime_error("cairo could not make a texture surface");
    }
    cairo_set_antialias(context, CAIRO_ANTIALIAS_GOOD);
}

TextureCanvas::~TextureCanvas() {
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

unsigned int* TextureCanvas::row(int y) const {
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // The stride is in bytes and may exceed the row's pixels, so the offset is added before the
    // cast. Nothing checks y.
    return reinterpret_cast<unsigned int*>(data + y * cairo_image_surface_get_stride(surface));
}

TextureCanvas::Color TextureCanvas::get(int x, int y) const {
    unsigned int p = row(y)[x];
    double a = (p >> 24) / 255.0;
    // A clear pixel holds no colour to recover, and dividing by its alpha would be a division by
    // zero.
    if (a == 0.0)
        return {0, 0, 0, 0};
    return {((p >> 16) & 0xFF) / 255.0 / a, ((p >> 8) & 0xFF) / 255.0 / a, (p & 0xFF) / 255.0 / a, a};
}

void TextureCanvas::set(int x, int y, const Color& c) {
    double a = c.a < 0.0 ? 0.0 : (c.a > 1.0 ? 1.0 : c.a);
    unsigned int pa = channel(a);
    // Uses the alpha as rounded for storage, so a channel cannot come out above it, as cairo's
    // format requires. White at alpha 0.5 stores 128 in all four channels and reads back as 1.0.
    double k = pa / 255.0;
    auto premultiplied = [k](double v) {
        v = v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
        return channel(v * k);
    };
    row(y)[x] = (pa << 24) | (premultiplied(c.r) << 16) | (premultiplied(c.g) << 8) | premultiplied(c.b);
    cairo_surface_mark_dirty(surface);
}

void TextureCanvas::fill(const std::function<Color(double x, double y)>& paint) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            set(x, y, paint(x + 0.5, y + 0.5));
}

TextureCanvas::Color TextureCanvas::sample(double x, double y) const {
    // Pixel centres lie at halves, so after this shift sample(0.5, 0.5) gives exactly pixel (0,
    // 0).
    x -= 0.5;
    y -= 0.5;
    // Floor, not a plain cast, for positions left of the first centre: x = 0.2 becomes -0.3, so x0
    // is -1 and fx 0.7, blending 0.3 of the last column with 0.7 of the first.
    int x0 = static_cast<int>(std::floor(x));
    int y0 = static_cast<int>(std::floor(y));
    double fx = x - x0, fy = y - y0;
    Color c00 = get(wrap(x0, w), wrap(y0, h)), c10 = get(wrap(x0 + 1, w), wrap(y0, h));
    Color c01 = get(wrap(x0, w), wrap(y0 + 1, h)), c11 = get(wrap(x0 + 1, w), wrap(y0 + 1, h));
    return mix(mix(c00, c10, fx), mix(c01, c11, fx), fy);
}

void TextureCanvas::setColor(const Color& c) {
    cairo_set_source_rgba(context, c.r, c.g, c.b, c.a);
}

void TextureCanvas::wrapped(double x, double y, double radius,
                            const std::function<void(double x, double y)>& draw) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            double cx = x + dx * w, cy = y + dy * h;
            // Skips copies that miss the canvas. At width 64, x = 62 with radius 5 draws at 62 and
            // -2, but not at 126. A radius that is too small would drop a copy and leave a seam.
            if (cx + radius < 0 || cx - radius > w || cy + radius < 0 || cy - radius > h)
                continue;
            // Undoes colour, line and transform changes between copies. The path is not part of
            // the saved state, so draw has to use up its own.
            cairo_save(context);
            draw(cx, cy);
            cairo_restore(context);
        }
}

std::vector<unsigned char> TextureCanvas::png(bool alpha) const {
    const int channels = alpha ? 4 : 3;
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Straight colour, as PNG expects; with alpha false the alpha is simply dropped.
            Color c = get(x, y);
            unsigned char* p = &pixels[(static_cast<size_t>(y) * w + x) * channels];
            p[0] = static_cast<unsigned char>(channel(c.r));
            p[1] = static_cast<unsigned char>(channel(c.g));
            p[2] = static_cast<unsigned char>(channel(c.b));
            if (alpha)
                p[3] = static_cast<unsigned char>(channel(c.a));
        }
    std::vector<unsigned char> bytes;
    if (!tools::encodePng(w, h, channels, pixels.data(), bytes))
        throw std::runtime_error("a theme texture could not be encoded");
    return bytes;
}
