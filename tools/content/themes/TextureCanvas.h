#pragma once

#include <cairo.h>

#include <functional>
#include <vector>

// A cairo image surface for one texture, with the pixel work the theme textures
// need: straight (not premultiplied) colours read and written by pixel, bilinear
// samples that wrap around the edges, shapes drawn wrapped so a repeating texture
// stays seamless, and the PNG bytes.
class TextureCanvas {
public:
    struct Color {
        double r, g, b, a;
    };
    // 0xRRGGBB, with the given alpha.
    static Color rgb(unsigned int hex, double alpha = 1.0);
    // a to b by t (0 to 1); alpha too.
    static Color mix(const Color& a, const Color& b, double t);
    // The colour times k, alpha kept.
    static Color shade(const Color& c, double k);

    TextureCanvas(int width, int height);
    ~TextureCanvas();
    TextureCanvas(const TextureCanvas&) = delete;
    TextureCanvas& operator=(const TextureCanvas&) = delete;

    cairo_t* cr() const { return context; }
    int width() const { return w; }
    int height() const { return h; }

    Color get(int x, int y) const;
    void set(int x, int y, const Color& c);
    // Every pixel from its centre (x + 0.5, y + 0.5).
    void fill(const std::function<Color(double x, double y)>& paint);
    // The bilinear sample at (x, y) in pixels, wrapping on both axes.
    Color sample(double x, double y) const;

    void setColor(const Color& c);
    // Draws a shape centred at (x, y) that reaches radius pixels from it, and again
    // shifted by the texture's size wherever it crosses an edge, so that what leaves
    // one edge comes in at the other.
    void wrapped(double x, double y, double radius, const std::function<void(double x, double y)>& draw);

    // The pixels as PNG bytes: RGBA, or RGB when alpha is false.
    std::vector<unsigned char> png(bool alpha) const;

private:
    unsigned int* row(int y) const;

    int w;
    int h;
    cairo_surface_t* surface;
    cairo_t* context;
};
