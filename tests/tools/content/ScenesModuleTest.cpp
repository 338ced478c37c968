/*
 * Builds the named scenes, writes each as file bytes, reads them back through the engine's loader
 * and checks the objects that come out, so a failure may lie in the builder, the writer or the
 * loader. Most tests go through load(), which also keeps the world referenced in the fixture until
 * TearDown; the raw pointers taken from a world stay good for the whole test because of that.
 * Children are looked up by fixed index, so their order in a scene is part of what is checked. The
 * final test adds up the memory of several scenes held together.
 */
#include "SceneFileFixture.h"

#include "scenes/EndingScene.h"
#include "scenes/ObstacleScene.h"

#include "core/EngineGlobals.h"
#include "core/MemoryManager.h"
#include "render/AnimationTrack.h"
#include "render/Group.h"
#include "render/IndexBuffer.h"
#include "render/KeyframeSequence.h"
#include "render/Light.h"
#include "render/Mesh.h"
#include "render/SkinnedMesh.h"
#include "render/Texture2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Adds helpers for walking a loaded scene and measuring its meshes. The engine comes from the base
// class and is new for each test.
class ScenesModuleTest : public movra_test::SceneFileFixture {
protected:
    // Every object the root reaches, each once.
    static std::vector<render::Object3D*> reachable(render::Object3D* root) {
        // Breadth-first walk in which order is both the queue and the result. It grows while the
        // loop runs, so the loop goes by index: a push_back may move the storage and would break
        // an iterator. The seen set lets a texture or sequence shared by several owners in only
        // once and ends the walk on cycles. The root must not be null, as it is asked for its
        // references at once.
        std::vector<render::Object3D*> order = {root};
        std::set<render::Object3D*> seen = {root};
        for (size_t i = 0; i < order.size(); ++i) {
            core::Vector<render::Object3D*> references;
            order[i]->getReferences(&references);
            for (int k = 0; k < references.size; ++k)
                if (references[k] && seen.insert(references[k]).second)
                    order.push_back(references[k]);
        }
        return order;
    }

    // The mesh's positions after scale and bias.
    static void bounds(render::Mesh* mesh, slm::vec3& mn, slm::vec3& mx) {
        float lo[3], hi[3];
        mesh->getBoundingBox(lo, hi, nullptr);
        mn = slm::vec3(lo[0], lo[1], lo[2]);
        mx = slm::vec3(hi[0], hi[1], hi[2]);
    }

    // The same file in each of the five theme folders: "world.m3g" gives Themes/Theme1/world.m3g
    // up to Themes/Theme5/world.m3g.
    static std::vector<std::string> themeFiles(const char* file) {
        std::vector<std::string> names;
        for (int theme = 1; theme <= 5; ++theme)
            names.push_back("Themes/Theme" + std::to_string(theme) + "/" + file);
        return names;
    }
};

TEST_F(ScenesModuleTest, EverySceneFileLoadsWithItsWorldAsTheOnlyRoot) {
    for (const std::string& name : ScenesModule::fileNames()) {
        SCOPED_TRACE(name);
        // Uses read() instead of load(), because load() turns a wrong number of roots and a root
        // of the wrong type into the same null.
        core::Vector<core::Ref<render::Object3D>> objects = read(bytesOf(name), name);
        ASSERT_EQ(1, objects.size);
        EXPECT_NE(nullptr, dynamic_cast<render::World*>(objects[0].ptr));
    }
    // The loop above would pass on an empty list, so the number is pinned as well. Five theme
    // worlds, five obstacle files and the dog, speed lines, title and ending files make 14.
    EXPECT_EQ(14u, ScenesModule::fileNames().size());
}

TEST_F(ScenesModuleTest, EveryBuildWritesTheSameBytes) {
    for (const std::string& name : ScenesModule::fileNames()) {
        SCOPED_TRACE(name);
        // Each call builds the scene afresh, so the bytes match only if nothing in them depends on
        // addresses, on leftover memory or on what was built before. Two failed builds would give
        // equal empty vectors, but bytesOf() reports those itself.
        EXPECT_EQ(bytesOf(name), bytesOf(name));
    }
}

