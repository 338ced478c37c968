#pragma once

#include "core/Object.h"
#include "core/TypeName.h"

// One character of the bitmap font: its code and its rectangle in the glyph sheet, in pixels.
class Character : public core::Object {
public:
    Character(unsigned char code, int x, int y, int width, int height);

    unsigned char code;
    int x;
    int y;
    int width;
    int height;
};

MOVRA_TYPE_NAME(Character, "class Character")
