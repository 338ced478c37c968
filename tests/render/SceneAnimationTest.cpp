/*
 * Checks that one animate call at the root of a scene reaches objects far below it and applies
 * their keyframe tracks. Two tests share the nested tree from deepScene, whose tracks come from
 * rampTrack, so the expected values are plain fractions of a linear ramp over 1000 time units.
 * Recording subclasses note the time before passing it on, which lets one test check delivery and
 * the other the effect. The last test binds a mesh to an animated bone and checks that both move
 * in a single pass.
 */
#include "core/Ref.h"
#include "render/AnimationController.h"
#include "render/AnimationTrack.h"
#include "render/Appearance.h"
#include "render/Group.h"
#include "render/KeyframeSequence.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/SkinnedMesh.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "render/World.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using render::AnimationTrack;
using render::KeyframeSequence;

// A material and a light that remember the last world time they were animated at.
class RecordingMaterial : public render::Material {
public:
    // Notes the time, then hands over to the base class and returns its result, so the material's
    // own tracks still run while it is being observed.
    int animate(int worldTime) override {
        lastTime = worldTime;
        return Material::animate(worldTime);
    }
    // Starts at a value that no test passes as a time, so a material that was not reached cannot
    // match by chance.
    int lastTime = -1;
};

class RecordingLight : public render::Light {
public:
    int animate(int worldTime) override {
        lastTime = worldTime;
        return Light::animate(worldTime);
    }
    int lastTime = -1;
};

class SceneAnimationTest : public movra_test::EngineFixture {
public:
    // A LINEAR track from the values at time 0 to those at time 1000.
    static AnimationTrack* rampTrack(int property, std::vector<float> from, std::vector<float> to) {
        // The size of from sets the component count of both keyframes, so to must hold at least as
        // many values: {0} and {4} give one component, {0, 0, 0} and {10, 20, 30} give three.
        int components = static_cast<int>(from.size());
        auto* sequence = new KeyframeSequence(2, components, KeyframeSequence::LINEAR);
        sequence->setKeyframe(0, 0, from.data());
        sequence->setKeyframe(1, 1000, to.data());
        // An index, not a count: the two keyframes are numbered 0 and 1.
        sequence->validRangeLast = 1;
        sequence->repeatMode = KeyframeSequence::CONSTANT;
        sequence->duration = 1000;
        return new AnimationTrack(new render::AnimationController(), sequence, property);
    }

    // Builds a mesh of one triangle and leaves its positions unset, because the tests that use it
    // look at tracks and not at geometry. The appearance list runs parallel to the index buffer
    // list, one entry each.
    static render::Mesh* meshWith(render::Appearance* appearance) {
        auto* positions = new render::VertexArray(3, 3, 2, 0);
        auto* buffer = new render::VertexBuffer(nullptr, render::VertexBuffer::USAGE_STATIC);
        buffer->setPositions(positions, 1.0f, nullptr);
        unsigned short indices[3] = {0, 1, 2};
        core::Vector<core::Ref<render::IndexBuffer>> indexBuffers;
        indexBuffers.push_back(new render::TriangleListArray(3, indices, 0));
        core::Vector<core::Ref<render::Appearance>> appearances;
        appearances.push_back(appearance);
        return new render::Mesh(buffer, indexBuffers, appearances);
    }
};

// World, two groups, then a mesh whose appearance holds the material, and a light.
struct DeepScene {
    // The one owning reference in the struct. The raw pointers below refer to objects inside this
    // tree, so they must not be used once world is released.
    core::Ref<render::World> world;
    render::Group* inner;
    RecordingMaterial* material;
    RecordingLight* light;
};

