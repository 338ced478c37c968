#pragma once

#include "core/TypeName.h"

// A light colour, each channel 0 to 255.
class RGBColor {
public:
    RGBColor() : r(0), g(0), b(0) {}
    RGBColor(int r, int g, int b) : r(r), g(g), b(b) {}

    int r;
    int g;
    int b;
};

MOVRA_TYPE_NAME(RGBColor, "class RGBColor")
