#pragma once

#include "core/String.h"
#include "core/TypeName.h"

// A clip waiting to play, and how many passes it plays before the next one.
struct AnimationQueue {
    core::String name;
    int count = 0;
};

MOVRA_TYPE_NAME(AnimationQueue, "struct AnimationQueue")
