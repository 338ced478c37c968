#pragma once

#include "MenuCanvas.h"

#include <map>
#include <string>

// The colours of the menu images, read from data/menu/palette.txt.
class MenuPalette {
public:
    struct Theme {
        MenuCanvas::Color skyTop, skyBottom, ground, groundDark, accent;
        std::string name;
    };
    struct Pair {
        MenuCanvas::Color light, dark;
    };

    // Throws std::runtime_error naming the line of a statement it cannot read.
    static MenuPalette parse(const std::string& text);

    // Themes 1 to 5.
    const Theme& theme(int t) const;
    const Pair& button(const std::string& name) const;
    const Pair& medal(const std::string& name) const;

    MenuCanvas::Color goldLight, goldMid, goldDark;

private:
    std::map<int, Theme> themes;
    std::map<std::string, Pair> buttons;
    std::map<std::string, Pair> medals;
};
