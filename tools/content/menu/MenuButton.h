#pragma once

#include "MenuCanvas.h"

// The raised button faces of the button atlases and the white symbols drawn on them.
class MenuButton {
public:
    // A face, 0xRRGGBB: the gradient's top and bottom and the dark rim.
    struct Face {
        unsigned int top, bottom, rim;
    };
    // The proportions of a round face, as parts of its radius: how far the face sits
    // above the centre and how large it is, where the gloss sits, its half sizes and
    // its alpha.
    struct Gloss {
        double faceLift, faceRadius, glossLift, glossWidth, glossHeight, glossAlpha;
    };
    // The round arrow's line widths (rim and white band) and the head's length and half width.
    struct Arrow {
        double rimWidth, bandWidth, headLength, headHalfWidth;
    };

    static MenuCanvas::Color white(double a = 1.0);
    // A raised round face: the rim, the face with its gradient and a gloss on top.
    static void roundFace(MenuCanvas& c, const Face& face, const Gloss& gloss, double cx, double cy,
                          double r);
    // Fills the current path white over a rim of the given colour.
    static void whiteSymbol(MenuCanvas& c, unsigned int rim, double rimWidth);
    // A white play triangle of half height s, its tip to the right.
    static void playTriangle(MenuCanvas& c, unsigned int rim, double cx, double cy, double s);
    // A white arrow running clockwise round a circle of radius r, from the top right to
    // the top left, where the head points on along the circle.
    static void roundArrow(MenuCanvas& c, unsigned int rim, const Arrow& arrow, double cx, double cy,
                           double r);
};
