#pragma once

#include "MenuCanvas.h"
#include "MenuPalette.h"

#include <string>

// The buttons and badges of the menu atlases, each drawn into one cell of an atlas and
// kept two pixels inside it, so that filtering never reaches a neighbour.
class MenuIcons {
public:
    // A rounded button with a label, filling the cell.
    static void pill(MenuCanvas& c, const MenuPalette::Pair& colors, double x, double y, double w, double h,
                     const std::string& label);
    // A round button with a left arrow.
    static void back(MenuCanvas& c, const MenuPalette::Pair& colors, double x, double y, double size);
    // A round button with a star.
    static void credits(MenuCanvas& c, const MenuPalette::Pair& colors, double x, double y, double size);
    // A padlock, on a rounded tile when tile is set.
    static void lock(MenuCanvas& c, const MenuPalette::Pair& colors, double x, double y, double size,
                     bool tile);
    // A medal with its ribbon.
    static void medal(MenuCanvas& c, const MenuPalette::Pair& colors, double x, double y, double size);
    // A level tile with its number.
    static void levelTile(MenuCanvas& c, const MenuCanvas::Color& top, const MenuCanvas::Color& bottom,
                          const MenuCanvas::Color& edge, double x, double y, double size, int number);
};
