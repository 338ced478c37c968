/*
 * Segment tests against a triangle and a box. The triangle test solves for the barycentric
 * coordinates u and v, then for the hit parameter; the box test narrows one entry/exit interval
 * axis by axis. Both leave as soon as a miss is certain.
 */
#include "slm/intersect.h"

#include <cfloat>
#include <cmath>

namespace slm {

bool intersectRayTriangle(const vec3& o, const vec3& d, const vec3& v0, const vec3& v1, const vec3& v2,
                          float* t) {
    const vec3 e1 = v1 - v0;
    const vec3 e2 = v2 - v0;
    const vec3 p = cross(d, e2);
    const float det = dot(e1, p);
    // A determinant of about zero means a segment parallel to the plane or a triangle without
    // area; fabs lets both windings through.
    if (std::fabs(det) <= FLT_MIN)
        return false;

    const float inv = 1.0f / det;
    const vec3 s = o - v0;
    const float u = dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;

    const vec3 q = cross(s, e1);
    const float v = dot(d, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;

    const float hit = dot(e2, q) * inv;
    // Written as a negation so that a NaN is rejected too.
    if (!(hit >= 0.0f && hit < 1.0f))
        return false;
    if (t)
        *t = hit;
    return true;
}

bool intersectRayBox(const ray& r, const vec3 box[2]) {
    const vec3& o = r.origin;
    const vec3& inv = r.invDirection;

    // The sign picks the corner met first: x = 3, direction -2, box 0 to 1 gives tmin (1 - 3) *
    // -0.5 = 1 and tmax 1.5.
    float tmin = (box[r.sign[0]].x - o.x) * inv.x;
    float tmax = (box[1 - r.sign[0]].x - o.x) * inv.x;
    const float tymin = (box[r.sign[1]].y - o.y) * inv.y;
    const float tymax = (box[1 - r.sign[1]].y - o.y) * inv.y;
    if (tymax < tmin || tmax < tymin)
        return false;
    if (tymin > tmin)
        tmin = tymin;
    if (tymax < tmax)
        tmax = tymax;

    const float tzmin = (box[r.sign[2]].z - o.z) * inv.z;
    const float tzmax = (box[1 - r.sign[2]].z - o.z) * inv.z;
    if (tzmax < tmin || tzmin > tmax)
        return false;
    if (tzmin > tmin)
        tmin = tzmin;
    if (tzmax < tmax)
        tmax = tzmax;

    return tmin < 1.0f && tmax > 0.0f;
}

} // namespace slm
