#include "slm/ray.h"

#include <cfloat>
#include <cmath>

namespace slm {

ray::ray(const vec3& o, const vec3& d) : origin(o), direction(d) {
    for (int i = 0; i < 3; ++i) {
        const float c = d[i];
        sign[i] = c < 0.0f ? 1 : 0;
        // A component too small to invert stands for an infinite inverse. It keeps the
        // side the sign picks, so a tiny negative component behaves like -0 and not like +0
        // with its slab corners swapped.
        if (std::fabs(c) > FLT_MIN)
            invDirection[i] = 1.0f / c;
        else
            invDirection[i] = sign[i] ? -FLT_MAX : FLT_MAX;
    }
}

} // namespace slm
