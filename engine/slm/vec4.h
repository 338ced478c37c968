#pragma once

#include "slm/vec3.h"

#include <cmath>

namespace slm {

// Four-component float vector; also holds quaternions as (x, y, z, w) with w the scalar part.
// The default constructor leaves the components unset.
struct vec4 {
    float x, y, z, w;

    vec4() = default;
    vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    vec4(const vec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    vec3 xyz() const { return vec3(x, y, z); }
};

inline vec4 operator+(const vec4& a, const vec4& b) {
    return vec4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline vec4 operator-(const vec4& a, const vec4& b) {
    return vec4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline vec4 operator-(const vec4& a) {
    return vec4(-a.x, -a.y, -a.z, -a.w);
}
inline vec4 operator*(const vec4& a, float k) {
    return vec4(a.x * k, a.y * k, a.z * k, a.w * k);
}
inline vec4 operator*(float k, const vec4& a) {
    return vec4(a.x * k, a.y * k, a.z * k, a.w * k);
}
inline bool operator==(const vec4& a, const vec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool operator!=(const vec4& a, const vec4& b) {
    return !(a == b);
}

inline float dot(const vec4& a, const vec4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// q scaled by the reciprocal of its length; a zero vector gives NaNs.
inline vec4 normalize(const vec4& q) {
    return q * (1.0f / std::sqrt(dot(q, q)));
}

} // namespace slm
