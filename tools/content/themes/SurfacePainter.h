#pragma once

#include "TextureCanvas.h"
#include "ThemePalette.h"

// The repeating surfaces of a theme, one cell of the level to a texture: the block
// tops (ground2.png), the block sides (dirt.png) and the ground decals with their
// transparent gaps (rock.png). Each style draws in its layer's colours; every one
// tiles seamlessly on both axes.
class SurfacePainter {
public:
    // Styles grass, sand, plate, snow.
    static void top(TextureCanvas& canvas, const ThemePalette::Theme& theme, unsigned int seed);
    // Styles earth, strata, brick, ice, cobble.
    static void side(TextureCanvas& canvas, const ThemePalette::Theme& theme, unsigned int seed);
    // Styles stones, pebbles, rails, floes, slabs; alpha 1 on the decal, 0 in the gaps.
    static void decal(TextureCanvas& canvas, const ThemePalette::Theme& theme, unsigned int seed);
};