TEST_F(ScenesModuleTest, ThemeWorldsHoldTheirLightsAndTheBackdropWhereTheGameLooksThem) {
    for (const std::string& name : themeFiles("world.m3g")) {
        SCOPED_TRACE(name);
        render::World* world = load(name);
        ASSERT_NE(nullptr, world);
        // Child 4 is the highest index read below.
        ASSERT_GE(world->getChildCount(), 5);
        for (int i : {2, 3}) {
            render::Light* light = dynamic_cast<render::Light*>(world->getChild(i));
            ASSERT_NE(nullptr, light) << "child " << i;
            EXPECT_EQ(render::Light::DIRECTIONAL, light->mode);
        }
        // Only rules out a mesh in the first two places; the kind of node that stands there is
        // left open.
        for (int i : {0, 1})
            EXPECT_EQ(nullptr, dynamic_cast<render::Mesh*>(world->getChild(i))) << "child " << i;
        render::Mesh* backdrop = dynamic_cast<render::Mesh*>(world->getChild(4));
        ASSERT_NE(nullptr, backdrop);
        render::Appearance* look = backdrop->getAppearance(0);
        ASSERT_NE(nullptr, look);
        EXPECT_NE(nullptr, look->material.ptr);
        // The size is asserted before textures[0] is touched, since a failed EXPECT would carry on
        // into the access.
        ASSERT_GE(look->textures.size, 1);
        EXPECT_NE(nullptr, look->textures[0].ptr);
        // Large, and facing -z where it stands in front of the camera.
        slm::vec3 mn, mx;
        bounds(backdrop, mn, mx);
        EXPECT_GT(mx.x - mn.x, 200.0f);
        EXPECT_GT(mx.y - mn.y, 200.0f);
        EXPECT_LT(mn.y, 0.0f);
        render::VertexBuffer* vertices = backdrop->getVertexBuffer();
        // Looks for the vertex closest to the vertical axis, by |x| + |z| in scaled units; height
        // plays no part. Positions are three shorts to a vertex, hence v * 3. Among equally near
        // vertices the first is kept.
        int front = -1;
        float nearest = 1e9f;
        for (int v = 0; v < vertices->positions->getVertexCount(); ++v) {
            const short* p = &vertices->positions->shortData[v * 3];
            float d = std::fabs(p[0] * vertices->positionScale) + std::fabs(p[2] * vertices->positionScale);
            if (d < nearest) {
                nearest = d;
                front = v;
            }
        }
        // With no vertices front is still -1, and the normal lookup below would read before the
        // start of the array.
        ASSERT_GE(front, 0);
        EXPECT_LT(nearest, 10.0f);
        const short* n = &vertices->normals->shortData[front * 3];
        // Normals are shorts too. With 32767 standing for 1, a unit normal below -30000 in z has a
        // cosine above 0.915, so it is within about 24 degrees of straight -z.
        EXPECT_LT(n[2], -30000);
        EXPECT_NE(nullptr, world->background.ptr);
    }
}

TEST_F(ScenesModuleTest, ObstacleScenesHoldNineCellSizedMeshesOnOneTexture) {
    for (const std::string& name : themeFiles("Obstacles.m3g")) {
        SCOPED_TRACE(name);
        render::World* world = load(name);
        ASSERT_NE(nullptr, world);
        ASSERT_GE(world->getChildCount(), 9);
        // Taken from the first mesh and compared by address with the others: nine equal copies of
        // the texture would fail, it must be one object.
        render::Texture2D* shared = nullptr;
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(i);
            render::Mesh* mesh = dynamic_cast<render::Mesh*>(world->getChild(i));
            ASSERT_NE(nullptr, mesh);
            render::VertexBuffer* vertices = mesh->getVertexBuffer();
            ASSERT_NE(nullptr, vertices->positions.ptr);
            // The shorts are read through shortData, here by way of the bounds and below for the
            // texture coordinates, so two-byte components are required.
            EXPECT_EQ(2, vertices->positions->componentSize);
            ASSERT_NE(nullptr, vertices->normals.ptr);
            EXPECT_EQ(2, vertices->normals->componentSize);
            ASSERT_GE(vertices->texCoords.size, 1);
            render::VertexArray* uv = vertices->texCoords[0]->array;
            ASSERT_NE(nullptr, uv);
            EXPECT_EQ(2, uv->componentCount);
            EXPECT_EQ(2, uv->componentSize);
            // The level clamps the shared texture: every coordinate lies on it.
            const float scale = vertices->texCoords[0]->scale;
            // Two shorts, u and v, to a vertex, so the loop runs over twice the vertex count. It
            // asserts, so one bad mesh stops at its first stray coordinate instead of reporting
            // hundreds.
            for (int k = 0; k < uv->getVertexCount() * 2; ++k) {
                float value = uv->shortData[k] * scale;
                ASSERT_GE(value, 0.0f);
                ASSERT_LE(value, 1.0f);
            }
            ASSERT_EQ(1, mesh->getSubmeshCount());
            EXPECT_EQ(render::IndexBuffer::TRIANGLE_LIST, mesh->getIndexBuffer(0)->primitiveType);
            render::Appearance* look = mesh->getAppearance(0);
            ASSERT_NE(nullptr, look);
            ASSERT_GE(look->textures.size, 1);
            if (i == 0)
                shared = look->textures[0];
            EXPECT_EQ(shared, look->textures[0].ptr);

            slm::vec3 mn, mx;
            bounds(mesh, mn, mx);
            // Nothing reaches below the ground at y = 0. The small allowance is for positions that
            // are stored as scaled shorts.
            EXPECT_GE(mn.y, -0.001f);
            // Meshes before FINISH keep 0.1 clear of each side of the unit cell and are between
            // 0.3 and 0.8 high. FINISH fills the cell's full width in x and rises above 1.4; those
            // after it fill the full length in z and are 1 high. Moving FINISH therefore changes
            // which limits a mesh must meet.
            if (i < scenes::ObstacleScene::FINISH) {
                EXPECT_GE(mn.x, 0.1f);
                EXPECT_LE(mx.x, 0.9f);
                EXPECT_GE(mn.z, 0.1f);
                EXPECT_LE(mx.z, 0.9f);
                EXPECT_LE(mx.y, 0.8f);
                EXPECT_GT(mx.y, 0.3f);
            } else if (i == scenes::ObstacleScene::FINISH) {
                EXPECT_NEAR(mn.x, 0.0f, 0.01f);
                EXPECT_NEAR(mx.x, 1.0f, 0.01f);
                EXPECT_GT(mx.y, 1.4f);
            } else {
                EXPECT_NEAR(mn.z, 0.0f, 0.01f);
                EXPECT_NEAR(mx.z, 1.0f, 0.01f);
                EXPECT_NEAR(mx.y, 1.0f, 0.01f);
            }
        }
        ASSERT_NE(nullptr, shared);
        EXPECT_NE(nullptr, shared->image.ptr);
    }
}

