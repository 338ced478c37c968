/*
 * Loaded objects and group children are narrowed to the wanted class by dynamic_cast, so a wrong
 * class comes out as null, while both mesh look-ups also reset the translation of the scene's own
 * mesh, not of a copy.
 */
#include "SceneLookup.h"

#include "core/EngineGlobals.h"
#include "core/Vector.h"
#include "render/Object3D.h"
#include "render/loaders/Loader.h"

namespace {

render::Node* childAt(render::Group* group, int index) {
    return group ? group->getChild(index) : nullptr;
}

render::Mesh* atOrigin(render::Mesh* mesh) {
    if (mesh)
        mesh->setTranslation(0.0f, 0.0f, 0.0f);
    return mesh;
}

} // namespace

core::Ref<render::World> LoadWorld(const core::String& name) {
    core::Vector<core::Ref<render::Object3D>> objects;
    render::Loader::load(name, core::engineGlobals->graphics3D, objects);
    core::Ref<render::World> world;
    if (objects.size > 0)
        world = dynamic_cast<render::World*>(objects[0].get());
    return world;
}

core::Ref<render::Mesh> GetChildMesh(render::Group* group, int index) {
    return atOrigin(dynamic_cast<render::Mesh*>(childAt(group, index)));
}

core::Ref<render::Light> GetChildLight(render::Group* group, int index) {
    return dynamic_cast<render::Light*>(childAt(group, index));
}

core::Ref<render::Mesh> GetChildGroupMesh(render::Group* group, int index) {
    // A child that is not a group becomes null here, and childAt turns that null into a null
    // result.
    render::Group* child = dynamic_cast<render::Group*>(childAt(group, index));
    return atOrigin(dynamic_cast<render::Mesh*>(childAt(child, 0)));
}
