// The title scene and the ending, read back from their files and drawn the way their
// screens draw them: the title from the title screen's eye, the ending along the
// credits' camera path.

#include "SceneShotFixture.h"

#include "scenes/EndingScene.h"
#include "scenes/ScenesModule.h"

#include "core/MemoryStream.h"
#include "core/String.h"
#include "render/Mesh.h"
#include "render/loaders/Loader.h"
#include "slm/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class MenuSceneShotTest : public movra_test::SceneShotFixture {
protected:
    void TearDown() override {
        world = nullptr;
        camera = nullptr;
        SceneShotFixture::TearDown();
    }

    void load(const std::string& name) {
        core::Ref<render::World> built = ScenesModule::build(name, graphics);
        std::vector<unsigned char> bytes = ScenesModule::fileOf(built);
        built = nullptr;
        core::Ref<core::MemoryStream> stream =
            new core::MemoryStream(bytes.data(), static_cast<int>(bytes.size()), false);
        core::Vector<core::Ref<render::Object3D>> objects;
        render::Loader::loadStream(stream, core::String(name.c_str()), graphics, objects);
        ASSERT_EQ(1, objects.size);
        world = dynamic_cast<render::World*>(objects[0].ptr);
        ASSERT_NE(nullptr, world.ptr);
        camera = new render::Camera();
        camera->setPerspective(30.0f, 16.0f / 9.0f, 0.1f, 400.0f);
        world->activeCamera = camera;
    }

    core::Ref<render::World> world;
    core::Ref<render::Camera> camera;
};

TEST_F(MenuSceneShotTest, TitleSceneFromTheTitleScreensEye) {
    load("Misc/start.m3g");
    std::vector<std::vector<unsigned char>> frames;
    for (int time : {0, 700, 1900, 4300}) {
        float bob = 0.05f * std::cos(time * 0.05f / 100.0f);
        camera->setTransform(
            slm::lookAt(slm::vec3(-5.0f, 3.5f + bob, 4.7f), slm::vec3(1, 1, 1), slm::vec3(0, 1, 0)));
        world->animate(time);
        draw(world);
        frames.push_back(shot());
    }
    keep(frames, 2);
    // The name stands in the upper part of the picture in its five colours.
    const unsigned int letters[5] = {0xF4892A, 0x52B848, 0x3C7DE0, 0xE0403A, 0xFFDD3C};
    for (unsigned int colour : letters) {
        int near = 0;
        for (int y = 0; y < HEIGHT / 3; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const unsigned char* p = at(frames[0], x, y);
                int d = std::abs(p[0] - int(colour >> 16)) + std::abs(p[1] - int((colour >> 8) & 0xFF)) +
                        std::abs(p[2] - int(colour & 0xFF));
                near += d < 90;
            }
        EXPECT_GT(near, 500) << std::hex << colour;
    }
    // The dog runs: its frames differ.
    EXPECT_NE(frames[0], frames[1]);
}

TEST_F(MenuSceneShotTest, EndingAlongTheCreditsCameraPath) {
    load("Misc/ending.m3g");
    render::Mesh* eyeNode = dynamic_cast<render::Mesh*>(world->getChild(3));
    render::Mesh* targetNode = dynamic_cast<render::Mesh*>(world->getChild(4));
    ASSERT_NE(nullptr, eyeNode);
    ASSERT_NE(nullptr, targetNode);
    std::vector<std::vector<unsigned char>> frames;
    for (int time : {0, 3000, 6000, 8666, 9300, 10000}) {
        world->animate(time);
        slm::vec3 eye = eyeNode->translation - slm::vec3(0.0f, 1.0f, 0.0f);
        slm::vec3 target = targetNode->translation;
        camera->setTransform(slm::lookAt(eye, target, slm::vec3(0, 1, 0)));
        draw(world);
        frames.push_back(shot());
    }
    keep(frames, 2);
    // The camera flies in, and the credits' last stretch joins up: 8.666 s and 10 s
    // look alike.
    EXPECT_NE(frames[0], frames[3]);
    long difference = 0;
    for (size_t i = 0; i < frames[3].size(); ++i)
        difference += std::abs(int(frames[3][i]) - int(frames[5][i]));
    EXPECT_LT(difference, long(frames[3].size()));
}

} // namespace
