/*
 * Inline float vector arithmetic that the rays, matrix builders and intersection tests are written
 * in. Compound operators change the vector in place and return it, while the free functions build
 * new values. Zero divisors and NaNs are not caught but pass into the result.
 */
#pragma once

#include <cmath>

namespace slm {

// Three-component float vector. The default constructor leaves the components unset.
struct vec3 {
    float x, y, z;

    vec3() = default;
    vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    // Indices run from 0 to 2; anything other than 0 or 1 selects z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    vec3& operator+=(const vec3& o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    vec3& operator-=(const vec3& o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    // k is a copy, so v *= v.x scales all three components by the old x.
    vec3& operator*=(float k) {
        x *= k;
        y *= k;
        z *= k;
        return *this;
    }
};

inline vec3 operator+(const vec3& a, const vec3& b) {
    return vec3(a.x + b.x, a.y + b.y, a.z + b.z);
}
inline vec3 operator-(const vec3& a, const vec3& b) {
    return vec3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline vec3 operator-(const vec3& a) {
    return vec3(-a.x, -a.y, -a.z);
}
inline vec3 operator*(const vec3& a, float k) {
    return vec3(a.x * k, a.y * k, a.z * k);
}
inline vec3 operator*(float k, const vec3& a) {
    return vec3(a.x * k, a.y * k, a.z * k);
}
// Divides each component directly, which rounds once, where multiplying by a reciprocal would
// round twice.
inline vec3 operator/(const vec3& a, float k) {
    return vec3(a.x / k, a.y / k, a.z / k);
}
// Exact, without tolerance; a NaN component makes a vector unequal to itself.
inline bool operator==(const vec3& a, const vec3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool operator!=(const vec3& a, const vec3& b) {
    return !(a == b);
}

inline float dot(const vec3& a, const vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Right-handed: x cross y is z, and swapping the operands negates the result. Parallel inputs give
// the zero vector, which normalize cannot handle.
inline vec3 cross(const vec3& a, const vec3& b) {
    return vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float length(const vec3& v) {
    return std::sqrt(dot(v, v));
}

// v scaled by the reciprocal of its length; a zero vector gives NaNs.
inline vec3 normalize(const vec3& v) {
    return v * (1.0f / std::sqrt(dot(v, v)));
}

} // namespace slm
