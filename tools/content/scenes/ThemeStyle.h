#pragma once

namespace scenes {

// The colours of one theme's scenes (0xRRGGBB), in step with the theme's menu
// pictures: 1 meadow, 2 desert, 3 rails, 4 ice, 5 night.
struct ThemeStyle {
    int theme;
    const char* name;
    unsigned int skyTop;
    unsigned int skyBottom;
    unsigned int ground;
    unsigned int groundDark;
    unsigned int accent;
    // The lights the world file carries; the game sets the two directional ones
    // from each level's description.
    unsigned int ambient;
    unsigned int sun;
    unsigned int fill;

    // Themes 1 to 5; any other number gives theme 1.
    static const ThemeStyle& get(int theme);
};

} // namespace scenes
