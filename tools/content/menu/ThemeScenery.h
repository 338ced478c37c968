#pragma once

#include "MenuCanvas.h"
#include "MenuPalette.h"

// The landscape of each theme, drawn into a rectangle of a canvas: the pictures of the
// level selection and the world cards of the map. Scenes are laid out on a 480 x 320
// stage scaled to the rectangle's height and centred, so a narrow card shows the middle.
class ThemeScenery {
public:
    // Themes 1 to 5.
    static void draw(MenuCanvas& canvas, const MenuPalette& palette, int theme, double x, double y,
                     double width, double height);
    // The golden-bone picture: rays of gold around a large bone.
    static void drawGolden(MenuCanvas& canvas, const MenuPalette& palette, double x, double y, double width,
                           double height);

private:
    static void meadow(MenuCanvas& c, const MenuPalette::Theme& t);
    static void desert(MenuCanvas& c, const MenuPalette::Theme& t);
    static void rails(MenuCanvas& c, const MenuPalette::Theme& t);
    static void ice(MenuCanvas& c, const MenuPalette::Theme& t);
    static void night(MenuCanvas& c, const MenuPalette::Theme& t);
};
