// The whole game run in-process under the X server of the test run (Xvfb) through the
// play-through harness, driven by touches at the buttons' centres and keys: into a level,
// its pause menu with RESUME, RESTART and EXIT, the level's finish back to the level
// selection, the title's CREDITS, and the last level's finish on to the credits over the
// ending scene. Levels 1 and 20 are the straight test level, so the run does not hang on
// the shipped maps. The running level, the pause menu, the finish panel and both credits
// modes are kept as <test name>_<screen>.png beside the test binary and checked where
// the layout puts things.

#include "../ScreenShot.h"
#include "GameEngine.h"
#include "GameSettings.h"
#include "Globals.h"
#include "audio/IAudioSource.h"
#include "screens/Credits.h"
#include "screens/Levelselect.h"
#include "screens/PauseMenu.h"
#include "support/game/PlayThrough.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#if defined(MOVRA_SANITIZE)
// The X, GL and SDL libraries keep memory until exit; weak, so that another test of the
// binary may say the same.
extern "C" __attribute__((weak)) const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

namespace {

using movra_test::PlayThrough;
using screens_test::Rgb;
using screens_test::Shot;

PlayThrough::Options window() {
    PlayThrough::Options options;
    options.backend = PlayThrough::OPENGL;
    return options;
}

bool orange(const Rgb& p) {
    return p.r > 200 && p.g > 90 && p.g < 175 && p.b < 80;
}

class GameRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buffer[4096];
        ASSERT_NE(nullptr, getcwd(buffer, sizeof buffer));
        here = buffer;
        play.reset(new PlayThrough(window()));
    }
    void TearDown() override { play.reset(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i)
            play->Frame();
    }
    // Presses and releases at the point, with frames between as a hand would take; the
    // release's frame is the last one, so the click's switch has happened and nothing
    // after it has run.
    void click(float x, float y) {
        play->Release();
        frames(2);
        play->Touch(x, y);
        frames(3);
        play->Release();
        frames(1);
    }
    void press(int key) {
        play->SetKey(key, true);
        frames(1);
        play->SetKey(key, false);
    }
    int current() const { return play->Engine().current; }
    slm::vec3 dogAt() const {
        const slm::mat4& t = play->GetPlayer().transform;
        return slm::vec3(t.m[12], t.m[13], t.m[14]);
    }
    // The next frame, read back as presented and kept as <test name>_<name>.png.
    Shot shoot(const std::string& name) {
        play->Capture(true);
        frames(1);
        play->Capture(false);
        Shot shot;
        shot.width = GameSettings::screenWidth;
        shot.height = GameSettings::screenHeight;
        shot.rgb = play->CapturedFrame();
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        EXPECT_TRUE(play->SaveFrame(here + "/" + test + "_" + name + ".png"));
        return shot;
    }
    // Plays until the finish panel shows: W held from the fifth frame of the level on.
    void finish() {
        const int start = play->FrameNumber();
        play->Run(2000, {{'W', start + 5, start + 10}}, [this] { return play->GetPlayer().finishPanel; });
        ASSERT_TRUE(play->GetPlayer().finishPanel);
        frames(30);
    }
    void checkSongZeroLoops() const {
        EXPECT_TRUE(songs[0]->isPlaying());
        EXPECT_TRUE(songs[0]->isLooping());
    }

    std::string here;
    std::unique_ptr<PlayThrough> play;
};

