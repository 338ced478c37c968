#pragma once

#include "ContentModule.h"

// The level textures of the five themes, "Themes/Theme1" to "Themes/Theme5": the block
// tops (ground2.png), the top front edges (ground.png), the block sides (dirt.png), the
// ground decals (rock.png, cut out below alpha 0.8) and the decorations
// (decorations.png, clamped, cut out below alpha 0.2).
class ThemesModule : public ContentModule {
public:
    ThemesModule();
    void make(ContentOutput& out) override;
};
