#pragma once

#include "slm/vec4.h"

namespace slm {

// 4x4 float matrix in column-major order: element (row r, column c) is m[c * 4 + r].
// Vectors are columns and are transformed as M * v. The default constructor leaves
// the elements unset.
struct mat4 {
    float m[16];

    mat4() = default;
    // d on the diagonal, 0 elsewhere: mat4(1) is the identity.
    explicit mat4(float d);

    float& operator[](int i) { return m[i]; }
    const float& operator[](int i) const { return m[i]; }
    float* data() { return m; }
    const float* data() const { return m; }

    mat4& operator+=(const mat4& o);
    mat4 operator-(const mat4& o) const;
    mat4 operator*(float k) const;
    mat4 operator*(const mat4& r) const;
    mat4& operator*=(const mat4& r);
    vec4 operator*(const vec4& v) const;

    // Exact comparison of all sixteen elements.
    bool operator==(const mat4& o) const;
    bool operator!=(const mat4& o) const { return !(*this == o); }
};

} // namespace slm
