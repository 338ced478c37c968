// Each theme's world and obstacles, read back from their files, around a small test
// level seen as the game sees it: from behind the dog, the backdrop following the
// camera, the level's two lights set as a level sets them.

#include "SceneShotFixture.h"

#include "scenes/MeshBuilder.h"
#include "scenes/SceneKit.h"
#include "scenes/ScenesModule.h"
#include "scenes/ThemeStyle.h"

#include "core/MemoryStream.h"
#include "core/String.h"
#include "render/CompositingMode.h"
#include "render/Group.h"
#include "render/Image2D.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/SkinnedMesh.h"
#include "render/Texture2D.h"
#include "render/loaders/Loader.h"
#include "slm/transform.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using scenes::SceneKit;

// Sends each scene through the file writer and the loader, so the pictures show what a file holds
// and not just what was built in memory. load keeps the world it returns in loaded, and the tests
// work on raw pointers into it. A frame starts with the base's draw of a theme world, which brings
// camera, lights and backdrop; place then adds nodes from outside that world, a flush sends them
// out, and shot reads the pixels and ends the frame. Two tests go through the five themes, the
// third lays speed lines over the first one.
class ThemeSceneShotTest : public movra_test::SceneShotFixture {
protected:
    void TearDown() override {
        loaded.clear();
        SceneShotFixture::TearDown();
    }

    // Builds the named scene, writes it and reads the file back.
    render::World* load(const std::string& name) {
        core::Ref<render::World> built = ScenesModule::build(name, graphics);
        std::vector<unsigned char> bytes = ScenesModule::fileOf(built);
        core::Ref<core::MemoryStream> stream =
            new core::MemoryStream(bytes.data(), static_cast<int>(bytes.size()), false);
        core::Vector<core::Ref<render::Object3D>> objects;
        render::Loader::loadStream(stream, core::String(name.c_str()), graphics, objects);
        // These are EXPECT checks because an ASSERT can't return from a function that has a
        // result. A failed load therefore comes back as null, and the caller has to test for it.
        EXPECT_GE(objects.size, 1);
        render::World* world = objects.size ? dynamic_cast<render::World*>(objects[0].ptr) : nullptr;
        EXPECT_NE(nullptr, world) << name;
        // This reference keeps the world alive once objects goes out of scope; the caller gets
        // only a plain pointer.
        loaded.push_back(world);
        return world;
    }

    // Draws a node that is not part of the drawn world. The node's own transform acts first and m
    // then moves the result, so a scale set on the node does not stretch the distance in m. Call
    // it after draw, which clears the frame, and flush the batchers before reading pixels.
    void place(render::Node* node, const slm::mat4& m) {
        slm::mat4 transform = m * *node->getCompositeTransform();
        node->render(graphics, &transform, 0xFFFF);
    }

    // The theme's block texture from the game's Media folder, or null when the content
    // is not there.
    core::Ref<render::Texture2D> themeTexture(int theme, const char* file) {
        std::string path =
            std::string(MOVRA_GAME_DIR) + "/Media/Themes/Theme" + std::to_string(theme) + "/" + file;
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        // A missing file and an empty one both end here, since a stream that failed to open yields
        // no bytes. ground then passes the null on as its texture.
        if (bytes.empty())
            return nullptr;
        core::Ref<core::MemoryStream> stream =
            new core::MemoryStream(bytes.data(), static_cast<int>(bytes.size()), false);
        core::Vector<core::Ref<render::Object3D>> objects;
        render::Loader::loadStream(stream, core::String(), graphics, objects);
        render::Image2D* image = objects.size ? dynamic_cast<render::Image2D*>(objects[0].ptr) : nullptr;
        return image ? SceneKit::texture(graphics, image) : nullptr;
    }

