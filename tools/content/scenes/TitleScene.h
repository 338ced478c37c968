#pragma once

#include "core/Ref.h"
#include "render/World.h"

namespace render {
class Graphics3D;
}

namespace scenes {

// "Misc/start.m3g": the title scene, seen by the title screen from (-5, 3.5, 4.7)
// towards (1, 1, 1) through a 30 degree field of view. The dog gallops along a
// path of level blocks that slides under it, past spinning bones, below the game's
// name "MOVRA" in bobbing 3D letters; the scene has lights of its own. Every track
// loops, so the title plays for as long as it is shown.
class TitleScene {
public:
    static core::Ref<render::World> build(render::Graphics3D* graphics);
};

} // namespace scenes
