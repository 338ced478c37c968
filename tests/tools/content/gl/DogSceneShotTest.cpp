// The dog of "Misc/dog2.m3g" in every clip, drawn from two sides.

#include "SceneShotFixture.h"

#include "scenes/DogMotion.h"
#include "scenes/DogScene.h"
#include "scenes/MeshBuilder.h"
#include "scenes/SceneKit.h"

#include "render/Group.h"
#include "render/Light.h"
#include "render/SkinnedMesh.h"
#include "slm/transform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using scenes::DogMotion;
using scenes::SceneKit;

// Builds the dog's scene in memory for each test, lights it, stands it on a ground quad and reads
// back pictures at chosen clip times. SetUp hangs camera, lights, ground and background on one
// world; view then poses that world, aims the camera, draws and returns the pixels, so a test
// picks just a time and an eye. TearDown drops the three references before the base class closes
// the renderer they were made for. One test counts coloured pixels, the other writes a sheet for
// each clip.
class DogSceneShotTest : public movra_test::SceneShotFixture {
protected:
    void SetUp() override {
        // The base comes first: it opens the renderer that the scene and the ground are built
        // with.
        SceneShotFixture::SetUp();
        world = scenes::DogScene::build(graphics);
        camera = new render::Camera();
        camera->setPerspective(30.0f, float(WIDTH) / float(HEIGHT), 0.1f, 100.0f);
        world->addChild(camera);
        world->activeCamera = camera;
        core::Ref<render::Light> sun = SceneKit::light(render::Light::DIRECTIONAL, 0xFFF4E0, 1.0f);
        // The eye is the origin, so the matrix only turns the light and carries no offset.
        sun->setTransform(
            slm::lookAt(slm::vec3(0, 0, 0), slm::vec3(-0.5f, -1.0f, -0.7f), slm::vec3(0, 1, 0)));
        world->addChild(sun);
        core::Ref<render::Light> fill = SceneKit::light(render::Light::DIRECTIONAL, 0x8090B0, 0.6f);
        fill->setTransform(slm::lookAt(slm::vec3(0, 0, 0), slm::vec3(0.7f, -0.3f, 0.6f), slm::vec3(0, 1, 0)));
        world->addChild(fill);
        world->addChild(SceneKit::light(render::Light::AMBIENT, 0x404850, 1.0f));
        scenes::MeshBuilder ground;
        ground.quad({-3, 0, 3}, {3, 0, 3}, {3, 0, -3}, {-3, 0, -3});
        world->addChild(SceneKit::mesh(
            ground, graphics, SceneKit::appearance(SceneKit::material(0x406030, 0xFF70A050, 0), nullptr)));
        background = new render::Background();
        background->color = 0xFF9CC8E8;
        world->background = background;
    }

    std::vector<unsigned char> view(int time, const slm::vec3& eye) {
        // Posing comes before drawing, or the picture would show the pose of the previous call.
        world->animate(time);
        camera->setTransform(slm::lookAt(eye, slm::vec3(0.0f, 0.3f, 0.0f), slm::vec3(0, 1, 0)));
        draw(world);
        return shot();
    }

    void TearDown() override {
        world = nullptr;
        camera = nullptr;
        background = nullptr;
        SceneShotFixture::TearDown();
    }

    core::Ref<render::World> world;
    core::Ref<render::Camera> camera;
    core::Ref<render::Background> background;
};

TEST_F(DogSceneShotTest, StandingDogCloseUp) {
    std::vector<std::vector<unsigned char>> frames;
    frames.push_back(view(DogMotion::frameTime(51), slm::vec3(1.3f, 0.55f, 0.9f)));
    keep(frames);
    // A golden coat fills a good part of the picture, and the red collar shows.
    int coat = 0, collar = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const unsigned char* p = at(frames[0], x, y);
            // Each comparison adds 0 or 1. A pixel of 210, 150, 70 counts as coat: its green lies
            // between 90 and 190 and red leads blue by 140.
            coat += p[0] > 170 && p[1] > 90 && p[1] < 190 && p[2] < 120 && p[0] - p[2] > 90;
            collar += p[0] > 150 && p[1] < 70 && p[2] < 70;
        }
    EXPECT_GT(coat, 20000);
    EXPECT_GT(collar, 200);
}

TEST_F(DogSceneShotTest, EveryClipDrawnFromTheSideAndTheFront) {
    for (const DogMotion::Clip& clip : DogMotion::clips()) {
        std::vector<std::vector<unsigned char>> frames;
        auto frameAt = [&](int i, int count) {
            // Both ends are included: frames 10 to 20 with a count of 6 give 10, 12, 14, 16, 18,
            // 20. The count must be at least 2, as it is divided by one less.
            return clip.firstFrame + (clip.lastFrame - clip.firstFrame) * i / (count - 1);
        };
        for (int i = 0; i < 6; ++i)
            frames.push_back(view(DogMotion::frameTime(frameAt(i, 6)), slm::vec3(2.1f, 0.55f, 0.0f)));
        for (int i = 0; i < 3; ++i)
            frames.push_back(view(DogMotion::frameTime(frameAt(i, 3)), slm::vec3(1.3f, 0.9f, 1.7f)));
        // Nine frames in three columns: two rows from the side, then one from the front.
        keep(frames, 3, clip.name);
    }
}

} // namespace
