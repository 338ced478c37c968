#pragma once

// The menu screens' world without a window: the headless renderer, a temporary Media/
// folder with the built font and menu pictures (and a title scene of the tests' own),
// the built Sound/ folder, a recording audio manager, the shared assets, an empty level
// catalogue the tests fill, and a screen machine whose seven slots hold recording
// screens until a test puts a real one in.

#include "../RecordingAudio.h"
#include "Assets.h"
#include "Font.h"
#include "GameEngine.h"
#include "GameSettings.h"
#include "GameState.h"
#include "Globals.h"
#include "LevelInfo.h"
#include "SoundManager.h"
#include "headless/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace screens_test {

// Notes its Enter calls in the shared log.
class RecordingScreen : public GameState {
public:
    RecordingScreen(std::vector<std::string>* log, int index) : log(log), index(index) {}
    void Update(float, float) override {}
    void Render() override {}
    void Load() override {}
    void Enter() override { log->push_back("Enter(" + std::to_string(index) + ")"); }
    std::vector<std::string>* log;
    int index;
};

class ScreenFixture : public ::testing::Test {
protected:
    struct Level {
        int group = 1;
        bool unlocked = true;
        int theme = 1;
        int record = 0;
        int gold = 20000;
        int silver = 25000;
        int bronze = 30000;
        std::vector<bool> goldenBones = {false};
    };

    void SetUp() override;
    void TearDown() override;

    // Appends a level to the catalogue.
    void addLevel(const Level& level);
    // Levels of the groups, each unlocked unless its group's entry says how many of
    // its last levels are locked.
    void addGroup(int group, int levels, int locked = 0);

    // Puts the screen into its slot, makes it current and enters it.
    template <class S> S* install(int index, S* screen) {
        engine->screens.data[index] = screen;
        engine->current = index;
        screen->Enter();
        return screen;
    }

    // Frames of the current screen with the mouse at a screen pixel (pressed or not),
    // each an update with the step followed by a render.
    void frame(float seconds = 1.0f / 60.0f);
    void touch(float x, float y);
    void release();
    // Releases, presses at the point for a frame and releases again: a click.
    void click(float x, float y);

    // The log lines that are song calls (sources 6 to 10), without the click sounds.
    std::vector<std::string> songCalls() const;
    // The song calls a restart of song 0 makes.
    static std::vector<std::string> songRestart();

    std::unique_ptr<headless::HeadlessEngine> headlessEngine;
    std::vector<std::string> log;
    movra_test::RecordingAudioManager* manager = nullptr;
    core::Ref<SoundManager> sound;
    core::Ref<Assets> assets;
    core::Ref<Font> font;
    core::Ref<LevelInfo> levels;
    core::Ref<GameEngine> engine;
    std::string media;
    float pressX = 0.0f;
    float pressY = 0.0f;
    bool pressed = false;
};

} // namespace screens_test
