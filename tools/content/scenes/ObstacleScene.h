#pragma once

#include "core/Ref.h"
#include "render/World.h"

namespace render {
class Graphics3D;
}

namespace scenes {

// "Themes/ThemeN/Obstacles.m3g": a World whose children 0 to 8 are meshes in cell
// units (one unit a cell, the cell's lowest corner at the origin), 16-bit positions
// and normals, two 16-bit texture coordinates in unit 0, one triangle-list submesh,
// all on one appearance whose texture is the theme's obstacle atlas:
//   0 to 6  the seven obstacles of map codes 0x5E to 0x64, inside x and z 0.15 to
//           0.85 and below 0.78 in height
//   7       the finish: a checkered floor tile under a banner on two posts, which
//           joins up with its neighbours along x
//   8       the beam: a narrow plank along z whose top is the cell's top, on a post,
//           which joins up with its neighbours along z
class ObstacleScene {
public:
    static core::Ref<render::World> build(render::Graphics3D* graphics, int theme);
    enum { MESH_COUNT = 9, FINISH = 7, BEAM = 8 };
};

} // namespace scenes
