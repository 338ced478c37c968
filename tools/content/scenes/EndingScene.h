#pragma once

#include "core/Ref.h"
#include "render/World.h"

namespace render {
class Graphics3D;
}

namespace scenes {

// "Misc/ending.m3g": the celebration at the end of the game. The dog hops and spins
// on the winner's podium beside a golden trophy, balloons bob and confetti rains.
//   child 0  the file's own camera
//   child 1  ambient light, child 2 the sun
//   child 3  credits eye: its translation minus (0, 1, 0) is where the credits look
//            from; child 4 where they look at
//   child 5  ending-screen eye: its translation minus (0, 2, 0); child 6 its target
//   children 3 to 6 are hidden meshes with translation tracks: they fly in over the
//   first 8.666 seconds and rest from then on
// Everything else moves in loops of LOOP_MS, so the stretch from 8.666 to 10
// seconds that the credits repeat joins up without a jump.
class EndingScene {
public:
    static core::Ref<render::World> build(render::Graphics3D* graphics);

    enum { LOOP_MS = 1334, SETTLE_MS = 8666, END_MS = 10000 };
};

} // namespace scenes