    // Blocks of level ground: the theme's top texture on top, its side texture on the
    // sides, one repeat a cell, lit as the level lights its blocks.
    core::Ref<render::Group> ground(int theme, const std::vector<std::pair<slm::vec3, slm::vec3>>& boxes) {
        scenes::MeshBuilder tops, sides;
        for (const auto& box : boxes) {
            const slm::vec3 mn = box.first, mx = box.second;
            // World coordinates serve as texture coordinates: a box from x 8 to 13 runs u from 8
            // to 13, five repeats, and the pattern carries on across boxes that touch. Corners run
            // counterclockwise seen from outside, which makes the faces look outwards.
            tops.quad({mn.x, mx.y, mx.z}, {mx.x, mx.y, mx.z}, {mx.x, mx.y, mn.z}, {mn.x, mx.y, mn.z}, mn.x,
                      mn.z, mx.x, mx.z);
            // Three upright faces are made: the one at the smallest z, then the ones at the
            // largest and the smallest x. The far end and the underside get none.
            sides.quad({mx.x, mn.y, mn.z}, {mn.x, mn.y, mn.z}, {mn.x, mx.y, mn.z}, {mx.x, mx.y, mn.z}, mn.x,
                       mn.y, mx.x, mx.y);
            sides.quad({mx.x, mn.y, mx.z}, {mx.x, mn.y, mn.z}, {mx.x, mx.y, mn.z}, {mx.x, mx.y, mx.z}, mn.z,
                       mn.y, mx.z, mx.y);
            sides.quad({mn.x, mn.y, mn.z}, {mn.x, mn.y, mx.z}, {mn.x, mx.y, mx.z}, {mn.x, mx.y, mn.z}, mn.z,
                       mn.y, mx.z, mx.y);
        }
        const unsigned int tint = theme == 4 ? 0xFFFFFF : 0x8888AA;
        core::Ref<render::Group> group = new render::Group();
        group->addChild(SceneKit::mesh(tops, graphics,
                                       SceneKit::appearance(SceneKit::material(tint, 0xFFCCCCCC, 0),
                                                            themeTexture(theme, "ground2.png"))));
        group->addChild(SceneKit::mesh(
            sides, graphics,
            SceneKit::appearance(SceneKit::material(tint, 0xFFCCCCCC, 0), themeTexture(theme, "dirt.png"))));
        return group;
    }

    // Owns what load returned, in loading order. The first test loads the dog first and cuts the
    // list back to one entry after each theme, which frees the theme's two worlds while the dog's
    // mesh stays valid.
    std::vector<core::Ref<render::World>> loaded;
};

