/*
 * Checks the 4x4 matrix type: element order, products, arithmetic, equality and inverse. Elements
 * are stored by column, so row r of column c is at index c * 4 + r, and the float arrays passed to
 * matrixOf() list one column after another. Results with small whole numbers or halves are
 * compared exactly; a tolerance is used only where rotations or general inverses bring in
 * rounding.
 */
#include "SlmExpect.h"

#include "slm/mat4.h"
#include "slm/transform.h"

#include <cmath>
#include <limits>

using slm::mat4;
using slm::vec3;
using slm::vec4;

TEST(Mat4, DiagonalConstructorFillsAllFourDiagonalElements) {
    const mat4 m(2.0f);
    // Diagonal elements have the indices 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], (i % 5 == 0) ? 2.0f : 0.0f) << "element " << i;
}

TEST(Mat4, ElementsAreColumnMajor) {
    // translate puts the translation in column 3, rows 0..2.
    const mat4 t = slm::translate(vec3(1, 2, 3));
    EXPECT_EQ(t[12], 1.0f);
    EXPECT_EQ(t[13], 2.0f);
    EXPECT_EQ(t[14], 3.0f);
    EXPECT_EQ(t.data(), &t.m[0]);
}

TEST(Mat4, ProductActsRightHandMatrixFirst) {
    const mat4 t = slm::translate(vec3(1, 2, 3));
    const mat4 s = slm::scale(2.0f);

    // In t * s the scale acts first and leaves the translation at 1, 2, 3. In s * t the
    // translation is scaled as well and becomes 2, 4, 6.
    const float ts[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    const float st[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1};
    EXPECT_EQ(t * s, matrixOf(ts));
    EXPECT_EQ(s * t, matrixOf(st));

    mat4 inPlace = t;
    // The in-place form multiplies from the right, giving t * s and not s * t, and returns the
    // matrix itself.
    mat4& self = (inPlace *= s);
    EXPECT_EQ(&self, &inPlace);
    EXPECT_EQ(inPlace, matrixOf(ts));
}

TEST(Mat4, ProductOfGeneralMatrices) {
    // Row-major reading: A = [[1,2,3,4],[5,6,7,8],[9,10,11,12],[13,14,15,16]].
    const float a[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    // B = [[1,0,2,0],[0,1,0,3],[4,0,1,0],[0,5,0,1]].
    const float b[16] = {1, 0, 4, 0, 0, 1, 0, 5, 2, 0, 1, 0, 0, 3, 0, 1};
    // A * B = [[13,22,5,10],[33,46,17,26],[53,70,29,42],[73,94,41,58]].
    const float ab[16] = {13, 33, 53, 73, 22, 46, 70, 94, 5, 17, 29, 41, 10, 26, 42, 58};
    // The top left element is 1*1 + 2*0 + 3*4 + 4*0 = 13. Neither matrix is symmetric, so a
    // swapped order or a transposed index changes the result.
    EXPECT_EQ(matrixOf(a) * matrixOf(b), matrixOf(ab));
}

TEST(Mat4, TimesVectorTransformsPointsAndDirections) {
    const mat4 t = slm::translate(vec3(1, 2, 3));
    // With w = 1 the vector is a point and gets moved; with w = 0 it is a direction and the
    // translation drops out.
    EXPECT_EQ(t * vec4(0, 0, 0, 1), vec4(1, 2, 3, 1));
    EXPECT_EQ(t * vec4(0, 0, 1, 0), vec4(0, 0, 1, 0));

    const float a[16] = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    // The first component is 1*1 + 3*(-1) + 4*2 = 6.
    EXPECT_EQ(matrixOf(a) * vec4(1, 0, -1, 2), vec4(6, 14, 22, 30));
}

TEST(Mat4, ElementWiseArithmeticEasesTowardsTarget) {
    mat4 m(0.0f);
    const mat4 target = slm::translate(vec3(4, -8, 2));
    // Moves each element half of the way to the target. Starting from zero, the translation 4
    // becomes 2 and the last diagonal element becomes 0.5, so the result in between is no longer
    // an affine matrix.
    mat4& self = (m += (target - m) * 0.5f);
    EXPECT_EQ(&self, &m);
    const float half[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 2, -4, 1, 0.5f};
    EXPECT_EQ(m, matrixOf(half));
}

TEST(Mat4, EqualityIsExactAndNaNNeverEqual) {
    mat4 a(1.0f);
    mat4 b(1.0f);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);

    // The smallest positive float, which any tolerance in the comparison would hide.
    b.m[7] = std::nextafter(0.0f, 1.0f);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);

    // Both matrices get the same NaN and element 7 is set back, so the NaN alone makes them
    // unequal. A bytewise comparison would call them equal.
    a.m[3] = b.m[3] = std::numeric_limits<float>::quiet_NaN();
    b.m[7] = 0.0f;
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a == a);
    EXPECT_TRUE(a != a);
}

TEST(Mat4, InverseOfTranslationIsExact) {
    EXPECT_EQ(slm::inverse(slm::translate(vec3(1, 2, 3))), slm::translate(vec3(-1, -2, -3)));
}

TEST(Mat4, InverseTimesMatrixIsIdentity) {
    const mat4 affine =
        slm::translate(vec3(3, -2, 7)) * slm::rotateY(0.7f) * slm::rotateX(-1.2f) * slm::scale(2.5f);
    // A general matrix with no zero entries and a non-affine last row.
    const float g[16] = {2, 1, 0.5f, 0.25f, -1, 3, 1, 0.5f, 0.5f, -2, 4, 1, 1, 1, -1, 2};
    for (const mat4& m : {affine, matrixOf(g)}) {
        const mat4 inv = slm::inverse(m);
        // Both orders are checked, since rounding differs between them.
        expectNear(m * inv, mat4(1.0f), 1e-5f);
        expectNear(inv * m, mat4(1.0f), 1e-5f);
    }
}

TEST(Mat4, InverseOfSingularMatrixIsNotFinite) {
    // Scaling by zero gives a determinant of zero. inverse() reports this in no other way than
    // through infinite or NaN elements, so callers that may pass such a matrix have to check.
    const mat4 inv = slm::inverse(slm::scale(0.0f));
    bool anyNonFinite = false;
    for (float e : inv.m)
        anyNonFinite = anyNonFinite || !std::isfinite(e);
    EXPECT_TRUE(anyNonFinite);
}
