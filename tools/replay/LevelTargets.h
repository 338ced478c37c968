#pragma once

#include <string>

// The medal targets of a level from the time of its replay: gold a little under the
// found run, silver and bronze above it, each in whole tenths of a second.
class LevelTargets {
public:
    int gold = 0;
    int silver = 0;
    int bronze = 0;

    static LevelTargets fromTime(int milliseconds);

    // The catalogue text (see tools/content/levels/LevelCatalogue.h) with the times of
    // the level lines replaced; times[n - 1] of level n, 0 to leave a line as it is.
    // Throws std::runtime_error when a level line does not read.
    static std::string updateCatalogue(const std::string& text, const int* times, int count);
};
