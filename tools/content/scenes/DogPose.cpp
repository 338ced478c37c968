/*
 * Does the arithmetic on a dog pose: turning a bone's three angles into a quaternion, swapping
 * left and right, and mixing two poses. Poses stay as plain angles, and rotation joins its
 * axisAngle factors with multiply when a quaternion is wanted.
 */
#include "DogPose.h"

#include <cmath>

namespace scenes {

namespace {

// Hamilton product: the result applies b first, then a.
slm::vec4 multiply(const slm::vec4& a, const slm::vec4& b) {
    return slm::vec4(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

slm::vec4 axisAngle(float x, float y, float z, float angle) {
    float s = std::sin(angle * 0.5f);
    return slm::vec4(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

int mirrorBone(int bone) {
    switch (bone) {
    case BONE_EAR_L:
        return BONE_EAR_R;
    case BONE_EAR_R:
        return BONE_EAR_L;
    default:
        break;
    }
    // Leans on the enum order, with a right limb three places after its left one:
    // BONE_FRONT_L_LOWER (11) + 3 is BONE_FRONT_R_LOWER (14).
    if (bone >= BONE_FRONT_L_UPPER && bone <= BONE_FRONT_L_PAW)
        return bone + 3;
    if (bone >= BONE_FRONT_R_UPPER && bone <= BONE_FRONT_R_PAW)
        return bone - 3;
    if (bone >= BONE_HIND_L_UPPER && bone <= BONE_HIND_L_PAW)
        return bone + 3;
    if (bone >= BONE_HIND_R_UPPER && bone <= BONE_HIND_R_PAW)
        return bone - 3;
    return bone;
}

} // namespace

DogPose::DogPose() {
    for (slm::vec3& t : turn)
        t = slm::vec3(0.0f, 0.0f, 0.0f);
}

slm::vec4 DogPose::rotation(int bone) const {
    const slm::vec3& t = turn[bone];
    slm::vec4 q = multiply(axisAngle(0.0f, 1.0f, 0.0f, t.y),
                           multiply(axisAngle(0.0f, 0.0f, 1.0f, t.z), axisAngle(1.0f, 0.0f, 0.0f, t.x)));
    return q;
}

DogPose DogPose::mirrored() const {
    DogPose out;
    out.shift = slm::vec3(-shift.x, shift.y, shift.z);
    for (int b = 0; b < BONE_COUNT; ++b) {
        const slm::vec3& t = turn[b];
        // A mirror across x keeps pitch and reverses yaw and roll.
        out.turn[mirrorBone(b)] = slm::vec3(t.x, -t.y, -t.z);
    }
    return out;
}

DogPose DogPose::blend(const DogPose& a, const DogPose& b, float t) {
    DogPose out;
    out.shift = a.shift + (b.shift - a.shift) * t;
    // Angles mix one by one with no wrap at a full turn, and t is not clamped.
    for (int i = 0; i < BONE_COUNT; ++i)
        out.turn[i] = a.turn[i] + (b.turn[i] - a.turn[i]) * t;
    return out;
}

} // namespace scenes
