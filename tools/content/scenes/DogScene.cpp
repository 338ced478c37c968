/*
 * Builds the world of the dog: it rigs the skinned mesh, puts the whole motion timeline on its
 * bones as one constant sequence, and hangs the mesh under a named group.
 */
#include "DogScene.h"

#include "DogMotion.h"
#include "DogRig.h"
#include "SceneKit.h"

namespace scenes {

core::Ref<render::World> DogScene::build(render::Graphics3D* graphics) {
    core::Ref<render::World> world = new ("scenes::DogScene::build", __LINE__) render::World();
    SceneKit::name(world, "dog2", 1);
    core::Ref<render::Group> group = new ("scenes::DogScene::build", __LINE__) render::Group();
    SceneKit::name(group, "dogGroup", 2);
    DogRig rig(graphics);
    rig.animate(DogMotion::timeline(), render::KeyframeSequence::CONSTANT, -1);
    group->addChild(rig.mesh);
    world->addChild(group);
    return world;
}

} // namespace scenes
