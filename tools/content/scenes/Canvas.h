#pragma once

#include "core/Ref.h"
#include "render/Image2D.h"

#include <cairo.h>

#include <vector>

namespace scenes {

// A cairo drawing surface that becomes an engine image: RGB, or RGBA when it keeps
// an alpha channel. The same drawing always gives the same pixels.
class Canvas {
public:
    Canvas(int width, int height, bool alpha);
    ~Canvas();

    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return context; }
    int width() const { return w; }
    int height() const { return h; }

    // Rows top first, 3 or 4 bytes a pixel, colours not premultiplied.
    std::vector<unsigned char> pixels() const;
    core::Ref<render::Image2D> image() const;

    // Small helpers for the drawings.
    void setColor(unsigned int rgb, double alpha = 1.0);
    void fill(unsigned int rgb);

private:
    cairo_surface_t* surface;
    cairo_t* context;
    int w;
    int h;
    bool hasAlpha;
};

} // namespace scenes
