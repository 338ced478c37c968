#pragma once

#include "core/Object.h"
#include "core/TypeName.h"
#include "slm/mat4.h"

// A bone or golden bone of the level map.
class Bone : public core::Object {
public:
    Bone();
    ~Bone() override;

    slm::mat4 matrix;
    // Where the bone's shadow lies on the ground below it.
    slm::mat4 shadowMatrix;
    // The cell that collects the bone.
    short cellX;
    short cellY;
    short cellZ;
    // 0 bone, 1 golden bone.
    short golden;
    // Phase of the bone's sway, in radians.
    float spinPhase;
    // Not yet collected or passed.
    bool active;
};

MOVRA_TYPE_NAME(Bone, "class Bone")