TEST_F(ThemeSceneShotTest, EachThemeWorldWithItsObstaclesAroundATestLevel) {
    render::World* dogScene = load("Misc/dog2.m3g");
    ASSERT_NE(nullptr, dogScene);
    // The mesh is the first child of the scene's first child. It is a plain pointer and lives only
    // as long as the first entry of loaded.
    render::Mesh* dog =
        dynamic_cast<render::Mesh*>(static_cast<render::Group*>(dogScene->getChild(0))->getChild(0));
    ASSERT_NE(nullptr, dog);
    std::vector<std::vector<unsigned char>> frames;
    for (int theme = 1; theme <= 5; ++theme) {
        SCOPED_TRACE(theme);
        const std::string folder = "Themes/Theme" + std::to_string(theme);
        render::World* world = load(folder + "/world.m3g");
        render::World* obstacles = load(folder + "/Obstacles.m3g");
        ASSERT_NE(nullptr, world);
        ASSERT_NE(nullptr, obstacles);
        const scenes::ThemeStyle& style = scenes::ThemeStyle::get(theme);

        core::Ref<render::Camera> camera = new render::Camera();
        camera->setPerspective(55.0f, 16.0f / 9.0f, 0.1f, 400.0f);
        world->activeCamera = camera;
        // Children are found by position: 2 and 3 are the lights, 4 the backdrop. The cast tells a
        // light from another kind of node but not one light from the other, so their order in the
        // file matters.
        render::Light* secondary = dynamic_cast<render::Light*>(world->getChild(2));
        render::Light* primary = dynamic_cast<render::Light*>(world->getChild(3));
        ASSERT_NE(nullptr, secondary);
        ASSERT_NE(nullptr, primary);
        primary->color = style.sun;
        primary->intensity = theme == 4 ? 2.5f : 1.1f;
        primary->setTransform(
            slm::lookAt(slm::vec3(0, 0, 0), slm::vec3(-0.3f, -1.0f, 0.5f), slm::vec3(0, 1, 0)));
        secondary->color = style.fill;
        secondary->intensity = theme == 4 ? 0.8f : 0.6f;
        secondary->setTransform(
            slm::lookAt(slm::vec3(0, 0, 0), slm::vec3(0.6f, -0.3f, -0.6f), slm::vec3(0, 1, 0)));

        const slm::vec3 dogAt(10.0f, 1.0f, 3.0f);
        const slm::vec3 focus = dogAt + slm::vec3(0.25f, 0.75f, 0.0f);
        // With the dog at 10, 1, 3 the focus is 10.25, 1.75, 3 and the eye 10.25, 3.05, 0: behind
        // the dog, looking along growing z.
        const slm::vec3 eye = focus + slm::vec3(0.0f, 1.3f, -3.0f);
        camera->setTransform(slm::lookAt(eye, focus, slm::vec3(0, 1, 0)));
        render::Mesh* backdrop = dynamic_cast<render::Mesh*>(world->getChild(4));
        ASSERT_NE(nullptr, backdrop);
        // Only y and z follow the eye, here to -32.95 and 120; x stays at 15.
        backdrop->setTranslation(15.0f, eye.y - 36.0f, eye.z + 120.0f);

        // A track five cells wide with a step, the obstacles, the beam and the finish.
        core::Ref<render::Group> track = ground(
            theme, {{slm::vec3(8, 0, 0), slm::vec3(13, 1, 40)}, {slm::vec3(8, 1, 26), slm::vec3(10, 2, 30)}});

        // The dog belongs to another world, so drawing this one does not pose it. The pose set
        // here serves both pictures of the theme.
        dog->animate(11433 + 300);
        draw(world);
        place(track, slm::mat4(1.0f));
        // The remainder spreads the seven over the track: x runs 8, 10, 12, 9, 11, 8, 10 while z
        // grows by 2.5 from 6 to 21. They stand at y 1, the top of the track.
        for (int i = 0; i < 7; ++i)
            place(obstacles->getChild(i),
                  slm::translate(slm::vec3(8.0f + (i * 2) % 5, 1.0f, 6.0f + 2.5f * i)));
        // Child 8 is repeated at z 27 to 30 and x 11, beside the step, which ends at x 10.
        for (int z = 0; z < 4; ++z)
            place(obstacles->getChild(8), slm::translate(slm::vec3(11.0f, 1.0f, 27.0f + z)));
        // One copy of child 7 for each of the track's five cells, x 8 to 12.
        for (int x = 8; x < 13; ++x)
            place(obstacles->getChild(7), slm::translate(slm::vec3(float(x), 1.0f, 36.0f)));
        // The scale acts before the move, so the dog shrinks about its own origin and still lands
        // at 10.25, 1, 3.
        place(dog, slm::translate(dogAt + slm::vec3(0.25f, 0.0f, 0.0f)) * slm::scale(0.58f));
        // draw flushed only its own world. Without this second flush, nodes still waiting in the
        // batchers would be missing from the picture.
        graphics->flushBatchers();
        frames.push_back(shot());

        // The same world looking back to the start, where the camera begins.
        camera->setTransform(slm::lookAt(dogAt + slm::vec3(-4.2f, 2.0f, 9.1f), focus, slm::vec3(0, 1, 0)));
        // A new frame starts cleared, so track, obstacles and dog have to be placed again. The
        // rows at z 27 and beyond are left out: the eye is at z 12.1 and looks the other way.
        draw(world);
        place(track, slm::mat4(1.0f));
        for (int i = 0; i < 7; ++i)
            place(obstacles->getChild(i),
                  slm::translate(slm::vec3(8.0f + (i * 2) % 5, 1.0f, 6.0f + 2.5f * i)));
        place(dog, slm::translate(dogAt + slm::vec3(0.25f, 0.0f, 0.0f)) * slm::scale(0.58f));
        graphics->flushBatchers();
        frames.push_back(shot());
        // One theme at a time, as the game holds them.
        loaded.resize(1);
    }
    // Each row of the sheet is one theme, the view from behind first. Those views have the even
    // indices, which is why the comparison below steps by two.
    keep(frames, 2);
    // Five different looks.
    for (size_t a = 0; a < frames.size(); a += 2)
        for (size_t b = a + 2; b < frames.size(); b += 2)
            EXPECT_NE(frames[a], frames[b]);
}

TEST_F(ThemeSceneShotTest, EveryObstacleOfEveryThemeCloseUp) {
    std::vector<std::vector<unsigned char>> frames;
    for (int theme = 1; theme <= 5; ++theme) {
        SCOPED_TRACE(theme);
        const std::string folder = "Themes/Theme" + std::to_string(theme);
        render::World* world = load(folder + "/world.m3g");
        render::World* obstacles = load(folder + "/Obstacles.m3g");
        ASSERT_NE(nullptr, world);
        ASSERT_NE(nullptr, obstacles);
        core::Ref<render::Camera> camera = new render::Camera();
        camera->setPerspective(45.0f, 16.0f / 9.0f, 0.1f, 400.0f);
        world->activeCamera = camera;
        const slm::vec3 eye(4.5f, 3.4f, -4.4f);
        camera->setTransform(slm::lookAt(eye, slm::vec3(4.5f, 1.3f, 1.6f), slm::vec3(0, 1, 0)));
        render::Mesh* backdrop = dynamic_cast<render::Mesh*>(world->getChild(4));
        backdrop->setTranslation(15.0f, eye.y - 36.0f, eye.z + 120.0f);
        scenes::MeshBuilder ground;
        // The top lies at y 1, where the obstacles are placed, and the box reaches past their x
        // range of 0 to 8 on both sides.
        ground.box(slm::vec3(-1, 0, 0), slm::vec3(10, 1, 3));
        // The OR fills the alpha byte of the style's ground colour, so the floor's colour is
        // opaque.
        core::Ref<render::Mesh> floor = SceneKit::mesh(
            ground, graphics,
            SceneKit::appearance(
                SceneKit::material(0x8888AA, 0xFF000000u | scenes::ThemeStyle::get(theme).ground, 0),
                nullptr));
        draw(world);
        place(floor, slm::mat4(1.0f));
        // All nine stand one unit apart in x; odd ones are set back to z 1.4 so that neighbours
        // hide less of each other.
        for (int i = 0; i < 9; ++i)
            place(obstacles->getChild(i), slm::translate(slm::vec3(float(i), 1.0f, i % 2 ? 1.4f : 0.2f)));
        graphics->flushBatchers();
        frames.push_back(shot());
        // Only after the shot, because world and obstacles point into this list.
        loaded.clear();
    }
    keep(frames, 2);
}

