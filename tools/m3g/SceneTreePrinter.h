#pragma once

#include "core/Ref.h"
#include "core/Vector.h"

#include <string>

namespace render {
class Object3D;
}

namespace m3g {

// The object tree of loaded scene objects as text, one object a line:
//     render::World id=0 name="level"
//       track TRANSLATION keyframes=3 components=3
//       render::Mesh id=7 name="box" submeshes=1 vertices=24
// Children are indented two spaces under their group, a skinned mesh's
// skeleton under a "skeleton" line of the mesh, animation tracks under
// their object.
class SceneTreePrinter {
public:
    static std::string print(const core::Vector<core::Ref<render::Object3D>>& roots);
    // The object's engine class, most derived first ("render::SkinnedMesh").
    static const char* className(render::Object3D* object);
    // The name of an animation target property ("TRANSLATION"); null outside 256 to 276.
    static const char* propertyName(int property);
};

} // namespace m3g