DeepScene deepScene() {
    DeepScene scene;
    scene.world = new render::World();
    auto* outer = new render::Group();
    scene.inner = new render::Group();
    scene.world->addChild(outer);
    outer->addChild(scene.inner);

    scene.material = new RecordingMaterial();
    scene.material->addAnimationTrack(
        SceneAnimationTest::rampTrack(AnimationTrack::EMISSIVE_COLOR, {0, 0, 0}, {0, 1, 0}));
    auto* appearance = new render::Appearance();
    appearance->material = scene.material;
    scene.inner->addChild(SceneAnimationTest::meshWith(appearance));

    scene.light = new RecordingLight();
    scene.light->addAnimationTrack(SceneAnimationTest::rampTrack(AnimationTrack::INTENSITY, {0}, {4}));
    scene.inner->addChild(scene.light);
    scene.inner->addAnimationTrack(
        SceneAnimationTest::rampTrack(AnimationTrack::TRANSLATION, {0, 0, 0}, {10, 20, 30}));
    return scene;
}

TEST_F(SceneAnimationTest, AnimatingAWorldReachesMaterialsAndLightsDeepInTheTree) {
    DeepScene scene = deepScene();
    EXPECT_EQ(scene.world->animate(500), 0);
    EXPECT_EQ(scene.material->lastTime, 500);
    EXPECT_EQ(scene.light->lastTime, 500);
    // Goes back to an earlier time, so the pass may not assume that world time grows.
    scene.world->animate(250);
    EXPECT_EQ(scene.material->lastTime, 250);
    EXPECT_EQ(scene.light->lastTime, 250);
}

TEST_F(SceneAnimationTest, AnimatingAWorldAppliesTheTracksDeepInTheTree) {
    DeepScene scene = deepScene();
    scene.world->animate(500);
    // Halfway up the green ramp is 0.5 x 255 = 127.5, cut to 127 or 0x7F. At 250 it is 63.75, cut
    // to 63 or 0x3F.
    EXPECT_EQ(scene.material->emissiveColor, 0x00007F00u);
    EXPECT_EQ(scene.light->intensity, 2.0f);
    EXPECT_EQ(scene.inner->translation.y, 10.0f);
    scene.world->animate(250);
    EXPECT_EQ(scene.material->emissiveColor, 0x00003F00u);
    EXPECT_EQ(scene.light->intensity, 1.0f);
}

TEST_F(SceneAnimationTest, AnimatedBonesMoveTheSkinInTheSamePass) {
    core::Ref<render::Group> scene(new render::Group());
    core::Ref<render::Group> skeleton(new render::Group());
    auto* bone = new render::Group();
    skeleton->addChild(bone);
    bone->addAnimationTrack(rampTrack(AnimationTrack::TRANSLATION, {0, 0, 0}, {0, 0, 8}));

    short raw[9] = {1000, 0, 0, 0, 1000, 0, 0, 0, 1000};
    auto* positions = new render::VertexArray(3, 3, 2, 0);
    positions->set(3, raw);
    auto* buffer = new render::VertexBuffer(nullptr, render::VertexBuffer::USAGE_STATIC);
    buffer->setPositions(positions, 0.001f, nullptr);
    unsigned short indices[3] = {0, 1, 2};
    core::Vector<core::Ref<render::IndexBuffer>> indexBuffers;
    indexBuffers.push_back(new render::TriangleListArray(3, indices, 0));
    core::Vector<core::Ref<render::Appearance>> appearances;
    appearances.push_back(core::Ref<render::Appearance>());
    auto* mesh = new render::SkinnedMesh(buffer, indexBuffers, appearances, skeleton);
    // Binds vertices 0 to 2 with weight 1 while the bone is still untranslated, so the whole
    // animated offset shows up as movement of the skin.
    mesh->addTransform(bone, 1, 0, 3);
    scene->addChild(mesh);

    // The bone's track gives z = 4 at this time. If the skin were computed before the track was
    // applied, z would still be 0.
    scene->animate(500);
    // The scale is read after the pass, since skinning rewrites the stored shorts together with
    // their scale.
    float z = buffer->positions->shortData[2] * buffer->positionScale;
    EXPECT_NEAR(z, 4.0f, 2.0f * buffer->positionScale);
}

} // namespace
