#pragma once

#include "core/TypeName.h"

// One touch point of a frame: positions in 0..1 of the screen. The press x, where the
// touch began, tells a touch from the others from frame to frame.
struct Mouse {
    float x = 0.0f;
    float y = 0.0f;
    float pressX = 0.0f;
    float pressY = 0.0f;
    float dx = 0.0f;
    float dy = 0.0f;
};

MOVRA_TYPE_NAME(Mouse, "struct Mouse")
