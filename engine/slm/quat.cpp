/*
 * Turns quaternions into matrices or axis and angle, and blends two of them. Only the matrix
 * conversion corrects for length; the other two functions take their cosine straight from the
 * components and so expect unit input.
 */
#include "slm/quat.h"

#include "slm/scalar.h"

#include <cfloat>
#include <cmath>

namespace slm {

mat4 quaternionToMatrix(const vec4& q) {
    const float xx = q.x * q.x;
    const float yy = q.y * q.y;
    const float zz = q.z * q.z;
    const float ww = q.w * q.w;
    // Cancels the squared length: (0, 0, 0, 2) has ww = 4 and s = 0.25, so the diagonal becomes 1.
    const float s = 1.0f / (xx + yy + zz + ww);

    mat4 r(0.0f);
    r.m[0] = (xx - yy - zz + ww) * s;
    r.m[5] = (yy - xx - zz + ww) * s;
    r.m[10] = (zz - xx - yy + ww) * s;

    r.m[1] = 2.0f * (q.x * q.y + q.w * q.z) * s;
    r.m[4] = 2.0f * (q.x * q.y - q.w * q.z) * s;
    r.m[2] = 2.0f * (q.x * q.z - q.w * q.y) * s;
    r.m[8] = 2.0f * (q.x * q.z + q.w * q.y) * s;
    r.m[6] = 2.0f * (q.y * q.z + q.w * q.x) * s;
    r.m[9] = 2.0f * (q.y * q.z - q.w * q.x) * s;

    r.m[15] = 1.0f;
    return r;
}

vec4 slerp(const vec4& q0, const vec4& q1, float t) {
    float cosine = dot(q0, q1);
    // Rounding can push the dot product of unit quaternions just past 1, where acos returns NaN.
    if (cosine > 1.0f)
        cosine = 1.0f;
    else if (cosine < -1.0f)
        cosine = -1.0f;

    const float angle = detail::acos(cosine);
    const float s = detail::sin(angle);
    // Equal inputs give sine 0, which cannot be inverted below.
    if (s < FLT_MIN)
        return q0;

    const float invS = 1.0f / s;
    // The weights are 1 and 0 at t = 0; halfway along a 90 degree arc both are about 0.707.
    const float k0 = detail::sin((1.0f - t) * angle) * invS;
    const float k1 = detail::sin(t * angle) * invS;
    return vec4(k0 * q0.x + k1 * q1.x, k0 * q0.y + k1 * q1.y, k0 * q0.z + k1 * q1.z, k0 * q0.w + k1 * q1.w);
}

vec3 quaternionToAxisAngle(const vec4& q, float& angle) {
    // A normalised quaternion may carry |w| a rounding step above 1; clamp so that
    // neither acos nor the square root sees an argument outside its domain.
    float w = q.w;
    if (w > 1.0f)
        w = 1.0f;
    else if (w < -1.0f)
        w = -1.0f;

    // w is the cosine of half the angle, so w = 0 means a half turn.
    angle = 2.0f * detail::acos(w);
    const float r = std::sqrt(1.0f - w * w);
    const vec3 axis(q.x, q.y, q.z);
    if (r <= FLT_MIN)
        return axis;
    return axis * (1.0f / r);
}

} // namespace slm
