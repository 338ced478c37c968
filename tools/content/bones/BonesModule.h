#pragma once

#include "ContentModule.h"

// "Misc/bones.png": the level's sprite sheet of bones, golden bones, shadows,
// sparkles, smoke and the grass tufts of the themes.
class BonesModule : public ContentModule {
public:
    BonesModule();
    void make(ContentOutput& out) override;
};
