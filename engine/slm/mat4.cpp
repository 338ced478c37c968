/*
 * Element-wise arithmetic, products and comparison for the column-major matrix. Since vectors are
 * columns, (a * b) * v applies b first and a second.
 */
#include "slm/mat4.h"

namespace slm {

mat4::mat4(float d) {
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    m[0] = m[5] = m[10] = m[15] = d;
}

mat4& mat4::operator+=(const mat4& o) {
    for (int i = 0; i < 16; ++i)
        m[i] += o.m[i];
    return *this;
}

mat4 mat4::operator-(const mat4& o) const {
    mat4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = m[i] - o.m[i];
    return r;
}

mat4 mat4::operator*(float k) const {
    mat4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = m[i] * k;
    return r;
}

mat4 mat4::operator*(const mat4& b) const {
    mat4 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            // Row of this matrix times column c of b. Writing to r keeps both operands intact
            // while later elements still read them.
            r.m[c * 4 + row] = m[row] * b.m[c * 4] + m[4 + row] * b.m[c * 4 + 1] +
                               m[8 + row] * b.m[c * 4 + 2] + m[12 + row] * b.m[c * 4 + 3];
        }
    }
    return r;
}

// The product is finished in a temporary before it is assigned, so b may be this same matrix.
mat4& mat4::operator*=(const mat4& b) {
    *this = *this * b;
    return *this;
}

vec4 mat4::operator*(const vec4& v) const {
    return vec4(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

bool mat4::operator==(const mat4& o) const {
    // Float comparison: 0 equals -0, and a matrix holding a NaN differs even from itself.
    for (int i = 0; i < 16; ++i) {
        if (m[i] != o.m[i])
            return false;
    }
    return true;
}

} // namespace slm
