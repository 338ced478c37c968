// The dog drawn on a real window at the start of the first level, in its theme's
// world, through the game's camera rig: standing, running and jumping, with its
// shadow on the ground. Each test keeps its frame as screenshots/<suite>.<test>.png
// in the test's working folder.

#include "Camera.h"
#include "Globals.h"
#include "Input.h"
#include "Level.h"
#include "LevelGoldenBones.h"
#include "LevelInfo.h"
#include "Player.h"
#include "SceneLookup.h"
#include "audio/IAudioSource.h"
#include "common/PngWriter.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "framework/RendererSettings.h"
#include "hal/Display.h"
#include "hal/GLExtensions.h"
#include "render/Font2D.h"
#include "render/World.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "replay/GameGlobals.h"
#include "replay/SilentAudioSource.h"
#include "slm/transform.h"
#include "support/DisplayFixture.h"
#include "support/FrameReadback.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class PlayerDrawTest : public movra_test::DisplayFixture {
protected:
    enum { WIDTH = 960, HEIGHT = 540 };

    void SetUp() override {
        options.poolSize = 20971520;
        DisplayFixture::SetUp();
        display = HAL::Display::createDisplayHandle(descriptor("PlayerDrawTest", WIDTH, HEIGHT));
        framework::RendererSettings settings = rendererSettings();
        settings.defaultLight = false;
        openRenderer(graphics, display, settings);
        globals->graphics3D = graphics.ptr;
        gameRenderer = graphics;
        core::FileSystem::get()->addArchive(
            new core::FileArchive(core::String(MOVRA_GAME_DIR "/Media/"), false), core::String());

        // The first level, of theme 1, as the catalogue would list it.
        catalogue = new LevelInfo();
        catalogue->themes.push_back(1);
        LevelGoldenBones bones;
        bones.collected.push_back(false);
        catalogue->goldenBones.push_back(bones);
        levelInfo = catalogue;
        for (audio::IAudioSource*& song : songs)
            song = &silence;

        level = new Level();
        level->LoadLevel(0);
        world = LoadWorld("Themes/Theme1/world.m3g");
        ASSERT_NE(world, nullptr);
        dogWorld = LoadWorld("Misc/dog2.m3g");
        ASSERT_NE(dogWorld, nullptr);
        core::Ref<render::Mesh> dog = GetChildGroupMesh(dogWorld, 0);
        ASSERT_NE(dog, nullptr);

        input = new Input();
        player = new Player(input);
        player->Initialize(dog, level->dogShadowSprite, level->smokeSprite);
        player->Reset(level);
        camera = new Camera(player->transform);
        camera->Reset(player->transform);
        // The rig settles beside the waiting dog; the backdrop follows it as in play.
        for (int i = 0; i < 60; ++i)
            camera->Update(*player, 1.0f, true);
        backdrop = GetChildMesh(world, 4);
        ASSERT_NE(backdrop, nullptr);
        const slm::vec3 eye = camera->Position();
        backdrop->setTranslation(15.0f, eye.y - 36.0f, eye.z + 120.0f);

        // A close view of the dog from ahead and to its left.
        closeUp = new render::Camera();
        closeUp->setPerspective(40.0f, float(WIDTH) / float(HEIGHT), 0.1f, 300.0f);
        const slm::vec3 centre(player->transform.m[12] + 0.25f, player->transform.m[13] + 0.2f,
                               player->transform.m[14] + 0.25f);
        closeUp->setTransform(slm::lookAt(centre + slm::vec3(1.3f, 0.7f, 1.2f), centre, slm::vec3(0, 1, 0)));
    }

    void TearDown() override {
        world = nullptr;
        backdrop = nullptr;
        closeUp = nullptr;
        dogWorld = nullptr;
        camera = nullptr;
        player = nullptr;
        input = nullptr;
        level = nullptr;
        forgetGameGlobals();
        catalogue = nullptr;
        globals->graphics3D = nullptr;
        globals->defaultFont = nullptr;
        if (graphics)
            graphics->releaseDefaultObjects();
        graphics = nullptr;
        display = nullptr;
        DisplayFixture::TearDown();
    }

    // The clip at a third of its length, as the game animates the model.
    void pose(const char* clip) {
        player->animation.Play(clip);
        const AnimationRange& range = player->animation.ranges[player->animation.current];
        const int time = player->animation.Update((range.endMs - range.startMs) / 3000.0f);
        player->model->animate(time);
        player->UpdateTransform();
    }

    // One frame as the game draws a level: the world, the level's frame, the dog.
    std::vector<unsigned char> frame(bool withPlayer) {
        graphics->makeCurrent();
        graphics->frameActive = true;
        graphics->beginFrame();
        graphics->clear(nullptr);
        slm::mat4 identity(1.0f);
        graphics->currentScope = 0xFFFF;
        world->render(graphics, &identity, 0xFFFF);
        float speed = player->speed;
        float speedCap = player->speedCap;
        bool boneCollected = false;
        const slm::vec3 position(player->transform.m[12], player->transform.m[13], player->transform.m[14]);
        level->Render(0.0f, position, speed, speedCap, boneCollected);
        if (withPlayer)
            player->Render(0.0f);
        graphics->flushBatchers();
        std::vector<unsigned char> pixels = readBack();
        graphics->releaseTarget();
        return pixels;
    }

    std::vector<unsigned char> readBack() { return movra_test::FrameReadback::rgb(WIDTH, HEIGHT); }

    // screenshots/<suite>.<test>[-part].png
    void keep(const std::vector<unsigned char>& pixels, const std::string& part = "") {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        mkdir("screenshots", 0755);
        std::string path = std::string("screenshots/") + info->test_suite_name() + "." + info->name();
        if (!part.empty())
            path += "-" + part;
        EXPECT_TRUE(tools::writePng(path + ".png", WIDTH, HEIGHT, 3, pixels.data()));
    }

    static int brightness(const std::vector<unsigned char>& pixels, int i) {
        return pixels[i * 3] + pixels[i * 3 + 1] + pixels[i * 3 + 2];
    }

    // Draws the dog in the clip as the game's rig shows it at the start, then close up,
    // and checks in the close view that it and its shadow show: pixels the dog covers,
    // and ground pixels the shadow darkens.
    std::vector<unsigned char> drawClip(const char* clip) {
        pose(clip);
        world->activeCamera = camera->perspectiveCamera;
        keep(frame(true), "rig");
        world->activeCamera = closeUp;
        const std::vector<unsigned char> empty = frame(false);
        const std::vector<unsigned char> drawn = frame(true);
        // The same frame without the shadow tells the dog from its shadow.
        player->shadow->renderingEnabled = false;
        const std::vector<unsigned char> noShadow = frame(true);
        player->shadow->renderingEnabled = true;
        keep(drawn);

        int dogPixels = 0;
        int shadowPixels = 0;
        for (int i = 0; i < WIDTH * HEIGHT; ++i) {
            if (std::abs(brightness(noShadow, i) - brightness(empty, i)) > 30)
                ++dogPixels;
            if (brightness(drawn, i) + 30 < brightness(noShadow, i))
                ++shadowPixels;
        }
        EXPECT_GT(dogPixels, 2000) << clip;
        EXPECT_GT(shadowPixels, 200) << clip;
        return noShadow;
    }

    core::Ref<HAL::Display> display;
    core::Ref<render::OGLES1_Graphics3D> graphics;
    core::Ref<LevelInfo> catalogue;
    SilentAudioSource silence{"silent"};
    core::Ref<Level> level;
    core::Ref<render::World> world;
    core::Ref<render::Mesh> backdrop;
    core::Ref<render::Camera> closeUp;
    core::Ref<render::World> dogWorld;
    core::Ref<Input> input;
    core::Ref<Player> player;
    core::Ref<Camera> camera;
};

TEST_F(PlayerDrawTest, DogWaitsIdleWithItsShadowAtTheStart) {
    drawClip("IDLE");
}

TEST_F(PlayerDrawTest, DogRunsWithItsShadowAtTheStart) {
    const std::vector<unsigned char> idle = drawClip("IDLE");
    const std::vector<unsigned char> running = drawClip("RUN");
    int changed = 0;
    for (int i = 0; i < WIDTH * HEIGHT; ++i)
        changed += std::abs(brightness(idle, i) - brightness(running, i)) > 30;
    EXPECT_GT(changed, 200);
}

TEST_F(PlayerDrawTest, DogJumpsWithItsShadowAtTheStart) {
    const std::vector<unsigned char> idle = drawClip("IDLE");
    const std::vector<unsigned char> jumping = drawClip("JUMP");
    int changed = 0;
    for (int i = 0; i < WIDTH * HEIGHT; ++i)
        changed += std::abs(brightness(idle, i) - brightness(jumping, i)) > 30;
    EXPECT_GT(changed, 200);
}

} // namespace
