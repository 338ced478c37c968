// The straight test level loaded with each theme and drawn on a real window from a
// fixed camera behind its start: the theme's world, the merged blocks and the bones,
// read back from the frame. Each frame is kept as <test name>_<theme>.png beside the
// test binary.

#include "GameSettings.h"
#include "Globals.h"
#include "Level.h"
#include "LevelInfo.h"
#include "SceneLookup.h"
#include "audio/IAudioSource.h"
#include "common/PngWriter.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "framework/RendererSettings.h"
#include "hal/Display.h"
#include "hal/GLExtensions.h"
#include "levels/MapCompiler.h"
#include "render/Camera.h"
#include "render/Font2D.h"
#include "render/World.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "replay/GameGlobals.h"
#include "replay/SilentAudioSource.h"
#include "slm/transform.h"
#include "support/DisplayFixture.h"
#include "support/FrameReadback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The game's content without its level maps, so that the test level stands in for
// level 1.
class ContentWithoutMaps : public core::FileArchive {
public:
    ContentWithoutMaps() : core::FileArchive(core::String(MOVRA_GAME_DIR "/Media/"), false) {}
    bool exists(const core::String& name, int flags) override {
        return std::string(name.c_str()).rfind("Levels/", 0) != 0 && core::FileArchive::exists(name, flags);
    }
};

double luminance(const unsigned char* p) {
    return 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
}

class LevelDrawTest : public movra_test::DisplayFixture, public ::testing::WithParamInterface<int> {
protected:
    enum { WIDTH = 640, HEIGHT = 360 };