TEST_F(GameRunTest, ALevelPausedResumedRestartedLeftAndFinishedThenTheCredits) {
    play->WriteLevel(0, PlayThrough::TestLevelSource("straight.txt"));
    play->Start();
    frames(20);
    ASSERT_EQ(GameEngine::MAIN_MENU, current());
    click(882.8f, 522.0f);
    ASSERT_EQ(GameEngine::MAP, current());
    click(256.0f, 175.6f);
    ASSERT_EQ(GameEngine::LEVELSELECT, current());
    click(640.0f, 612.6f);
    ASSERT_EQ(GameEngine::GAME, current());
    ASSERT_EQ(0, GameSettings::currentLevel);
    const slm::vec3 start = dogAt();
    const int entries = play->Entries();

    // Running: the HUD's pause button, times and knob over the level.
    play->SetKey('W', true);
    frames(5);
    play->SetKey('W', false);
    frames(85);
    ASSERT_FALSE(play->GetPlayer().finishPanel);
    ASSERT_GT(play->GetGame().levelTime, 0);
    const Shot running = shoot("running");
    EXPECT_GT(running.count(66, 66, 45, 45, [](const Rgb& p) { return p.r > 120 && p.r > p.b + 25; }), 1500)
        << "the see-through orange pause button";
    EXPECT_GT(running.count(1140, 40, 130, 35, orange), 300) << "the elapsed time";
    EXPECT_GT(running.colours(640, 400, 400, 250), 40) << "the level";

    // The pause button pauses: the menu over the greyed last frame.
    click(66.0f, 66.0f);
    ASSERT_EQ(GameEngine::PAUSE_MENU, current());
    const int pausedTime = play->GetGame().levelTime;
    const slm::vec3 pausedAt = dogAt();
    frames(10);
    const Shot paused = shoot("pause");
    EXPECT_GT(paused.count(640, 360, 80, 80, [](const Rgb& p) { return p.g > 130 && p.g > p.r + 30; }), 8000)
        << "RESUME";
    EXPECT_GT(paused.count(90, 90, 60, 60, [](const Rgb& p) { return p.b > 130 && p.b > p.r + 60; }), 4000)
        << "RESTART";
    EXPECT_GT(paused.count(90, 630, 60, 60, [](const Rgb& p) { return p.r > 180 && p.r > p.g + 60; }), 4000)
        << "EXIT";
    EXPECT_GT(paused.colours(1000, 400, 250, 250), 20) << "the level behind";
    EXPECT_EQ(0, paused.count(1000, 400, 250, 250, [](const Rgb& p) {
        return std::max({p.r, p.g, p.b}) > 125;
    })) << "greyed";
    EXPECT_EQ(pausedTime, play->GetGame().levelTime) << "the level stands while paused";

    // RESUME: the level goes on from where it stopped.
    click(640.0f, 360.0f);
    ASSERT_EQ(GameEngine::GAME, current());
    EXPECT_EQ(entries, play->Entries()) << "not entered again";
    EXPECT_EQ(pausedTime, play->GetGame().levelTime);
    EXPECT_EQ(pausedAt, dogAt());
    frames(30);
    EXPECT_GT(play->GetGame().levelTime, pausedTime);

    // E pauses too; RESTART starts the level again.
    press('E');
    ASSERT_EQ(GameEngine::PAUSE_MENU, current());
    click(90.0f, 90.0f);
    ASSERT_EQ(GameEngine::GAME, current());
    EXPECT_EQ(entries + 1, play->Entries());
    EXPECT_EQ(start, dogAt());
    EXPECT_FALSE(play->GetGame().running);
    frames(1);
    EXPECT_EQ(0, play->GetGame().levelTime) << "the clock starts again with the level's first update";

    // EXIT leaves to the level selection with the title song.
    frames(10);
    press('E');
    ASSERT_EQ(GameEngine::PAUSE_MENU, current());
    click(90.0f, 630.0f);
    ASSERT_EQ(GameEngine::LEVELSELECT, current());
    checkSongZeroLoops();

    // The level played to its finish; PLAY on the panel returns to the level selection.
    click(640.0f, 612.6f);
    ASSERT_EQ(GameEngine::GAME, current());
    finish();
    const Shot finished = shoot("finish");
    EXPECT_GT(finished.count(784, 600, 60, 60, [](const Rgb& p) { return p.g > 130 && p.g > p.r + 50; }),
              3000)
        << "PLAY";
    EXPECT_GT(finished.count(640, 220, 500, 80, orange), 3000) << "CONGRATULATIONS!";
    click(784.0f, 600.0f);
    ASSERT_EQ(GameEngine::LEVELSELECT, current());
    EXPECT_EQ(0, GameSettings::endingReached);
    EXPECT_GT(play->Levels().times[0].record, 0);

    // Back to the title and on to the credits, rising over the plain clear.
    click(1190.0f, 630.0f);
    ASSERT_EQ(GameEngine::MAP, current());
    click(1190.0f, 630.0f);
    ASSERT_EQ(GameEngine::MAIN_MENU, current());
    click(90.0f, 630.0f);
    ASSERT_EQ(GameEngine::CREDITS, current());
    checkSongZeroLoops();
    frames(60);
    const Credits& credits = static_cast<Credits&>(*play->Engine().CurrentScreen());
    EXPECT_NEAR(36.0f, credits.scroll, 0.01f) << "a second of frames";
    const Shot rising = shoot("credits");
    EXPECT_EQ(0, rising.count(640, 150, 640, 150, [](const Rgb& p) { return p.brightness() > 8; }))
        << "the picture's top edge still below the middle";
    EXPECT_GT(rising.count(640, 555, 400, 90, orange), 15000) << "Movra";
    EXPECT_GT(rising.count(1190, 630, 60, 60, [](const Rgb& p) { return p.r > 200 && p.r > p.g + 60; }), 4000)
        << "BACK";
    click(1190.0f, 630.0f);
    EXPECT_EQ(GameEngine::MAIN_MENU, current());
}

