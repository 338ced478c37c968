#pragma once

#include "core/Ref.h"
#include "render/Background.h"
#include "render/Camera.h"
#include "render/Group.h"

namespace render {

// The root of a scene: a group with the camera it is drawn through and the
// background that clears the frame.
class World : public Group {
public:
    // Render flag: clear the frame through the background.
    enum { FLAG_CLEAR_BACKGROUND = 0x20 };

    World();
    // Children, camera and background are duplicated; the camera copy is separate
    // from any copy of it among the children.
    World(const World& other);
    ~World() override;

    Object3D* duplicate() const override;

    // Sets the camera, resets the lights, clears (through the background with flag
    // 0x20, else depth and stencil only), gathers the lights and draws the children.
    // Without an active camera nothing is drawn.
    void render(Graphics3D* graphics, const slm::mat4* transform, int flags) override;
    bool pick(int scope, const float* origin, const float* direction, RayIntersection* result,
              const slm::mat4* transform, int flags, float* hit) override;

    // Hands every light under group, depth first in child order, to the renderer
    // with its world transform. Scopes and rendering switches are not tested.
    static void gatherLights(Graphics3D* graphics, World* world, Group* group);

    core::Ref<Camera> activeCamera;
    core::Ref<Background> background;

protected:
    // The background and the active camera, each when set, then the children.
    int getClassReferences(core::Vector<Object3D*>* list) override;

private:
    World& operator=(const World&) = delete;
};

} // namespace render
