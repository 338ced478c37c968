#pragma once

#include "core/Ref.h"
#include "render/Mesh.h"
#include "render/World.h"

namespace render {
class Graphics3D;
}

namespace scenes {

// "Themes/ThemeN/world.m3g": the world a level of theme N is drawn in.
//   child 0  the file's own camera (the game draws through its own)
//   child 1  an ambient light that fills the shadows
//   child 2  the secondary directional light
//   child 3  the primary directional light
//   child 4  the backdrop: a ring of painted panorama around the camera, facing it
//            (its middle faces -z), lit, placed by the game 120 units ahead of the
//            camera and 36 below it
// The world's background clears to the colour at the top of the panorama.
class ThemeWorldScene {
public:
    static core::Ref<render::World> build(render::Graphics3D* graphics, int theme);

    // The backdrop ring of a theme on its own: the picture's horizon lies 36 units
    // above the mesh's origin, the ring's centre RADIUS behind it (at -z).
    // A small one has half the picture's resolution.
    static core::Ref<render::Mesh> backdrop(render::Graphics3D* graphics, int theme, bool small = false);

    // The ring's radius and its vertical extent, in its own units.
    static constexpr float RADIUS = 120.0f;
    static constexpr float TOP = 100.0f;
    static constexpr float BOTTOM = -160.0f;
};

} // namespace scenes
