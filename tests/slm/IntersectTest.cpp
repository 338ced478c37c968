/*
 * Checks the ray type and the triangle and box tests built on slm vectors, mostly through tables
 * of named cases. A direction is a whole segment and not just a heading: the hit parameter is a
 * fraction of it, and a hit counts from 0 up to but not including 1. The ray tests come first
 * because they fix the inverse direction and signs that a ray carries into the box test.
 */
#include "SlmExpect.h"

#include "slm/intersect.h"
#include "slm/ray.h"

#include <cfloat>

using slm::vec3;

TEST(Ray, InverseDirectionAndSigns) {
    const slm::ray r(vec3(1, 2, 3), vec3(2, -4, 0));
    EXPECT_EQ(r.origin, vec3(1, 2, 3));
    EXPECT_EQ(r.direction, vec3(2, -4, 0));
    // A zero component gives FLT_MAX instead of the infinity that a plain division would produce.
    EXPECT_EQ(r.invDirection, vec3(0.5f, -0.25f, FLT_MAX));
    EXPECT_EQ(r.sign[0], 0);
    EXPECT_EQ(r.sign[1], 1);
    EXPECT_EQ(r.sign[2], 0);
}

TEST(Ray, ComponentsTooSmallToInvertKeepTheirSide) {
    // Negative zero counts as positive. The reciprocal of -1e-39 would be -1e39, beyond the range
    // of a float, so it becomes -FLT_MAX and keeps its sign. FLT_MIN gives FLT_MAX too, although
    // its true reciprocal, about 8.5e37, would fit.
    const slm::ray r(vec3(0, 0, 0), vec3(-0.0f, -1e-39f, FLT_MIN));
    EXPECT_EQ(r.sign[0], 0);
    EXPECT_EQ(r.invDirection.x, FLT_MAX);
    EXPECT_EQ(r.sign[1], 1);
    EXPECT_EQ(r.invDirection.y, -FLT_MAX);
    EXPECT_EQ(r.sign[2], 0);
    EXPECT_EQ(r.invDirection.z, FLT_MAX);
}

