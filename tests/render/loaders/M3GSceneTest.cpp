/*
 * Loads a generated M3G world through the fixture and checks both its static structure and its
 * animation. The fixture's load fills the object list, root picks the typed world from it, and the
 * children are then reached by index, so the checks depend on child order. The later part calls
 * animate on that one world at four times and compares the mesh position and the material colour
 * with the expected interpolation.
 */
#include "M3GFixture.h"

#include "render/Appearance.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/SkinnedMesh.h"
#include "render/Texture2D.h"
#include "render/World.h"

#include <cmath>

using namespace loader_test;

namespace {

class M3GSceneTest : public M3GFixture {};

// One channel of 0x..RRGGBB as a fraction.
float channel(unsigned int color, int shift) {
    return static_cast<float>((color >> shift) & 0xFF) / 255.0f;
}

TEST_F(M3GSceneTest, AnimatedWorldLoadsAndFollowsItsKeyframes) {
    load(M3GScenes::animatedWorld());
    ASSERT_EQ(1, objects.size);
    render::World* world = root<render::World>();
    ASSERT_NE(nullptr, world);
    ASSERT_EQ(5, world->getChildCount());
    auto* quad = dynamic_cast<render::Mesh*>(world->getChild(0));
    auto* skin = dynamic_cast<render::SkinnedMesh*>(world->getChild(1));
    auto* camera = dynamic_cast<render::Camera*>(world->getChild(2));
    ASSERT_NE(nullptr, quad);
    ASSERT_NE(nullptr, skin);
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(camera, world->activeCamera.get());
    EXPECT_EQ(render::Light::AMBIENT, dynamic_cast<render::Light*>(world->getChild(3))->mode);
    EXPECT_EQ(render::Light::DIRECTIONAL, dynamic_cast<render::Light*>(world->getChild(4))->mode);
    EXPECT_EQ(5.0f, camera->translation.z);

    render::Appearance* look = quad->getAppearance(0);
    ASSERT_NE(nullptr, look);
    ASSERT_EQ(1, look->textures.size);
    render::Texture2D* texture = look->textures[0];
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(2, texture->width);
    EXPECT_EQ(render::Texture2D::FUNC_REPLACE, texture->blending);
    render::Material* material = look->material;
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(1, quad->getAnimationTrackCount());
    EXPECT_EQ(1, material->getAnimationTrackCount());
    EXPECT_EQ(2, skin->bones.size);

    // Keys at 0 and 1000: the mesh slides from x 0 to 2, the diffuse colour
    // goes from red to blue; after the last key the constant sequence (duration
    // 2000) moves back toward the first key.
    struct Sample {
        int time;
        float fraction;
    } samples[] = {{0, 0.0f}, {250, 0.25f}, {1000, 1.0f}, {1500, 0.5f}};
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.time);
        world->animate(s.time);
        EXPECT_NEAR(2.0f * s.fraction, quad->translation.x, 1e-5f);
        EXPECT_EQ(0.0f, quad->translation.y);
        unsigned int diffuse = material->diffuseColor;
        // Colours are stored as bytes, so the tolerance is one step of 1/255: at time 250 the blue
        // part is 0.25 * 255 = 63.75, which no byte can hold.
        EXPECT_NEAR(1.0f - s.fraction, channel(diffuse, 16), 1.0f / 255.0f);
        EXPECT_NEAR(0.0f, channel(diffuse, 8), 1.0f / 255.0f);
        EXPECT_NEAR(s.fraction, channel(diffuse, 0), 1.0f / 255.0f);
        EXPECT_EQ(0xFFu, diffuse >> 24);
    }
    // The skinned bar is at rest: its positions stay where the file put them.
    render::VertexBuffer* bar = skin->getVertexBuffer();
    // Entry 7 is y of the third vertex with three components per vertex (2 * 3 + 1). The raw short
    // becomes a coordinate only after the buffer's scale and bias are applied.
    float y = bar->positions->shortData[7] * bar->positionScale + bar->positionBias[1];
    EXPECT_NEAR(1.0f, y, 0.01f);
}

} // namespace
