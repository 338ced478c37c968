#pragma once

#include <string>
#include <vector>

// The table of level descriptions the content tool writes into "Levels/levelN.xml".
//
//     # comment
//     theme  T  r g b x y z  r g b x y z    the two lights of theme T (1-5)
//     level  N  group theme  gold silver bronze  locked|unlocked  name...
//     hint   N  position end  line/line/...
//
// Levels are numbered 1, 2, 3, ... without gaps, at most 30; a level's theme
// must have its lights; hints belong to a listed level and keep their order.
// Times are milliseconds with gold < silver < bronze. Names and hint lines are
// at most 256 characters, hint texts have no empty line at the end.
class LevelCatalogue {
public:
    enum { MAX_LEVELS = 30, MAX_TEXT = 256, THEMES = 5 };

    struct Light {
        int r = 0, g = 0, b = 0;
        float x = 0, y = 0, z = 0;
    };

    struct Hint {
        std::string text; // lines joined by "/"
        int position = 0;
        int end = 0;
    };

    struct Level {
        std::string name;
        int group = 1;
        int theme = 1;
        int gold = 0, silver = 0, bronze = 0;
        bool unlocked = false;
        Light primary, secondary;
        std::vector<Hint> hints;
    };

    // Throws std::runtime_error with "name:line: message".
    static std::vector<Level> parse(const std::string& text, const std::string& name);
};
