/*
 * Wraps a cairo image surface for drawing and turns the finished drawing into plain bytes or an
 * engine image. Callers draw through the raw context or the small colour helpers, and image() goes
 * through pixels(), which changes cairo's packed, premultiplied words into separate colour bytes.
 * The alpha choice made at construction fixes the surface format, the bytes per pixel and the
 * image format together.
 */
#include "Canvas.h"

#include <cstdint>
#include <stdexcept>

namespace scenes {

Canvas::Canvas(int width, int height, bool alpha) : w(width), h(height), hasAlpha(alpha) {
    surface = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    context = cairo_create(surface);
    // A failed surface also puts its context into an error state, so this one check covers both
    // calls.
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cairo could not make a drawing surface");
    cairo_set_antialias(context, CAIRO_ANTIALIAS_GOOD);
}

Canvas::~Canvas() {
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

void Canvas::setColor(unsigned int rgb, double alpha) {
    cairo_set_source_rgba(context, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, alpha);
}

void Canvas::fill(unsigned int rgb) {
    // The save and restore keep the caller's colour and operator; SOURCE replaces what was drawn
    // instead of blending over it.
    cairo_save(context);
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    setColor(rgb);
    cairo_paint(context);
    cairo_restore(context);
}

std::vector<unsigned char> Canvas::pixels() const {
    // Cairo may still hold pending drawing, so the flush must come before the bytes are read.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int channels = hasAlpha ? 4 : 3;
    std::vector<unsigned char> out(static_cast<size_t>(w) * h * channels);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            unsigned a = hasAlpha ? (p >> 24) & 0xFF : 255;
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Undoes the premultiplication, rounding to nearest: red 64 at alpha 128 gives (16320
            // + 64) / 128 = 128. Alpha 0 is left out because it would divide by zero, and 255
            // needs no change.
            if (hasAlpha && a != 0 && a != 255) {
                r = (r * 255 + a / 2) / a;
                g = (g * 255 + a / 2) / a;
                b = (b * 255 + a / 2) / a;
            }
            unsigned char* o = &out[(static_cast<size_t>(y) * w + x) * channels];
            o[0] = static_cast<unsigned char>(r > 255 ? 255 : r);
            o[1] = static_cast<unsigned char>(g > 255 ? 255 : g);
            o[2] = static_cast<unsigned char>(b > 255 ? 255 : b);
            if (hasAlpha)
                o[3] = static_cast<unsigned char>(a);
        }
    }
    return out;
}

core::Ref<render::Image2D> Canvas::image() const {
    std::vector<unsigned char> data = pixels();
    return new ("scenes::Canvas::image", __LINE__)
        render::Image2D(hasAlpha ? render::Image2D::RGBA : render::Image2D::RGB, w, h, data.data());
}

} // namespace scenes
