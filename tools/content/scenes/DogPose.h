#pragma once

#include "slm/vec3.h"
#include "slm/vec4.h"

namespace scenes {

// The dog's bones, parents before children.
enum DogBone {
    BONE_ROOT,
    BONE_PELVIS,
    BONE_CHEST,
    BONE_NECK,
    BONE_HEAD,
    BONE_EAR_L,
    BONE_EAR_R,
    BONE_TAIL_1,
    BONE_TAIL_2,
    BONE_TAIL_3,
    BONE_FRONT_L_UPPER,
    BONE_FRONT_L_LOWER,
    BONE_FRONT_L_PAW,
    BONE_FRONT_R_UPPER,
    BONE_FRONT_R_LOWER,
    BONE_FRONT_R_PAW,
    BONE_HIND_L_UPPER,
    BONE_HIND_L_LOWER,
    BONE_HIND_L_PAW,
    BONE_HIND_R_UPPER,
    BONE_HIND_R_LOWER,
    BONE_HIND_R_PAW,
    BONE_COUNT
};

// One pose of the dog: a turn of every bone (about x, then z, then y: pitch, roll and
// yaw in radians, y applied last) and a shift of the whole body, in model units.
// The dog faces +z; its left is +x; a positive pitch lowers the nose and swings a
// hanging leg backwards.
struct DogPose {
    slm::vec3 shift{0.0f, 0.0f, 0.0f};
    slm::vec3 turn[BONE_COUNT];

    DogPose();

    slm::vec3& operator[](int bone) { return turn[bone]; }
    const slm::vec3& operator[](int bone) const { return turn[bone]; }

    // The bone's turn as a quaternion (x, y, z, w).
    slm::vec4 rotation(int bone) const;

    // The same pose with left and right swapped.
    DogPose mirrored() const;

    static DogPose blend(const DogPose& a, const DogPose& b, float t);
};

} // namespace scenes
