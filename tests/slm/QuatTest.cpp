/*
 * Checks quaternions held in a vec4, with the vector part in x, y, z and the scalar in w:
 * conversion to matrices and to axis and angle, normalizing, and slerp. Most expected values come
 * from fromAxisAngle() or from the axis rotations in slm, so the two sides are computed in
 * different ways. The remaining tests cover the places where a sine becomes zero or rounding
 * pushes a value past 1.
 */
#include "SlmExpect.h"

#include "slm/quat.h"
#include "slm/transform.h"

#include <cmath>

using slm::mat4;
using slm::vec3;
using slm::vec4;

namespace {

const float kPi = 3.14159265f;

vec4 fromAxisAngle(vec3 axis, float angle) {
    // Normalizes the axis first, so the result has unit length for an axis of any length but zero.
    // A quarter turn about z gives (0, 0, 0.7071, 0.7071).
    return vec4(slm::normalize(axis) * std::sin(angle / 2), std::cos(angle / 2));
}

bool isFinite(const vec4& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace

TEST(Quaternion, MatrixIgnoresLength) {
    // Only the proportions count, so a negative scalar alone is the identity too: q and -q stand
    // for the same rotation.
    EXPECT_EQ(slm::quaternionToMatrix(vec4(0, 0, 0, 2)), mat4(1.0f));
    EXPECT_EQ(slm::quaternionToMatrix(vec4(0, 0, 0, -0.5f)), mat4(1.0f));

    const vec4 q = fromAxisAngle(vec3(1, 2, -3), 1.1f);
    expectNear(slm::quaternionToMatrix(q * 3.0f), slm::quaternionToMatrix(q), 1e-6f);
}

TEST(Quaternion, MatrixMatchesAxisRotations) {
    expectNear(slm::quaternionToMatrix(fromAxisAngle(vec3(0, 0, 1), 0.8f)), slm::rotateZ(0.8f), 1e-6f);
    expectNear(slm::quaternionToMatrix(fromAxisAngle(vec3(1, 0, 0), -1.3f)), slm::rotateX(-1.3f), 1e-6f);
    expectNear(slm::quaternionToMatrix(fromAxisAngle(vec3(0, 1, 0), 2.0f)), slm::rotateY(2.0f), 1e-6f);
}

TEST(Quaternion, NormalizeGivesUnitLength) {
    // The length is 5, from 1 + 4 + 4 + 16 = 25, which gives the expected fifths.
    const vec4 q = slm::normalize(vec4(1, -2, 2, 4));
    EXPECT_NEAR(slm::dot(q, q), 1.0f, 1e-6f);
    expectNear(q, vec4(0.2f, -0.4f, 0.4f, 0.8f), 1e-7f);
    expectNear(slm::normalize(vec3(0, 3, -4)), vec3(0, 0.6f, -0.8f), 1e-7f);
}

TEST(Quaternion, AxisAngleOfRotation) {
    struct Case {
        vec3 axis;
        float angle;
    };
    // The angles stay between 0 and pi, and the axes needn't have unit length, since the result is
    // compared with the normalized axis.
    const Case cases[] = {
        {vec3(0, 0, 1), kPi / 2},
        {vec3(1, 1, 0), 0.25f},
        {vec3(-1, 2, 3), 3.0f},
    };
    for (const Case& c : cases) {
        float angle = -1.0f;
        const vec3 axis = slm::quaternionToAxisAngle(fromAxisAngle(c.axis, c.angle), angle);
        EXPECT_NEAR(angle, c.angle, 1e-5f);
        expectNear(axis, slm::normalize(c.axis), 1e-5f);
    }
}

TEST(Quaternion, AxisAngleOfNoRotationKeepsVectorPart) {
    float angle = -1.0f;
    // With no rotation the sine of the half angle is zero. The vector part must come back as it
    // is, since dividing it by that sine would give NaN.
    EXPECT_EQ(slm::quaternionToAxisAngle(vec4(0, 0, 0, 1), angle), vec3(0, 0, 0));
    EXPECT_EQ(angle, 0.0f);

    // A full turn: the angle is 2*pi and the (zero) vector part is kept.
    EXPECT_EQ(slm::quaternionToAxisAngle(vec4(0, 0, 0, -1), angle), vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(angle, 2 * kPi);
}

TEST(Quaternion, AxisAngleWithScalarRoundedAboveOneStaysFinite) {
    float angle = -1.0f;
    // The next float above 1 lies outside the domain of acos, which would return NaN. It has to be
    // treated as 1, an angle of zero.
    const vec3 axis = slm::quaternionToAxisAngle(vec4(0, 0, 0, std::nextafter(1.0f, 2.0f)), angle);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, vec3(0, 0, 0));
}

TEST(Slerp, InterpolatesAlongTheArc) {
    const vec4 q0(0, 0, 0, 1);
    const vec4 q1 = fromAxisAngle(vec3(0, 0, 1), kPi / 2);
    expectNear(slm::slerp(q0, q1, 0.0f), q0, 1e-6f);
    expectNear(slm::slerp(q0, q1, 1.0f), q1, 1e-6f);
    // Halfway along a quarter turn is an eighth of a turn. The unit length rules out plain linear
    // blending, which would cut across the arc.
    const vec4 mid = slm::slerp(q0, q1, 0.5f);
    expectNear(mid, fromAxisAngle(vec3(0, 0, 1), kPi / 4), 1e-6f);
    EXPECT_NEAR(slm::dot(mid, mid), 1.0f, 1e-6f);
}

TEST(Slerp, NegativeDotTakesTheLongerArc) {
    const vec4 q0(0, 0, 0, 1);
    const vec4 q1 = -fromAxisAngle(vec3(0, 0, 1), kPi / 2); // dot = -cos(pi/4)
    // slerp() doesn't flip the sign of q1 to take the shorter way, although -q1 is the same
    // rotation. Callers that want the shorter arc have to negate one input when the dot product is
    // below zero.
    const vec4 mid = slm::slerp(q0, q1, 0.5f);
    // Halfway along the 135 degree arc from q0 to q1, not towards -q1.
    const float half = 3 * kPi / 8;
    expectNear(mid, vec4(0, 0, -std::sin(half), std::cos(half)), 1e-6f);
}

TEST(Slerp, DotOfPlusOrMinusOneReturnsFirstQuaternion) {
    const vec4 identity(0, 0, 0, 1);
    // One of these normalised quaternions has a self dot product that rounds past 1.
    const vec4 rounded = slm::normalize(vec4(7.4f, 3.2f, 0.5f, 0.26f));
    // These assertions make sure that the value really rounds past 1 in this build; without them,
    // the two rounded cases could pass without testing anything.
    ASSERT_GT(slm::dot(rounded, rounded), 1.0f);
    ASSERT_LT(slm::dot(rounded, -rounded), -1.0f);

    struct Case {
        const char* name;
        vec4 q0, q1;
    };
    // At a dot of 1 or -1 the sine of the angle between the inputs is zero and can't be divided
    // by. The first input comes back unchanged for each t, even at t = 1 when the second is its
    // negative.
    const Case cases[] = {
        {"dot exactly 1", identity, identity},
        {"dot exactly -1", identity, -identity},
        {"dot rounded above 1", rounded, rounded},
        {"dot rounded below -1", rounded, -rounded},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (float t : {0.0f, 0.3f, 1.0f}) {
            const vec4 r = slm::slerp(c.q0, c.q1, t);
            EXPECT_TRUE(isFinite(r));
            EXPECT_EQ(r, c.q0) << "t " << t;
        }
    }
}
