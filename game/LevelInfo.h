#pragma once

#include "LevelGoldenBones.h"
#include "LevelTimes.h"
#include "RGBColor.h"
#include "Tutorial.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/TypeName.h"
#include "core/Vector.h"
#include "slm/vec3.h"

class TiXmlDocument;
class TiXmlElement;

// The level catalogue and the saved progress in one: for every level its name,
// group, theme, medal times and record, golden bones, unlocked flag, two lights
// and tutorial hints, read at start from "Levels/levelN.xml" and written back to
// the same files. Lists are indexed by the 0-based level index (level N is N - 1).
class LevelInfo : public core::Object {
public:
    // The hint tables hold this many levels, and so does the catalogue.
    enum { MAX_LEVELS = 30 };
    // Names and hint lines are cut to this many characters when read.
    enum { MAX_TEXT_LENGTH = 256 };

    LevelInfo();
    ~LevelInfo() override;

    // Reads the description of every level whose map exists, from level 1 up to
    // the first missing map (at most MAX_LEVELS levels); a missing description is
    // written with the defaults. Needs the game font (the hints are measured in it).
    void Load();

    // Writes the level's description file, then, unless reset, applies the unlock
    // rules. With reset, the level's record and golden bones are cleared and only
    // indexes 0, 1 and 19 stay unlocked. While saving is disabled nothing is written
    // and a reset changes nothing. A failed write is logged; the old file stays.
    void Save(int index, bool reset);

    // Opens the bonus levels 20 to 23 by the number of levels whose first golden
    // bone is collected: 5, 10, 15 and 23.
    void UnlockBonusLevels();

    bool saveDisabled;
    bool levelUnlockedNotice;
    bool groupUnlockedNotice;
    int firstMissingLevel;
    core::Vector<LevelTimes> times;
    core::Vector<LevelGoldenBones> goldenBones;
    core::Vector<char> themes;
    core::Vector<char> levelGroups;
    core::Vector<core::String> names;
    core::Vector<bool> unlocked;
    bool hasTutorial[MAX_LEVELS];
    core::Vector<core::Ref<Tutorial>> tutorials[MAX_LEVELS];
    core::Vector<RGBColor> primaryLightColors;
    core::Vector<RGBColor> secondaryLightColors;
    core::Vector<slm::vec3> primaryLightDirections;
    core::Vector<slm::vec3> secondaryLightDirections;

private:
    LevelInfo(const LevelInfo&) = delete;
    LevelInfo& operator=(const LevelInfo&) = delete;

    // Whether every per-level list holds an entry for the index.
    bool Has(int index) const;
    // Opens a level that exists and is locked, and saves it; false otherwise.
    bool Open(int index);
    void ApplyUnlockRules();

    void AppendDefaults();
    void AppendLevel(const TiXmlDocument& document, int index);
    void BuildDocument(int index, TiXmlDocument& document) const;
};

MOVRA_TYPE_NAME(LevelInfo, "class LevelInfo")
