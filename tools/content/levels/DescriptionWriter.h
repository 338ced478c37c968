#pragma once

#include "levels/LevelCatalogue.h"

#include <string>
#include <vector>

// Writes a level description file ("Levels/levelN.xml") in the layout the game
// saves it, and reads back the saved progress of an existing one.
class DescriptionWriter {
public:
    // What the game saves into a description file and the tool keeps.
    struct Progress {
        int record = 0;
        std::vector<bool> goldenBones;
        bool unlocked = false;
    };

    // The progress of a level that has never been played: no record, the map's
    // golden bones uncollected, the catalogue's unlocked flag.
    static Progress fresh(const LevelCatalogue::Level& level, int goldenBones);

    // Reads the progress of an existing file the way the game reads it: the
    // fourth child of times, every child of bones, the unlocked value. False when
    // the text does not parse.
    static bool readProgress(const std::string& text, Progress& progress);

    // The progress to write over an existing file: its own, with the golden-bone
    // list lengthened (never shortened) to the map's count.
    static Progress merge(const Progress& saved, int goldenBones);

    // The file's text: the catalogue's values with the given progress.
    static std::string print(const LevelCatalogue::Level& level, const Progress& progress);
};
