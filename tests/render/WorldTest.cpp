/*
 * Checks what a world does when it is rendered, picked, listed or duplicated. A recording graphics
 * object takes the place of a device and keeps the camera, the lights and the clear calls, while a
 * probe child writes its visits to log. SetUp builds one world with an active camera and that
 * child, and the tests vary the scene from there.
 */
#include "render/World.h"

#include "core/Ref.h"
#include "headless/RecordingGraphics3D.h"
#include "render/Background.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/SceneBuilders.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using headless::RecordingGraphics3D;
using movra_test::ProbeNode;
using movra_test::translation;
using render::Background;
using render::Camera;
using render::Group;
using render::Light;
using render::World;
using Names = std::vector<std::string>;

class WorldTest : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        graphics = new RecordingGraphics3D();
        graphics->settings.lighting = true;
        world = new World();
        camera = new Camera();
        camera->setTranslation(0, 0, 10);
        world->activeCamera = camera;
        world->addChild(new ProbeNode("child", &log));
    }
    // The probe child holds a pointer to log, and members are destroyed in reverse order, log
    // before world. Dropping the world here means the child is gone while log still exists.
    void TearDown() override {
        world = nullptr;
        camera = nullptr;
        graphics->releaseDefaultObjects();
        graphics = nullptr;
        EngineFixture::TearDown();
    }

    core::Ref<RecordingGraphics3D> graphics;
    core::Ref<World> world;
    core::Ref<Camera> camera;
    std::vector<ProbeNode::Visit> log;
};

// The scene transform moves the children but not the camera: the probe sees (0, 1, 0) while the
// camera keeps its own (0, 0, 10).
TEST_F(WorldTest, RenderSetsTheCameraClearsAndDrawsTheChildren) {
    slm::mat4 scene = translation(0, 1, 0);
    world->render(graphics, &scene, 0);
    EXPECT_EQ(graphics->currentCamera.ptr, camera.ptr);
    EXPECT_EQ(graphics->cameraTransform, translation(0, 0, 10));
    ASSERT_EQ(movra_test::visitNames(log), (Names{"render child"}));
    EXPECT_EQ(log[0].transform, scene);
}

// The recorded arguments are the colour, the depth clear and the colour clear. Without the flag
// only depth is cleared, even if a background is set. With the flag and no background both are
// cleared, to colour 0; with a background its colour and depthClearEnabled decide, hence
// 0xff336699,0,1.
TEST_F(WorldTest, FlagsChooseBetweenTheDepthOnlyClearAndTheBackground) {
    struct Case {
        int flags;
        bool withBackground;
        std::string clear;
    } cases[] = {
        {0, false, "clearBuffers(0x0,1,0)"},
        {0, true, "clearBuffers(0x0,1,0)"},
        {World::FLAG_CLEAR_BACKGROUND, false, "clearBuffers(0x0,1,1)"},
        {0xFFFF, true, "clearBuffers(0xff336699,0,1)"},
    };
    for (const Case& c : cases) {
        // Calls from the previous case would otherwise be counted with this frame's clear.
        graphics->calls.clear();
        world->background = nullptr;
        if (c.withBackground) {
            world->background = new Background();
            world->background->color = 0xFF336699u;
            world->background->depthClearEnabled = false;
        }
        world->render(graphics, nullptr, c.flags);
        EXPECT_EQ(graphics->callsOf("clearBuffers"), Names{c.clear}) << std::hex << c.flags;
    }
}