    void SetUp() override {
        DisplayFixture::SetUp();
        display = HAL::Display::createDisplayHandle(descriptor("LevelDrawTest", WIDTH, HEIGHT));
        framework::RendererSettings settings = rendererSettings();
        settings.batcherShift = 10;
        openRenderer(graphics, display, settings);
        gameRenderer = graphics;

        // The game's content, and the test level as level 1 beside it.
        std::string pattern = (std::filesystem::temp_directory_path() / "movra-leveldraw-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        root = pattern + "/";
        std::filesystem::create_directories(root + "Levels");
        std::ifstream in(std::string(MOVRA_SOURCE_DIR) + "/tests/game/data/straight.txt", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<unsigned char> map = MapCompiler::compile(text, "straight.txt");
        std::ofstream(root + "Levels/level1.map", std::ios::binary)
            .write(reinterpret_cast<const char*>(map.data()), static_cast<std::streamsize>(map.size()));
        core::FileSystem::get()->addArchive(new ContentWithoutMaps(), core::String(""));
        core::FileSystem::get()->addArchive(new core::FileArchive(core::String(root.c_str()), false),
                                            core::String(""));

        catalogue = new LevelInfo();
        catalogue->themes.push_back(static_cast<char>(GetParam()));
        catalogue->goldenBones.push_back(LevelGoldenBones());
        levelInfo = catalogue;
        GameSettings::currentLevel = 0;
        for (audio::IAudioSource*& song : songs)
            song = &silent;
        boneSound = &silent;
        goldenBoneSound = &silent;
    }

    void TearDown() override {
        level = nullptr;
        world = nullptr;
        camera = nullptr;
        forgetGameGlobals();
        catalogue = nullptr;
        globals->defaultFont = nullptr;
        graphics->releaseDefaultObjects();
        graphics = nullptr;
        display = nullptr;
        DisplayFixture::TearDown();
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    // The theme's world with a perspective camera behind the level's start, looking
    // down the track.
    void loadLevel() {
        world =
            LoadWorld(core::String("Themes/Theme") + core::String(GetParam()) + core::String("/world.m3g"));
        ASSERT_TRUE(world);
        level = new Level();
        level->LoadLevel(0);
        level->Reset();
        const slm::vec3 start = level->startPosition;
        camera = new render::Camera();
        camera->setPerspective(60.0f, float(WIDTH) / float(HEIGHT), 0.1f, 300.0f);
        camera->setTransform(slm::lookAt(start + slm::vec3(0.5f, 2.2f, -2.5f),
                                         start + slm::vec3(0.5f, 0.6f, 8.0f), slm::vec3(0.0f, 1.0f, 0.0f)));
        world->addChild(camera);
        world->activeCamera = camera;
    }

    // Draws the world, then the level at its start when withLevel is set, and reads
    // the frame back, top row first, RGBA.
    std::vector<unsigned char> drawFrame(bool withLevel) {
        graphics->bindTarget();
        slm::mat4 identity(1.0f);
        world->render(graphics, &identity, render::World::FLAG_CLEAR_BACKGROUND);
        if (withLevel) {
            float speed = 0.0f, speedCap = 0.0f;
            bool collected = false;
            level->Render(1.0f, level->startPosition, speed, speedCap, collected);
        }
        graphics->flushBatchers();
        std::vector<unsigned char> pixels = movra_test::FrameReadback::rgba(WIDTH, HEIGHT);
        graphics->releaseTarget();
        return pixels;
    }

    void keep(const std::vector<unsigned char>& pixels) const {
        const std::vector<unsigned char> rgb = movra_test::FrameReadback::withoutAlpha(pixels);
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        EXPECT_TRUE(tools::writePng(name + ".png", WIDTH, HEIGHT, 3, rgb.data()));
    }

    // The pixels that differ between two frames by more than a little.
    static std::vector<int> changed(const std::vector<unsigned char>& a,
                                    const std::vector<unsigned char>& b) {
        std::vector<int> indexes;
        for (int i = 0; i < WIDTH * HEIGHT; ++i) {
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(int(a[size_t(i) * 4 + c]) - int(b[size_t(i) * 4 + c]));
            if (d > 24)
                indexes.push_back(i);
        }
        return indexes;
    }

    std::string root;
    core::Ref<HAL::Display> display;
    core::Ref<render::Graphics3D> graphics;
    core::Ref<LevelInfo> catalogue;
    core::Ref<Level> level;
    core::Ref<render::World> world;
    core::Ref<render::Camera> camera;
    SilentAudioSource silent{"testi"};
};

TEST_P(LevelDrawTest, TheLevelShowsItsTexturedBlocksAndBonesFromTheStart) {
    loadLevel();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(level->parts.size, 1);
    const std::vector<unsigned char> scenery = drawFrame(false);
    const std::vector<unsigned char> full = drawFrame(true);
    keep(full);

    // The blocks: the floor fills much of the lower half, and it is textured, not flat.
    // (The flat grass tufts of some themes come close to the backdrop's colour, and the
    // random tufts fall anew with every change of the map's records.)
    const std::vector<int> blocks = changed(scenery, full);
    int lower = 0;
    double sum = 0, squares = 0;
    for (int i : blocks) {
        lower += i / WIDTH > HEIGHT / 2;
        const double l = luminance(&full[size_t(i) * 4]);
        sum += l;
        squares += l * l;
    }
    EXPECT_GT(lower, WIDTH * HEIGHT / 10) << "the floor below the start";
    ASSERT_FALSE(blocks.empty());
    const double mean = sum / blocks.size();
    const double deviation = std::sqrt(std::max(0.0, squares / blocks.size() - mean * mean));
    EXPECT_GT(deviation, 6.0) << "the block faces show their texture";
    EXPECT_GT(mean, 30.0) << "the blocks are lit";

    // The bones: the same frame without them differs where they stand, in bright pixels.
    for (int b = 0; b < level->bones.size; ++b)
        level->bones[b]->active = false;
    const std::vector<unsigned char> boneless = drawFrame(true);
    const std::vector<int> bones = changed(boneless, full);
    int bright = 0;
    for (int i : bones)
        bright += luminance(&full[size_t(i) * 4]) > 150;
    EXPECT_GT(bones.size(), 80u) << "the bones and their shadows";
    EXPECT_GT(bright, 40) << "the bones are light against the level";
}

INSTANTIATE_TEST_SUITE_P(Themes, LevelDrawTest, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Theme" + std::to_string(info.param);
                         });

} // namespace
