#pragma once

#include "core/Ref.h"
#include "render/World.h"

namespace render {
class Graphics3D;
}

namespace scenes {

// "Misc/dog2.m3g": a World whose child 0 is a Group whose first child is the
// skinned dog with every clip of the game on one timeline.
class DogScene {
public:
    static core::Ref<render::World> build(render::Graphics3D* graphics);
};

} // namespace scenes
