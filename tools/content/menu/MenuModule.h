#pragma once

#include "ContentModule.h"

class MenuPalette;

// The menu textures the game's shared assets load: the title screen's buttons, the
// level-group map with its background, the level selection's icons, the level tiles
// and the theme pictures.
class MenuModule : public ContentModule {
public:
    MenuModule();
    void make(ContentOutput& out) override;

private:
    static void mainMenuIcons(ContentOutput& out, const MenuPalette& palette);
    static void levelSelectIcons(ContentOutput& out, const MenuPalette& palette);
    static void levelIcons(ContentOutput& out, const MenuPalette& palette);
    static void map(ContentOutput& out, const MenuPalette& palette);
    static void mapBackground(ContentOutput& out, const MenuPalette& palette);
    static void background(ContentOutput& out, const MenuPalette& palette);
};