// Disabled rendering and a zero scope do not keep a light out of the list. The walk meets top,
// then hidden under off, then deep inside the nested world. hidden has no translation of its own,
// so its recorded transform is the group's (5, 0, 0).
TEST_F(WorldTest, LightsAreGatheredDepthFirstWhateverTheSwitchesAndScopes) {
    core::Ref<Light> top = new Light();
    core::Ref<Group> off = new Group();
    core::Ref<Light> hidden = new Light();
    core::Ref<World> nested = new World();
    core::Ref<Light> deep = new Light();
    off->renderingEnabled = false;
    off->scope = 0;
    off->setTranslation(5, 0, 0);
    hidden->renderingEnabled = false;
    world->addChild(top);
    world->addChild(off);
    off->addChild(hidden);
    off->addChild(nested);
    nested->addChild(deep);

    world->render(graphics, nullptr, 0xFFFF);
    ASSERT_EQ(graphics->lights.size, 3);
    EXPECT_EQ(graphics->lights[0].ptr, top.ptr);
    EXPECT_EQ(graphics->lights[1].ptr, hidden.ptr);
    EXPECT_EQ(graphics->lights[2].ptr, deep.ptr);
    EXPECT_EQ(graphics->lightTransforms[1], translation(5, 0, 0));

    // Every frame starts a new light list.
    world->render(graphics, nullptr, 0xFFFF);
    EXPECT_EQ(graphics->lights.size, 3);
}

// Without a camera nothing is cleared and the child is not visited; the caller learns of it
// through a warning in the log.
TEST_F(WorldTest, WithoutActiveCameraNothingIsDrawn) {
    movra_test::LogCapture capture;
    world->activeCamera = nullptr;
    world->render(graphics, nullptr, 0xFFFF);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(graphics->calls.empty());
    EXPECT_EQ(graphics->currentCamera.ptr, nullptr);
    EXPECT_TRUE(capture.contains("WARNING |"));
    EXPECT_TRUE(capture.contains("no active camera"));
}

// A null background adds no entry, so the camera moves from index 0 to index 1 once a background
// is set.
TEST_F(WorldTest, ReferencesListBackgroundThenCameraThenChildren) {
    core::Vector<render::Object3D*> list;
    EXPECT_EQ(world->getReferences(&list), 2);
    ASSERT_EQ(list.size, 2);
    EXPECT_EQ(list[0], camera.ptr);
    EXPECT_EQ(list[1], world->getChild(0));

    world->background = new Background();
    list.clear();
    EXPECT_EQ(world->getReferences(&list), 3);
    EXPECT_EQ(list[0], world->background.ptr);
    EXPECT_EQ(list[1], camera.ptr);
}

// The camera is both the active camera and child 1. Duplicating the world copies it twice, so
// moving the copy's child does not move the copy's view.
TEST_F(WorldTest, DuplicateCopiesCameraBackgroundAndChildren) {
    world->addChild(camera);
    core::Ref<World> copy = static_cast<World*>(world->duplicate());
    ASSERT_EQ(copy->getChildCount(), 2);
    EXPECT_EQ(copy->background.ptr, nullptr);
    ASSERT_NE(copy->activeCamera.ptr, nullptr);
    EXPECT_NE(copy->activeCamera.ptr, camera.ptr);
    EXPECT_NE(copy->activeCamera.ptr, copy->getChild(1))
        << "the camera copy stands apart from the children's";
    EXPECT_EQ(*copy->activeCamera->getCompositeTransform(), translation(0, 0, 10));
    // The copied child belongs to the copy, not to the world it came from.
    EXPECT_EQ(copy->getChild(0)->parent, copy.ptr);

    world->background = new Background();
    core::Ref<World> withBackground = static_cast<World*>(world->duplicate());
    ASSERT_NE(withBackground->background.ptr, nullptr);
    EXPECT_NE(withBackground->background.ptr, world->background.ptr);
}

// The ray starts at z = 5 and points down the z axis. The node reported is the child that was hit,
// not the world that passed the ray on.
TEST_F(WorldTest, PickGoesThroughTheChildren) {
    const float origin[3] = {0, 0, 5};
    const float direction[3] = {0, 0, -10};
    render::RayIntersection result;
    float hit = 0;
    EXPECT_TRUE(world->pick(-1, origin, direction, &result, nullptr, 0, &hit));
    EXPECT_EQ(result.node, world->getChild(0));
}

} // namespace
