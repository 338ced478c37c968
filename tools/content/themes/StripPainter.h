#pragma once

#include "TextureCanvas.h"
#include "ThemePalette.h"

// The edge texture of a theme (ground.png): a vertical strip over the top front edge
// of a block. Rows 0 to 0.4 are the top, 0.4 to 0.6 the rounded lip, 0.6 to 1 the
// face below it. Across, the strip holds two cells, so s = x / 2 of the block tables
// shows one cell: it repeats every half of its width. The top is the block top
// texture and the face the block side texture, drawn again at the same size, so the
// strip joins the blocks around it.
class StripPainter {
public:
    static void paint(TextureCanvas& strip, const TextureCanvas& top, const TextureCanvas& side,
                      const ThemePalette::Theme& theme, unsigned int seed);
};
