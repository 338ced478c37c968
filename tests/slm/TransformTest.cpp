/*
 * Pins down the conventions of the slm transforms: column vectors, matrices stored column by
 * column, right-handed rotations, a view along -z and depth running from 0 to 1. Elements that
 * must come out exact are compared with EXPECT_EQ, while results that go through rounding use a
 * tolerance. Each test builds its matrices afresh, so the order of the tests does not matter.
 */
#include "SlmExpect.h"

#include "slm/transform.h"

#include <cmath>

using slm::mat4;
using slm::vec3;
using slm::vec4;

namespace {
// Pi/2 rounded to float. Its cosine is about -4e-8 rather than 0, so the rotation cases below
// compare within 1e-6.
const float kHalfPi = 1.5707964f;
}

TEST(Transform, ScaleIsUniformWithUnitW) {
    const float s[16] = {3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1};
    EXPECT_EQ(slm::scale(3.0f), matrixOf(s));
}

// Inputs with w = 0 are directions. The last case is a point: (2, 0, 5, 1) turns to (0, 2, 5, 1),
// so w and the coordinate along the axis must survive.
TEST(Transform, RotationsAreRightHanded) {
    struct Case {
        const char* name;
        mat4 rotation;
        vec4 in;
        vec4 out;
    };
    const Case cases[] = {
        {"z: x to y", slm::rotateZ(kHalfPi), vec4(1, 0, 0, 0), vec4(0, 1, 0, 0)},
        {"z: y to -x", slm::rotateZ(kHalfPi), vec4(0, 1, 0, 0), vec4(-1, 0, 0, 0)},
        {"x: y to z", slm::rotateX(kHalfPi), vec4(0, 1, 0, 0), vec4(0, 0, 1, 0)},
        {"x: z to -y", slm::rotateX(kHalfPi), vec4(0, 0, 1, 0), vec4(0, -1, 0, 0)},
        {"y: z to x", slm::rotateY(kHalfPi), vec4(0, 0, 1, 0), vec4(1, 0, 0, 0)},
        {"y: x to -z", slm::rotateY(kHalfPi), vec4(1, 0, 0, 0), vec4(0, 0, -1, 0)},
        {"point keeps w", slm::rotateZ(kHalfPi), vec4(2, 0, 5, 1), vec4(0, 2, 5, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectNear(c.rotation * c.in, c.out, 1e-6f);
    }
}

TEST(Transform, RotationLeavesItsAxisAndAffineElementsExact) {
    const float a = 0.3f;
    const mat4 rz = slm::rotateZ(a);
    EXPECT_EQ(rz.m[10], 1.0f);
    EXPECT_EQ(rz.m[15], 1.0f);
    // Cosine on the diagonal and opposite sines off it. The positive sine sits at element 1, the y
    // part of the first column, which makes the turn counterclockwise.
    EXPECT_EQ(rz.m[0], rz.m[5]);
    EXPECT_EQ(rz.m[4], -rz.m[1]);
    for (int i : {2, 3, 6, 7, 8, 9, 11, 12, 13, 14})
        EXPECT_EQ(rz.m[i], 0.0f) << "element " << i;
    EXPECT_FLOAT_EQ(rz.m[1], std::sin(a));
}

// A quarter-turn field of view gives a cotangent of 1, so m[5] is 1 and m[0] is 1 / aspect = 0.5.
// With near 1 and far 100, m[14] is near * far / (near - far) = 100 / -99. The sign flips m[10]
// and m[11] but leaves m[14] alone.
TEST(Transform, PerspectiveElements) {
    struct Case {
        float sign;
        float m10, m11, m14;
    };
    const Case cases[] = {
        {1.0f, 100.0f / -99.0f, -1.0f, 100.0f / -99.0f},
        {-1.0f, 100.0f / 99.0f, 1.0f, 100.0f / -99.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sign);
        const mat4 p = slm::perspective(kHalfPi, 2.0f, 1.0f, 100.0f, c.sign);
        EXPECT_EQ(p.m[0], 0.5f);
        EXPECT_EQ(p.m[5], 1.0f);
        EXPECT_EQ(p.m[10], c.m10);
        EXPECT_EQ(p.m[11], c.m11);
        EXPECT_EQ(p.m[14], c.m14);
        for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15})
            EXPECT_EQ(p.m[i], 0.0f) << "element " << i;
    }
}

TEST(Transform, PerspectiveMapsNearToZeroAndFarToOne) {
    const mat4 p = slm::perspective(0.9f, 16.0f / 9.0f, 0.1f, 400.0f, 1.0f);
    // The camera looks along -z, so the near plane lies at z = -0.1. Depth is known only after the
    // division by w, which here equals the distance.
    const vec4 nearPoint = p * vec4(0, 0, -0.1f, 1);
    const vec4 farPoint = p * vec4(0, 0, -400.0f, 1);
    EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-6f);
    EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-6f);
}

// The result places an object at the eye; a view matrix would translate by -5 instead.
TEST(Transform, LookAtAlongMinusZIsPureTranslation) {
    EXPECT_EQ(slm::lookAt(vec3(0, 0, 5), vec3(0, 0, 0), vec3(0, 1, 0)), slm::translate(vec3(0, 0, 5)));
}

TEST(Transform, LookAtPlacesObjectAtEyeFacingTarget) {
    const vec3 eye(-5, 3.5f, 4.7f);
    const vec3 target(1, 1, 1);
    const mat4 m = slm::lookAt(eye, target, vec3(0, 1, 0));

    // Columns 0 to 2 hold the object's local axes in world space.
    const vec3 x(m.m[0], m.m[1], m.m[2]);
    const vec3 y(m.m[4], m.m[5], m.m[6]);
    const vec3 z(m.m[8], m.m[9], m.m[10]);
    EXPECT_NEAR(slm::dot(x, x), 1.0f, 1e-6f);
    EXPECT_NEAR(slm::dot(y, y), 1.0f, 1e-6f);
    EXPECT_NEAR(slm::dot(z, z), 1.0f, 1e-6f);
    EXPECT_NEAR(slm::dot(x, y), 0.0f, 1e-6f);
    EXPECT_NEAR(slm::dot(x, z), 0.0f, 1e-6f);
    EXPECT_NEAR(x.y, 0.0f, 1e-6f); // x stays horizontal for a vertical up
    EXPECT_GT(y.y, 0.0f);
    // The fourth row must stay 0, 0, 0, 1, or transformed points would lose w = 1.
    EXPECT_EQ(m.m[3], 0.0f);
    EXPECT_EQ(m.m[7], 0.0f);
    EXPECT_EQ(m.m[11], 0.0f);
    EXPECT_EQ(m.m[15], 1.0f);

    // The local point at -z, as far as the target, is the target.
    const float distance = slm::length(target - eye);
    expectNear(m * vec4(0, 0, -distance, 1), vec4(target, 1), 1e-5f);
    // Its inverse is the view matrix: the target lies on the view's -z axis.
    expectNear(slm::inverse(m) * vec4(target, 1), vec4(0, 0, -distance, 1), 1e-5f);
}
