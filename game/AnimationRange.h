#pragma once

#include "core/String.h"
#include "core/TypeName.h"

// A named clip of the model's timeline, in milliseconds.
struct AnimationRange {
    core::String name;
    int startMs = 0;
    int endMs = 0;
};

MOVRA_TYPE_NAME(AnimationRange, "struct AnimationRange")