TEST_F(ScenesModuleTest, SpeedLinesAreAFlatSquareWithAnAlphaTextureClearInTheMiddle) {
    render::World* world = load("Misc/speedlines.m3g");
    ASSERT_NE(nullptr, world);
    render::Mesh* lines = dynamic_cast<render::Mesh*>(world->getChild(0));
    ASSERT_NE(nullptr, lines);
    slm::vec3 mn, mx;
    bounds(lines, mn, mx);
    // A square of 44 units a side, centred on the origin.
    EXPECT_NEAR(mn.x, -22.0f, 0.01f);
    EXPECT_NEAR(mx.x, 22.0f, 0.01f);
    EXPECT_NEAR(mn.y, -22.0f, 0.01f);
    EXPECT_NEAR(mx.y, 22.0f, 0.01f);
    // Compared exactly, unlike x and y: after scale and bias the flat axis must come out as zero
    // itself.
    EXPECT_EQ(0.0f, mn.z);
    EXPECT_EQ(0.0f, mx.z);
    render::Appearance* look = lines->getAppearance(0);
    ASSERT_NE(nullptr, look);
    EXPECT_NE(nullptr, look->compositingMode.ptr);
    EXPECT_NE(nullptr, look->material.ptr);
    ASSERT_GE(look->textures.size, 1);
    render::Image2D* image = look->textures[0]->image;
    ASSERT_NE(nullptr, image);
    // The alpha lookup below steps four bytes a pixel and takes the fourth, which holds for RGBA
    // only.
    ASSERT_EQ(render::Image2D::RGBA, image->format);
    const unsigned char* pixels = image->getPixels();
    auto alpha = [&](int x, int y) { return pixels[(y * image->width + x) * 4 + 3]; };
    EXPECT_EQ(0, alpha(image->width / 2, image->height / 2));
    // Counts the pixels of row 4, near one edge of the image, with alpha above 64. At least five
    // are needed, so an image that is clear all over fails although its middle is right.
    int streaked = 0;
    for (int x = 0; x < image->width; ++x)
        streaked += alpha(x, 4) > 64;
    EXPECT_GT(streaked, 4);
}

