#pragma once

#include "slm/ray.h"
#include "slm/vec3.h"

namespace slm {

// Both tests take the direction as a segment from the origin to origin + direction.

// Segment against triangle (either winding). A hit needs 0 <= t < 1; edges count.
// On a hit the segment parameter is written to t when t is given.
bool intersectRayTriangle(const vec3& origin, const vec3& direction, const vec3& v0, const vec3& v1,
                          const vec3& v2, float* t = nullptr);

// Segment against the axis-aligned box {min, max}: hit when the entry parameter is
// below 1 and the exit parameter above 0.
bool intersectRayBox(const ray& r, const vec3 box[2]);

} // namespace slm