TEST_F(GameRunTest, FinishingTheLastLevelShowsTheCreditsOverTheEndingScene) {
    movra_test::LevelDescription last;
    last.name = "Home at Last";
    last.group = 5;
    last.theme = 5;
    play->WriteLevel(19, PlayThrough::TestLevelSource("straight.txt"), last);
    play->Start();
    frames(20);
    click(882.8f, 522.0f);
    ASSERT_EQ(GameEngine::MAP, current());
    // FINAL, the fifth card.
    click(1027.0f, 176.0f);
    ASSERT_EQ(GameEngine::LEVELSELECT, current());
    ASSERT_EQ(4, GameSettings::currentLevelGroup);
    Levelselect& selection = static_cast<Levelselect&>(*play->Engine().CurrentScreen());
    ASSERT_EQ(6, selection.buttons.size) << "levels 17 to 20, BACK and PLAY";
    EXPECT_EQ(20, selection.buttons[3]->value);
    click(90.0f, 630.0f);
    EXPECT_EQ(3, selection.selected);
    click(640.0f, 612.6f);
    ASSERT_EQ(GameEngine::GAME, current());
    ASSERT_EQ(19, GameSettings::currentLevel);

    finish();
    click(784.0f, 600.0f);
    ASSERT_EQ(GameEngine::CREDITS, current());
    EXPECT_EQ(1, GameSettings::endingReached);
    checkSongZeroLoops();
    const Credits& credits = static_cast<Credits&>(*play->Engine().CurrentScreen());
    EXPECT_EQ(2048, credits.picture->cropHeight);

    // Three seconds in: the scene above, the picture rising slowly from the middle.
    frames(180);
    EXPECT_NEAR(150.0f, credits.scroll, 0.01f);
    EXPECT_EQ(180 * 16, credits.endingClock) << "whole milliseconds a frame";
    const Shot ending = shoot("ending");
    EXPECT_GT(ending.colours(640, 160, 620, 150), 12) << "the ending scene";
    EXPECT_EQ(0, ending.count(640, 160, 620, 150, [](const Rgb& p) { return p.brightness() < 8; }))
        << "lit all over, not the clear";
    EXPECT_GT(ending.count(640, 540, 400, 90, orange), 15000) << "Movra over the scene";
    EXPECT_GT(ending.count(1190, 630, 60, 60, [](const Rgb& p) { return p.r > 200 && p.r > p.g + 60; }), 4000)
        << "BACK";
}

} // namespace