TEST_F(ScenesModuleTest, EndingCamerasFlyInOverTenSecondsAndTheLastStretchJoinsUp) {
    render::World* world = load("Misc/ending.m3g");
    ASSERT_NE(nullptr, world);
    ASSERT_GE(world->getChildCount(), 7);
    // Children 3 to 6 are meshes that are never drawn; each serves as a moving point, carried by
    // its single translation track.
    for (int i = 3; i <= 6; ++i) {
        SCOPED_TRACE(i);
        render::Mesh* marker = dynamic_cast<render::Mesh*>(world->getChild(i));
        ASSERT_NE(nullptr, marker);
        EXPECT_FALSE(marker->renderingEnabled);
        ASSERT_EQ(1, marker->getAnimationTrackCount());
        render::AnimationTrack* track = marker->getAnimationTrack(0);
        EXPECT_EQ(render::AnimationTrack::TRANSLATION, track->property);
        const render::KeyframeSequence* keys = track->sequence;
        // The last key must lie at 10 s or later, so the track has keys for the whole flight.
        EXPECT_GE(keys->keyTimes[keys->getKeyframeCount() - 1].time, 10000);
    }
    bool lit = false;
    for (int i = 0; i < world->getChildCount(); ++i)
        lit = lit || dynamic_cast<render::Light*>(world->getChild(i));
    EXPECT_TRUE(lit);

    // Every node stands the same at 8.666 s and at 10 s, where the credits loop.
    auto pose = [&](int time) {
        // Animating changes the world in place, so the matrices are copied out before the next
        // call. The walk visits the same graph in the same order each time, which makes entry n
        // the same node in every list.
        world->animate(time);
        std::vector<slm::mat4> poses;
        for (render::Object3D* object : reachable(world))
            if (render::Node* node = dynamic_cast<render::Node*>(object))
                poses.push_back(*node->getCompositeTransform());
        return poses;
    };
    std::vector<slm::mat4> start = pose(0), settled = pose(scenes::EndingScene::SETTLE_MS),
                           end = pose(scenes::EndingScene::END_MS);
    ASSERT_EQ(settled.size(), end.size());
    for (size_t n = 0; n < end.size(); ++n)
        for (int k = 0; k < 16; ++k)
            ASSERT_NEAR(settled[n][k], end[n][k], 1e-3f) << "node " << n;
    // The static cast relies on the loop above, which has already asserted that child 3 is a mesh.
    render::Mesh* eye = static_cast<render::Mesh*>(world->getChild(3));
    world->animate(0);
    // A copy, as the next animate() overwrites the translation. Equal poses at the two late times
    // would also come from a scene that never moves; the distance of more than 3 units shows that
    // it does.
    slm::vec3 first = eye->translation;
    world->animate(scenes::EndingScene::SETTLE_MS);
    EXPECT_GT(slm::length(first - eye->translation), 3.0f);
    EXPECT_NE(slm::vec3(0.0f, 0.0f, 0.0f), eye->translation);
}

TEST_F(ScenesModuleTest, TitleSceneIsLitAndLoopsForever) {
    render::World* world = load("Misc/start.m3g");
    ASSERT_NE(nullptr, world);
    int lights = 0, dogs = 0, loops = 0;
    for (render::Object3D* object : reachable(world)) {
        if (dynamic_cast<render::Light*>(object))
            ++lights;
        if (dynamic_cast<render::SkinnedMesh*>(object))
            ++dogs;
        // Each sequence counts once, however many tracks share it.
        if (render::KeyframeSequence* keys = dynamic_cast<render::KeyframeSequence*>(object)) {
            EXPECT_EQ(render::KeyframeSequence::LOOP, keys->repeatMode);
            // The duration must go beyond the last key, which leaves time to move from that key
            // back to the first before the loop starts again.
            EXPECT_GT(keys->duration, keys->keyTimes[keys->getKeyframeCount() - 1].time);
            ++loops;
        }
    }
    EXPECT_GE(lights, 2);
    EXPECT_EQ(1, dogs);
    // Also shows that the checks on the sequences ran at all.
    EXPECT_GT(loops, 20);
}

#if !defined(MOVRA_SANITIZE)
TEST_F(ScenesModuleTest, TheScenesTheGameHoldsAtOnceLeaveMostOfItsPoolFree) {
    // The game keeps the dog, the speed lines, the title scene, the ending twice and
    // one theme's world and obstacles loaded together.
    const int before = core::engineGlobals->memoryManager->usedBytes;
    // load() keeps a reference to each world, so none is freed before the measurement and the
    // sizes add up. The ending is loaded twice on purpose, as two separate worlds.
    for (const char* name : {"Misc/dog2.m3g", "Misc/speedlines.m3g", "Misc/start.m3g", "Misc/ending.m3g",
                             "Misc/ending.m3g", "Themes/Theme1/world.m3g", "Themes/Theme1/Obstacles.m3g"})
        ASSERT_NE(nullptr, load(name));
    // 6291456 bytes for all seven together, counted from what was in use before the first was
    // loaded.
    EXPECT_LT(core::engineGlobals->memoryManager->usedBytes - before, 6 * 1024 * 1024);
}
#endif

} // namespace
