#pragma once

#include "core/Ref.h"

namespace render {
class Graphics3D;
class World;
} // namespace render

namespace movra_test {

// A World that uses every class the M3G writer writes: camera, lights,
// background with its image, groups, a mesh with a triangle list, every
// appearance part and textures in units 0 and 2, vertex arrays of both
// component sizes, texture coordinates in units 0 and 2, keyframe animation
// with its controller, and a skinned mesh with a two-bone skeleton. Index
// buffers are triangle lists, as the reader makes them, so the scene writes
// the same bytes after a read. Textures come from the engine's current renderer; graphics makes
// the vertex buffers.
core::Ref<render::World> buildSampleScene(render::Graphics3D* graphics);

} // namespace movra_test
