#pragma once

#include "slm/mat4.h"
#include "slm/vec3.h"
#include "slm/vec4.h"

namespace slm {

// Quaternions are vec4 values (x, y, z, w), w the scalar part.

// Rotation matrix of q; q need not have unit length (the result divides by |q|^2).
mat4 quaternionToMatrix(const vec4& q);

// Spherical interpolation from q0 (t = 0) to q1 (t = 1). q1 is not negated for a negative
// dot product, so the longer arc may be taken; when the sine of the angle is below FLT_MIN
// the result is q0.
vec4 slerp(const vec4& q0, const vec4& q1, float t);

// Rotation angle (radians) into angle, unit axis as the result. For a rotation of 0 the
// axis is (x, y, z) unchanged.
vec3 quaternionToAxisAngle(const vec4& q, float& angle);

} // namespace slm
