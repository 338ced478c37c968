/*
 * Copies a level's flags by giving the target the source's length first and then overwriting flag
 * after flag; assignment skips an object assigned to itself.
 */
#include "LevelGoldenBones.h"

LevelGoldenBones::LevelGoldenBones(const LevelGoldenBones& other) {
    CopyFrom(other);
}

LevelGoldenBones& LevelGoldenBones::operator=(const LevelGoldenBones& other) {
    if (this != &other)
        CopyFrom(other);
    return *this;
}

LevelGoldenBones::~LevelGoldenBones() {
    collected.clear();
}

void LevelGoldenBones::CopyFrom(const LevelGoldenBones& other) {
    collected.resize(other.collected.size, false);
    for (int i = 0; i < other.collected.size; ++i)
        collected[i] = other.collected[i];
}