TEST(RayTriangle, SegmentBoundsEdgesAndMisses) {
    const vec3 v0(0, 0, 0), v1(1, 0, 0), v2(0, 1, 0);
    struct Case {
        const char* name;
        vec3 origin, direction;
        bool hit;
        float t;
    };
    // From z = 1 with direction z = -2 the plane is reached at t = 0.5. Starting on the plane hits
    // with t = 0, but ending on it, at t = 1, misses. Points on edges and corners count as hits;
    // (0.6, 0.6) misses because its sum of 1.2 is above 1.
    const Case cases[] = {
        {"interior", vec3(0.25f, 0.25f, 1), vec3(0, 0, -2), true, 0.5f},
        {"from below", vec3(0.25f, 0.25f, -1), vec3(0, 0, 4), true, 0.25f},
        {"starts on the plane", vec3(0.25f, 0.25f, 0), vec3(0, 0, -1), true, 0.0f},
        {"ends on the plane", vec3(0.25f, 0.25f, 1), vec3(0, 0, -1), false, 0},
        {"stops short", vec3(0.25f, 0.25f, 1), vec3(0, 0, -0.5f), false, 0},
        {"behind the start", vec3(0.25f, 0.25f, -1), vec3(0, 0, -1), false, 0},
        {"edge u = 0", vec3(0, 0.5f, 1), vec3(0, 0, -2), true, 0.5f},
        {"edge v = 0", vec3(0.5f, 0, 1), vec3(0, 0, -2), true, 0.5f},
        {"edge u + v = 1", vec3(0.5f, 0.5f, 1), vec3(0, 0, -2), true, 0.5f},
        {"vertex", vec3(1, 0, 1), vec3(0, 0, -2), true, 0.5f},
        {"outside the hypotenuse", vec3(0.6f, 0.6f, 1), vec3(0, 0, -2), false, 0},
        {"outside u < 0", vec3(-0.1f, 0.5f, 1), vec3(0, 0, -2), false, 0},
        {"outside v < 0", vec3(0.5f, -0.1f, 1), vec3(0, 0, -2), false, 0},
        {"parallel in the plane", vec3(-1, 0.25f, 0), vec3(4, 0, 0), false, 0},
        {"zero direction", vec3(0.25f, 0.25f, 0), vec3(0, 0, 0), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Swapping two corners turns the triangle's facing around. The results must stay the same,
        // so no side is culled.
        for (bool reversed : {false, true}) {
            const vec3& b = reversed ? v2 : v1;
            const vec3& d = reversed ? v1 : v2;
            // A value that no case expects, to show that t is left untouched on a miss.
            float t = -7.0f;
            EXPECT_EQ(slm::intersectRayTriangle(c.origin, c.direction, v0, b, d, &t), c.hit)
                << "reversed " << reversed;
            EXPECT_EQ(t, c.hit ? c.t : -7.0f) << "reversed " << reversed;
            // The output pointer may be left out; the answer must not depend on it.
            EXPECT_EQ(slm::intersectRayTriangle(c.origin, c.direction, v0, b, d), c.hit);
        }
    }
}

TEST(RayTriangle, DegenerateTriangleNeverHits) {
    // All three corners lie on the line y = x, so the area is zero. The segment passes right
    // through b and must still miss.
    const vec3 a(0, 0, 0), b(1, 1, 0), c(2, 2, 0);
    EXPECT_FALSE(slm::intersectRayTriangle(vec3(1, 1, 1), vec3(0, 0, -2), a, b, c));
}

TEST(RayBox, SlabBoundsAndParallelSegments) {
    const vec3 box[2] = {vec3(-1, -1, -1), vec3(1, 1, 1)};
    struct Case {
        const char* name;
        vec3 origin, direction;
        bool hit;
    };
    // As with triangles, touching a face at the very end misses. In "passes the edge" the segment
    // enters the x slab at t = 1/3 but has left the y slab at t = 1/6, so it is never in both. The
    // two tiny y components have reciprocals too large for a float and must behave like zero.
    const Case cases[] = {
        {"through", vec3(-3, 0, 0), vec3(4, 0, 0), true},
        {"ends exactly on the face", vec3(-3, 0, 0), vec3(2, 0, 0), false},
        {"ends just past the face", vec3(-3, 0, 0), vec3(2.0001f, 0, 0), true},
        {"points away", vec3(-3, 0, 0), vec3(-4, 0, 0), false},
        {"negative direction", vec3(3, 0.5f, 0.5f), vec3(-4, 0, 0), true},
        {"starts on the face going in", vec3(-1, 0, 0), vec3(1, 0, 0), true},
        {"starts on the face going out", vec3(-1, 0, 0), vec3(-1, 0, 0), false},
        {"wholly inside", vec3(0, 0, 0), vec3(0.1f, 0.1f, 0.1f), true},
        {"passes the edge", vec3(-3, 0, 0), vec3(6, 6, 0), false},
        {"diagonal through", vec3(-2, -2, -2), vec3(4, 4, 4), true},
        {"parallel inside the slab", vec3(0.5f, -3, 0), vec3(0, 4, 0), true},
        {"parallel outside the slab", vec3(2, -3, 0), vec3(0, 4, 0), false},
        {"along z ends on the face", vec3(0, 0, -3), vec3(0, 0, 2), false},
        {"along z through", vec3(0, 0, -3), vec3(0, 0, 3), true},
        {"z slab misses", vec3(-3, 0, 2), vec3(6, 0, 0), false},
        {"tiny negative component inside the slab", vec3(-3, 0, 0), vec3(4, -1e-39f, 0), true},
        {"tiny positive component inside the slab", vec3(-3, 0, 0), vec3(4, 1e-39f, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(slm::intersectRayBox(slm::ray(c.origin, c.direction), box), c.hit);
    }
}
