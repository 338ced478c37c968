/*
 * Paints the five textures of each theme in memory and writes them as PNG files into one folder
 * per theme. The palette is parsed once, before the loop. The strip is painted from the finished
 * top and side canvases, so those two come first, and a theme's files are written only when its
 * five canvases are done.
 */
#include "ThemesModule.h"

#include "ContentOutput.h"
#include "DecorationPainter.h"
#include "StripPainter.h"
#include "SurfacePainter.h"
#include "TextureCanvas.h"
#include "ThemePalette.h"

#include <string>

namespace {

ThemesModule instance;

// One cell of a block to a texture; the edge strip holds two cells across.
const int SURFACE = 128;
const int STRIP = 256;
const int DECORATIONS = 256;

} // namespace

ThemesModule::ThemesModule() : ContentModule("themes") {}

void ThemesModule::make(ContentOutput& out) {
    const ThemePalette palette = ThemePalette::parse(out.readData("themes/palette.txt"));
    for (int t = 1; t <= ThemePalette::THEMES; ++t) {
        const ThemePalette::Theme& theme = palette.theme(t);
        const std::string folder = "Themes/Theme" + std::to_string(t) + "/";
        // Themes are 1000 apart and each canvas adds its own offset, so theme 2 paints its strip
        // with seed 2003 and no two canvases share a seed.
        const unsigned int seed = 1000u * static_cast<unsigned int>(t);

        TextureCanvas top(SURFACE, SURFACE);
        SurfacePainter::top(top, theme, seed + 1);
        TextureCanvas side(SURFACE, SURFACE);
        SurfacePainter::side(side, theme, seed + 2);
        TextureCanvas strip(STRIP, STRIP);
        StripPainter::paint(strip, top, side, theme, seed + 3);
        TextureCanvas decal(SURFACE, SURFACE);
        SurfacePainter::decal(decal, theme, seed + 4);
        TextureCanvas decorations(DECORATIONS, DECORATIONS);
        DecorationPainter::paint(decorations, theme, seed + 5);

        out.writeMedia(folder + "ground2.png", top.png(false));
        out.writeMedia(folder + "ground.png", strip.png(false));
        out.writeMedia(folder + "dirt.png", side.png(false));
        out.writeMedia(folder + "rock.png", decal.png(true));
        out.writeMedia(folder + "decorations.png", decorations.png(true));
    }
}
