#pragma once

// The menu screens drawn on a 1280 x 720 window through the OpenGL back end, with the
// shipped content, the game's font, the shared assets over a recording audio manager,
// the level catalogue and a screen machine with its pause snapshot. Frames are read
// back as the application draws them and kept as <test name>_<shot>.png beside the
// test binary.

#include "../../RecordingAudio.h"
#include "../ScreenShot.h"
#include "Assets.h"
#include "Font.h"
#include "GameEngine.h"
#include "GameSettings.h"
#include "GameState.h"
#include "Globals.h"
#include "LevelInfo.h"
#include "SoundManager.h"
#include "common/PngWriter.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "framework/RendererSettings.h"
#include "hal/Display.h"
#include "hal/GLExtensions.h"
#include "hal/InputState.h"
#include "render/Font2D.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "support/DisplayFixture.h"
#include "support/FrameReadback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace screens_test {

class ScreenDrawFixture : public movra_test::DisplayFixture {
protected:
    enum { WIDTH = 1280, HEIGHT = 720 };

    void SetUp() override {
        DisplayFixture::SetUp();
        ASSERT_EQ(WIDTH, GameSettings::screenWidth);
        ASSERT_EQ(HEIGHT, GameSettings::screenHeight);
        savedScheme = GameSettings::controlScheme;
        GameSettings::controlScheme = 0;
        GameSettings::endingReached = 0;
        GameSettings::currentLevel = 0;
        soundMuted = false;

        display = HAL::Display::createDisplayHandle(descriptor("ScreenDrawTest", WIDTH, HEIGHT));
        framework::RendererSettings settings = rendererSettings();
        settings.batcherShift = 10;
        openRenderer(graphics, display, settings);
        gameRenderer = graphics;
        core::FileSystem* files = core::FileSystem::get();
        files->addArchive(new core::FileArchive(core::String(MOVRA_GAME_DIR "/Media/"), false),
                          core::String(""));
        files->addArchive(new core::FileArchive(core::String(MOVRA_GAME_DIR "/Sound/"), false),
                          core::String(""));

        manager = new movra_test::RecordingAudioManager(&log);
        sound = new SoundManager(manager);
        soundManager = sound;
        assets = new Assets();
        font = new Font(core::String("Misc/font2.xml"));
        font->letterSpacing = -2.5f;
        gameFont = font;
        font->Measure();
        levels = new LevelInfo();
        levelInfo = levels;
        levels->Load();
        engine = new GameEngine();
        gameEngine = engine;
        engine->Set();
    }

    void TearDown() override {
        screen = nullptr;
        gameEngine = nullptr;
        engine = nullptr;
        levelInfo = nullptr;
        levels = nullptr;
        gameFont = nullptr;
        font = nullptr;
        assets = nullptr;
        soundManager = nullptr;
        sound = nullptr;
        gameRenderer = nullptr;
        globals->defaultFont = nullptr;
        graphics->releaseDefaultObjects();
        graphics = nullptr;
        display = nullptr;
        GameSettings::controlScheme = savedScheme;
        GameSettings::endingReached = 0;
        soundMuted = false;
        DisplayFixture::TearDown();
    }

    // Makes the screen current in its slot and enters it.
    void show(int index, GameState* made) {
        screen = made;
        engine->screens.resize(GameEngine::SCREEN_COUNT, core::Ref<GameState>());
        engine->screens.data[index] = made;
        engine->current = index;
        made->Enter();
    }

    // A frame of the screen as the application runs it: the update, then the render
    // between the frame's begin and end.
    void frame(float seconds = 1.0f / 60.0f) {
        HAL::updateTouchRecord(0.5f, 0.5f, 0.0f);
        screen->Update(0.0f, seconds);
        graphics->bindTarget();
        screen->Render();
        graphics->releaseTarget();
    }

    // Reads the current frame back before it is presented.
    Shot readBack(int width, int height) {
        graphics->flushBatchers();
        Shot shot;
        shot.width = width;
        shot.height = height;
        shot.rgb = movra_test::FrameReadback::withoutAlpha(movra_test::FrameReadback::rgba(width, height));
        return shot;
    }

    // Draws the screen once more and keeps the frame as <test name>_<name>.png.
    Shot shoot(const std::string& name) {
        graphics->bindTarget();
        screen->Render();
        Shot shot = readBack(WIDTH, HEIGHT);
        graphics->releaseTarget();
        keep(shot, name);
        return shot;
    }

    static void keep(const Shot& shot, const std::string& name) {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        EXPECT_TRUE(tools::writePng(test + "_" + name + ".png", shot.width, shot.height, 3, shot.rgb.data()));
    }

    core::Ref<HAL::Display> display;
    core::Ref<render::OGLES1_Graphics3D> graphics;
    std::vector<std::string> log;
    movra_test::RecordingAudioManager* manager = nullptr;
    core::Ref<SoundManager> sound;
    core::Ref<Assets> assets;
    core::Ref<Font> font;
    core::Ref<LevelInfo> levels;
    core::Ref<GameEngine> engine;
    core::Ref<GameState> screen;
    int savedScheme = 0;
};

} // namespace screens_test
