#pragma once

// A point inside each block shape, in table units (100 to a cell): every face of the
// shape faces away from it, since the shapes are convex or pieces of a convex shape.

namespace movra_test {

// A point inside the shape of a type at extent (a, b, c): every face must face away from it.
struct Interior {
    float x, y, z;
};

inline Interior interiorOf(int type, int a, int b, int c) {
    Interior base = {50.0f, 50.0f, 50.0f};
    if (type == 0x43 || (type >= 0x44 && type <= 0x47))
        base.y = -50.0f; // decals lie on the ground
    if (type >= 0x69 && type <= 0x6b)
        base.z = 150.0f; // insets face into the cell from its walls
    if (type >= 0x6c && type <= 0x6e)
        base.x = 150.0f;
    if (type >= 0x6f && type <= 0x71)
        base.x = -50.0f;
    if (type == 0x6b || type == 0x6e || type == 0x71)
        base.y = 100.0f;
    if (type == 0x3b || type == 0x3c) // under the ramp, widened like its right side
        return {50.0f + 100.0f * (a - 1), 20.0f * b, (type == 0x3b ? 70.0f : 140.0f) * c};
    if (type == 0x3d)
        return {50.0f, 20.0f, 30.0f};
    if (type == 0x3e)
        return {50.0f, 20.0f, 60.0f};
    return {base.x * a, base.y * b, base.z * c};
}

} // namespace movra_test
