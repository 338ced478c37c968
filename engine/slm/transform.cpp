/*
 * Builds affine and projection matrices and inverts general ones. Most builders start from a
 * diagonal or zero matrix and overwrite just the elements that differ, with the translation in
 * elements 12 to 14. Arguments are not checked, so degenerate ones show up as infinities or NaNs
 * in the result.
 */
#include "slm/transform.h"

#include "slm/scalar.h"

namespace slm {

mat4 translate(const vec3& t) {
    mat4 r(1.0f);
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

mat4 scale(float s) {
    mat4 r(s);
    // The constructor put s here as well; left so, the w divide would cancel the scaling.
    r.m[15] = 1.0f;
    return r;
}

mat4 rotateX(float a) {
    const float c = detail::cos(a);
    const float s = detail::sin(a);
    mat4 r(1.0f);
    // A positive quarter turn takes +y to +z.
    r.m[5] = c;
    r.m[6] = s;
    r.m[9] = -s;
    r.m[10] = c;
    return r;
}

mat4 rotateY(float a) {
    const float c = detail::cos(a);
    const float s = detail::sin(a);
    mat4 r(1.0f);
    r.m[0] = c;
    // The minus sign sits on the other side than in rotateX and rotateZ, because a positive
    // quarter turn about y takes +z to +x.
    r.m[2] = -s;
    r.m[8] = s;
    r.m[10] = c;
    return r;
}

mat4 rotateZ(float a) {
    const float c = detail::cos(a);
    const float s = detail::sin(a);
    mat4 r(1.0f);
    // A positive quarter turn takes +x to +y.
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

mat4 perspective(float fovy, float aspect, float zNear, float zFar, float sign) {
    // fovy is the full vertical angle: 90 degrees gives f = 1.
    const float f = 1.0f / detail::tan(fovy / 2.0f);
    mat4 r(0.0f);
    r.m[0] = f / aspect;
    r.m[5] = f;
    // With near 1, far 3 and sign 1, elements 10 and 14 are both -1.5: depth -1 gives 0 / 1 = 0
    // and depth -3 gives 3 / 3 = 1. Sign -1 does the same for depths along +z.
    r.m[10] = zFar / ((zNear - zFar) * sign);
    r.m[11] = -sign;
    r.m[14] = r.m[10] * zNear * sign;
    return r;
}

mat4 lookAt(const vec3& eye, const vec3& target, const vec3& up) {
    // Points from target to eye, as the view runs along -z. The eye must differ from the target,
    // and up must not be parallel to this axis, or there is no length to normalise.
    const vec3 z = normalize(eye - target);
    const vec3 x = normalize(cross(up, z));
    // Already of unit length, being the cross product of two perpendicular unit vectors.
    const vec3 y = cross(z, x);
    mat4 r;
    r.m[0] = x.x;
    r.m[1] = x.y;
    r.m[2] = x.z;
    r.m[3] = 0.0f;
    r.m[4] = y.x;
    r.m[5] = y.y;
    r.m[6] = y.z;
    r.m[7] = 0.0f;
    r.m[8] = z.x;
    r.m[9] = z.y;
    r.m[10] = z.z;
    r.m[11] = 0.0f;
    r.m[12] = eye.x;
    r.m[13] = eye.y;
    r.m[14] = eye.z;
    r.m[15] = 1.0f;
    return r;
}

mat4 inverse(const mat4& a) {
    const float* m = a.m;

    // 2x2 determinants of the upper two rows (s) and the lower two rows (c), column pairs
    // (0,1) (0,2) (0,3) (1,2) (1,3) (2,3).
    const float s0 = m[0] * m[5] - m[4] * m[1];
    const float s1 = m[0] * m[9] - m[8] * m[1];
    const float s2 = m[0] * m[13] - m[12] * m[1];
    const float s3 = m[4] * m[9] - m[8] * m[5];
    const float s4 = m[4] * m[13] - m[12] * m[5];
    const float s5 = m[8] * m[13] - m[12] * m[9];

    const float c0 = m[2] * m[7] - m[6] * m[3];
    const float c1 = m[2] * m[11] - m[10] * m[3];
    const float c2 = m[2] * m[15] - m[14] * m[3];
    const float c3 = m[6] * m[11] - m[10] * m[7];
    const float c4 = m[6] * m[15] - m[14] * m[7];
    const float c5 = m[10] * m[15] - m[14] * m[11];

    mat4 r;
    // Adjugate: r(row i, column j) is the cofactor of element (row j, column i).
    r.m[0] = m[5] * c5 - m[9] * c4 + m[13] * c3;
    r.m[1] = -m[1] * c5 + m[9] * c2 - m[13] * c1;
    r.m[2] = m[1] * c4 - m[5] * c2 + m[13] * c0;
    r.m[3] = -m[1] * c3 + m[5] * c1 - m[9] * c0;

    r.m[4] = -m[4] * c5 + m[8] * c4 - m[12] * c3;
    r.m[5] = m[0] * c5 - m[8] * c2 + m[12] * c1;
    r.m[6] = -m[0] * c4 + m[4] * c2 - m[12] * c0;
    r.m[7] = m[0] * c3 - m[4] * c1 + m[8] * c0;

    // Columns 2 and 3 leave out one of the lower rows, so they expand over the upper-row
    // determinants s, where columns 0 and 1 used c.
    r.m[8] = m[7] * s5 - m[11] * s4 + m[15] * s3;
    r.m[9] = -m[3] * s5 + m[11] * s2 - m[15] * s1;
    r.m[10] = m[3] * s4 - m[7] * s2 + m[15] * s0;
    r.m[11] = -m[3] * s3 + m[7] * s1 - m[11] * s0;

    r.m[12] = -m[6] * s5 + m[10] * s4 - m[14] * s3;
    r.m[13] = m[2] * s5 - m[10] * s2 + m[14] * s1;
    r.m[14] = -m[2] * s4 + m[6] * s2 - m[14] * s0;
    r.m[15] = m[2] * s3 - m[6] * s1 + m[10] * s0;

    // Expansion along the first column, reusing its cofactors r0, r4, r8, r12.
    const float det = m[0] * r.m[0] + m[1] * r.m[4] + m[2] * r.m[8] + m[3] * r.m[12];
    // For scale(2), r0 is 4 and det is 8, so element 0 becomes 0.5.
    const float inv = 1.0f / det;
    for (int i = 0; i < 16; ++i)
        r.m[i] *= inv;
    return r;
}

} // namespace slm
