#pragma once

#include "slm/vec3.h"

namespace slm {

// A segment from origin to origin + direction, prepared for the slab test.
struct ray {
    vec3 origin;
    vec3 direction;
    vec3 invDirection;
    int sign[3]; // 1 where the direction component is negative, else 0

    ray() = default;
    ray(const vec3& origin, const vec3& direction);
};

} // namespace slm
