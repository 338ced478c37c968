#pragma once

#include "core/TypeName.h"
#include "core/Vector.h"

// One collected flag per golden bone of a level, in map order. Only the first
// flag counts for the unlock rules and the screens' golden-bone tallies.
class LevelGoldenBones {
public:
    LevelGoldenBones() {}
    // Takes the other's size (new flags false), then its flags.
    LevelGoldenBones(const LevelGoldenBones& other);
    LevelGoldenBones& operator=(const LevelGoldenBones& other);
    ~LevelGoldenBones();

    core::Vector<bool> collected;

private:
    void CopyFrom(const LevelGoldenBones& other);
};

MOVRA_TYPE_NAME(LevelGoldenBones, "class LevelGoldenBones")