TEST_F(ThemeSceneShotTest, SpeedLinesOverTheRunningDog) {
    render::World* world = load("Themes/Theme1/world.m3g");
    render::World* lines = load("Misc/speedlines.m3g");
    ASSERT_NE(nullptr, world);
    ASSERT_NE(nullptr, lines);
    render::Mesh* streaks = dynamic_cast<render::Mesh*>(lines->getChild(0));
    ASSERT_NE(nullptr, streaks);
    // As the game sets them up: added light, fading white.
    streaks->getAppearance(0)->compositingMode->setBlending(render::CompositingMode::ALPHA_ADD);
    // The alpha byte 0xB2 is 178 of 255, about 70 percent.
    streaks->getAppearance(0)->material->setDiffuseColor(0xB2FFFFFF);
    streaks->setScale(1.3f, 1.5f, 1.0f);
    core::Ref<render::Camera> camera = new render::Camera();
    camera->setPerspective(55.0f, 16.0f / 9.0f, 0.1f, 400.0f);
    world->activeCamera = camera;
    const slm::vec3 focus(10.25f, 1.75f, 3.0f), eye = focus + slm::vec3(0.0f, 1.3f, -3.0f);
    camera->setTransform(slm::lookAt(eye, focus, slm::vec3(0, 1, 0)));
    static_cast<render::Mesh*>(world->getChild(4))->setTranslation(15.0f, eye.y - 36.0f, eye.z + 120.0f);
    core::Ref<render::Group> track = ground(1, {{slm::vec3(8, 0, 0), slm::vec3(13, 1, 40)}});
    draw(world);
    place(track, slm::mat4(1.0f));
    graphics->flushBatchers();
    // Read without ending the frame: the streaks go on top of this same picture, and the two can
    // then be compared pixel by pixel.
    std::vector<unsigned char> plain = readBack();
    // The screen camera: pixels from the lower left corner, looking down -z.
    core::Ref<render::Camera> screen = new render::Camera();
    screen->setOrthographic(0.0f, float(WIDTH), 0.0f, float(HEIGHT), 0.0f, 1000.0f);
    // Replaces the world's camera for what is drawn from here on; nothing is cleared, so the track
    // stays underneath.
    graphics->setCamera(screen, slm::mat4(1.0f));
    // From right to left: the streaks' own 1.3 by 1.5 scale, then 540 / 640 * 26 = 21.94 pixels a
    // unit, then the move to the middle of the picture. Depth -200 lies inside the camera's range
    // of 0 to 1000.
    const slm::mat4 placement = slm::translate(slm::vec3(WIDTH / 2, HEIGHT / 2, -200.0f)) *
                                slm::scale(float(HEIGHT) / 640.0f * 26.0f) *
                                *streaks->getCompositeTransform();
    graphics->currentScope = 0xFFFF;
    streaks->render(graphics, &placement, 0xFFFF);
    graphics->flushBatchers();
    std::vector<unsigned char> frame = shot();
    keep({frame});
    // The middle stays clear; towards the edges the streaks brighten the scene.
    auto brightness = [&](const std::vector<unsigned char>& pixels, int x0, int x1, int y0, int y1) {
        long sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c)
                    sum += at(pixels, x, y)[c];
        return sum;
    };
    const int cx = WIDTH / 2, cy = HEIGHT / 2;
    // Equal sums over the middle 120 by 120 pixels mean that the streaks added no light there.
    EXPECT_EQ(brightness(plain, cx - 60, cx + 60, cy - 60, cy + 60),
              brightness(frame, cx - 60, cx + 60, cy - 60, cy + 60));
    // The left strip must gain more than five percent: from 2000000 it has to pass 2100000.
    // Multiplying first matters, as 105 / 100 alone is 1 in whole numbers.
    EXPECT_GT(brightness(frame, 0, 60, 0, HEIGHT), brightness(plain, 0, 60, 0, HEIGHT) * 105 / 100);
}

} // namespace
