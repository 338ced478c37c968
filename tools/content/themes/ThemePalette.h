#pragma once

#include "TextureCanvas.h"

#include <string>

// The styles and colours of the five theme texture sets, read from themes/palette.txt.
class ThemePalette {
public:
    using Color = TextureCanvas::Color;

    // One texture's look: a style name and three colours.
    struct Layer {
        std::string style;
        Color base, dark, light;
    };
    struct Theme {
        std::string name;
        Layer top;
        Layer side;
        Layer decal;
        Color accent[3];
    };

    enum { THEMES = 5 };

    // Throws std::runtime_error naming the line of a fault, or a theme left out.
    static ThemePalette parse(const std::string& text);

    // Theme 1 to 5.
    const Theme& theme(int number) const { return themes[number - 1]; }

private:
    Theme themes[THEMES];
};
