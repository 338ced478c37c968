#pragma once

#include "TextureCanvas.h"
#include "ThemePalette.h"

// The decorations of a theme (decorations.png): four pictures with transparent
// surroundings, one to a quarter of the texture, drawn for the theme named in the
// palette (meadow, desert, rails, ice, night).
//   top left     a small standing thing: ground decal and wall inset
//   bottom left  another standing thing: ground decal and wall inset
//   top right    a tall thing, drawn half height: stretched over two cells of wall
//   bottom right a flat thing seen from above: ground decal only
class DecorationPainter {
public:
    static void paint(TextureCanvas& canvas, const ThemePalette::Theme& theme, unsigned int seed);
};
