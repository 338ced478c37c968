/*
 * Makes a group drawable as a whole scene. A render first settles what holds for the whole frame,
 * namely camera, lights and cleared buffers, and then leaves the nodes to the group traversal. The
 * lights are gathered in a walk of their own before that traversal, so a light standing last among
 * the children is already known when the first child is drawn.
 */
#include "render/World.h"

#include "core/Debug.h"
#include "render/Graphics3D.h"
#include "render/Light.h"

namespace render {

World::World() {}

World::World(const World& other) : Group(other) {
    if (other.activeCamera)
        activeCamera = static_cast<Camera*>(other.activeCamera->duplicate());
    if (other.background)
        background = static_cast<Background*>(other.background->duplicate());
}

// Members go in reverse: background, active camera, then the group.
World::~World() {}

Object3D* World::duplicate() const {
    return new ("render::World::duplicate", 56) World(*this);
}

int World::getClassReferences(core::Vector<Object3D*>* list) {
    int count = addReference(list, background);
    count += addReference(list, activeCamera);
    return count + Group::getClassReferences(list);
}

void World::render(Graphics3D* graphics, const slm::mat4* transform, int flags) {
    if (!activeCamera) {
        core::Debug::log(core::Debug::LEVEL_WARNING, "World::render : no active camera, nothing drawn\n");
        return;
    }
    slm::mat4 cameraTransform = *activeCamera->getCompositeTransform();
    graphics->setCamera(activeCamera, cameraTransform);
    // Must come before gatherLights, which adds to the renderer's lights and would otherwise add
    // to those of the last render.
    graphics->resetLights();
    // A background that was never set is passed on as null.
    if (flags & FLAG_CLEAR_BACKGROUND)
        graphics->clear(background);
    else
        graphics->clearBuffers(0, true, false);
    gatherLights(graphics, this, this);
    Group::render(graphics, transform, flags);
}

bool World::pick(int scopeMask, const float* origin, const float* direction, RayIntersection* result,
                 const slm::mat4* transform, int flags, float* hit) {
    return Group::pick(scopeMask, origin, direction, result, transform, flags, hit);
}

void World::gatherLights(Graphics3D* graphics, World* world, Group* group) {
    for (int i = 0; i < group->children.size; ++i) {
        Node* child = group->children[i];
        // Nodes that are neither lights nor groups are passed over.
        if (Light* light = dynamic_cast<Light*>(child))
            graphics->addLight(light, *light->getWorldTransform());
        else if (Group* inner = dynamic_cast<Group*>(child))
            gatherLights(graphics, world, inner);
    }
}

} // namespace render
