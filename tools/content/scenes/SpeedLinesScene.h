#pragma once

#include "core/Ref.h"
#include "render/World.h"

namespace render {
class Graphics3D;
}

namespace scenes {

// "Misc/speedlines.m3g": child 0 is a flat mesh in the XY plane, 44 units wide,
// facing +z, whose appearance has a compositing mode, a material and an alpha
// texture of streaks running out from a clear middle.
class SpeedLinesScene {
public:
    static core::Ref<render::World> build(render::Graphics3D* graphics);
};

} // namespace scenes
