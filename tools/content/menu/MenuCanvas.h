#pragma once

#include <cairo.h>

#include <string>
#include <vector>

// A cairo drawing surface for one menu image, with the shapes and the lettering the
// menu images share. Text is set in DejaVu Sans Bold through FreeType.
class MenuCanvas {
public:
    struct Color {
        double r, g, b, a;
    };
    // 0xRRGGBB with full alpha, or with the given alpha.
    static Color rgb(unsigned int hex, double alpha = 1.0);
    // Mixes two colours; t = 0 is a, 1 is b.
    static Color mix(const Color& a, const Color& b, double t);

    MenuCanvas(int width, int height);
    ~MenuCanvas();
    MenuCanvas(const MenuCanvas&) = delete;
    MenuCanvas& operator=(const MenuCanvas&) = delete;

    cairo_t* cr() const { return context; }
    int width() const { return w; }
    int height() const { return h; }

    void setColor(const Color& c);
    // A path of a rectangle with rounded corners.
    void roundedRect(double x, double y, double width, double height, double radius);
    // A vertical gradient over the current path, top colour to bottom colour.
    void fillVertical(double y0, const Color& top, double y1, const Color& bottom);
    void fill(const Color& c);
    void stroke(const Color& c, double lineWidth);
    // A five-pointed star path.
    void star(double cx, double cy, double outer, double inner);
    // A bone path lying along the x axis.
    void bone(double cx, double cy, double length, double thickness, double angle);
    // Text centred on (cx, cy) at the pixel size, filled, with an outline when
    // outlineWidth is above 0. The size shrinks until the text fits maxWidth.
    void centredText(const std::string& text, double cx, double cy, double size, const Color& fillColor,
                     const Color& outline, double outlineWidth, double maxWidth = 0.0);

    // The pixels as PNG bytes: RGBA, or RGB when alpha is false.
    std::vector<unsigned char> png(bool alpha) const;

private:
    int w;
    int h;
    cairo_surface_t* surface;
    cairo_t* context;
};
