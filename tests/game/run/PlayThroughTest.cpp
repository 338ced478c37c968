// Whole levels played through the game's screen machine with scripted keys and touches:
// the straight test level to its finish panel, its record and golden bone in the saved
// description, PLAY on the panel, a failed save, the gap level's fall restart, repeated
// runs, and on a window the running level, the pause snapshot and the finish panel, kept
// as <test name>_*.png beside the test binary.

#include "support/game/PlayThrough.h"
#include "GameEngine.h"
#include "GameSettings.h"
#include "common/PngWriter.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(MOVRA_SANITIZE) && !defined(MOVRA_TEST_GL)
// The X, GL and SDL libraries of the windowed runs keep memory until exit.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

namespace {

using movra_test::PlayThrough;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string clipOf(Player& player) {
    return player.animation.GetCurrentName().c_str();
}

std::string testName() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Where the screenshots go: the test binary's working directory, before the harness
// moves into its copy of the content.
std::string outputPath(const std::string& suffix) {
    char buffer[4096];
    const std::string directory = getcwd(buffer, sizeof buffer) ? buffer : ".";
    return directory + "/" + testName() + suffix;
}

// Counts the updates whose level clock runs: the dog started, past its first start clip,
// and not in the finish after the update.
struct ClockCounter {
    explicit ClockCounter(PlayThrough& play) : play(play) {}
    void before() {
        const std::string clip = clipOf(play.GetPlayer());
        playing = play.GetGame().running && clip != "IDLE" && clip != "IDLE_RUN_1";
    }
    void after() {
        if (playing && !play.GetPlayer().finished)
            ++updates;
    }
    PlayThrough& play;
    bool playing = false;
    int updates = 0;
};

struct Finish {
    int frames;
    int clockUpdates;
    float z;
};

// Holds W on frames 5 to 10 (the dog then runs on its own) until the finish panel shows;
// each runs before every frame.
Finish playToThePanel(PlayThrough& play, const std::function<void(int)>& each = {}) {
    ClockCounter clock(play);
    const int frames = play.Run(
        3000, {{'W', 5, 10}},
        [&] {
            clock.after();
            return play.GetPlayer().finishPanel;
        },
        {},
        [&](int frame) {
            clock.before();
            if (each)
                each(frame);
        });
    return {frames, clock.updates, play.GetPlayer().transform.m[14]};
}

// Touches the pixel for a few frames after one without a touch, and lets go.
void click(PlayThrough& play, float x, float y) {
    const int at = play.FrameNumber() + 1;
    play.Run(8, {}, {}, {{x, y, at, at + 3}});
}

const float PLAY_X = 784.0f, PANEL_Y = 600.0f;

TEST(PlayThroughTest, TheStraightLevelFinishesWithTheClockOfItsPlayingUpdatesSavedAndPlayLeadsOn) {
    PlayThrough play;
    play.WriteLevel(0, PlayThrough::TestLevelSource("straight.txt"));
    play.Start();
    play.EnterLevel(0);
    bool climbed = false;
    const Finish finish = playToThePanel(
        play, [&](int) { climbed = climbed || clipOf(play.GetPlayer()) == "COLLISION_BLOCK"; });
    ASSERT_TRUE(play.GetPlayer().finishPanel) << "no finish after " << finish.frames << " frames";
    EXPECT_TRUE(climbed) << "the step is climbed";
    EXPECT_EQ(clipOf(play.GetPlayer()), "WIN");

    const int record = play.Levels().times[0].record;
    EXPECT_GT(finish.clockUpdates, 300);
    EXPECT_EQ(record, 16 * finish.clockUpdates);
    const std::string saved = readFile(play.MediaPath("Levels/level1.xml"));
    EXPECT_NE(std::string::npos, saved.find("<record value=\"" + std::to_string(record) + "\"")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<bone value=\"true\"")) << "the golden bone\n" << saved;

    click(play, PLAY_X, PANEL_Y);
    EXPECT_EQ(play.Engine().current, GameEngine::LEVELSELECT);
    EXPECT_EQ(GameSettings::endingReached, 0);
}

TEST(PlayThroughTest, TwoRunsOfALevelGiveTheSameRecord) {
    Finish finishes[2];
    int records[2];
    for (int run = 0; run < 2; ++run) {
        PlayThrough play;
        play.WriteLevel(0, PlayThrough::TestLevelSource("straight.txt"));
        play.Start();
        play.EnterLevel(0);
        finishes[run] = playToThePanel(play);
        records[run] = play.Levels().times[0].record;
    }
    EXPECT_GT(records[0], 0);
    EXPECT_EQ(records[0], records[1]);
    EXPECT_EQ(finishes[0].frames, finishes[1].frames);
    EXPECT_EQ(finishes[0].z, finishes[1].z);
}

TEST(PlayThroughTest, AFailedSaveAtTheFinishIsLoggedAndPlayGoesOn) {
    PlayThrough play;
    play.WriteLevel(0, PlayThrough::TestLevelSource("straight.txt"));
    // The save's temporary file cannot be made.
    std::filesystem::create_directories(play.MediaPath("Levels/level1.xml.tmp"));
    const std::string before = readFile(play.MediaPath("Levels/level1.xml"));
    play.Start();
    movra_test::LogCapture log;
    play.EnterLevel(0);
    playToThePanel(play);
    ASSERT_TRUE(play.GetPlayer().finishPanel);
    EXPECT_TRUE(log.contains("Levels/level1.xml")) << log.text();
    EXPECT_GT(play.Levels().times[0].record, 0) << "the record stays in memory";
    EXPECT_EQ(readFile(play.MediaPath("Levels/level1.xml")), before) << "the old file stays";
    click(play, PLAY_X, PANEL_Y);
    EXPECT_EQ(play.Engine().current, GameEngine::LEVELSELECT);
}

TEST(PlayThroughTest, FallingIntoTheGapRestartsTheLevelWithTheClockAtZeroAndTheBonesBack) {
    PlayThrough play;
    play.WriteLevel(0, PlayThrough::TestLevelSource("gap.txt"));
    play.Start();
    play.EnterLevel(0);
    Game& game = play.GetGame();
    int timeBeforeRestart = 0;
    bool boneTaken = false;
    play.Run(
        1500, {{'W', 5, 10}}, [&] { return play.Entries() == 2; }, {},
        [&](int) {
            timeBeforeRestart = game.levelTime;
            boneTaken = boneTaken || game.level->boneStart > 0;
        });
    ASSERT_EQ(play.Entries(), 2) << "restarted once";
    EXPECT_TRUE(boneTaken);
    EXPECT_GT(timeBeforeRestart, 1000);
    EXPECT_EQ(game.levelTime, 0);
    EXPECT_FALSE(game.running);
    EXPECT_EQ(game.level->boneStart, 0);
    for (int i = 0; i < game.level->bones.size; ++i)
        EXPECT_TRUE(game.level->bones[i]->active) << i;
    EXPECT_FLOAT_EQ(play.GetPlayer().transform.m[13], 2.0f);
    // The fade falls off over the level that waits at its start.
    play.Run(120);
    EXPECT_FALSE(game.fade.active);
    EXPECT_EQ(play.Entries(), 2);
    EXPECT_EQ(game.levelTime, 0);
}

// The share of pixels within a distance of a colour in a rectangle of an RGB frame.
double shareNear(const std::vector<unsigned char>& rgb, int x0, int y0, int x1, int y1, int r, int g, int b) {
    int near = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const unsigned char* p = &rgb[(static_cast<size_t>(y) * 1280 + x) * 3];
            ++all;
            if (std::abs(p[0] - r) < 40 && std::abs(p[1] - g) < 40 && std::abs(p[2] - b) < 40)
                ++near;
        }
    return all ? static_cast<double>(near) / all : 0.0;
}

TEST(PlayThroughTest, OnAWindowTheRunThePauseSnapshotAndTheFinishPanelAreDrawn) {
    const std::string runningShot = outputPath("_running.png");
    const std::string snapshotShot = outputPath("_snapshot.png");
    const std::string panelShot = outputPath("_panel.png");
    PlayThrough::Options options;
    options.backend = PlayThrough::OPENGL;
    PlayThrough play(options);
    play.WriteLevel(0, PlayThrough::TestLevelSource("straight.txt"));
    play.Start();
    play.EnterLevel(0);

    // Running past the bones, paused, then resumed as the pause menu's RESUME does.
    play.Run(240, {{'W', 5, 10}});
    play.Capture(true);
    play.Run(1);
    play.Capture(false);
    const std::vector<unsigned char> running = play.CapturedFrame();
    ASSERT_FALSE(running.empty());
    EXPECT_TRUE(play.SaveFrame(runningShot));
    EXPECT_GT(shareNear(running, 1000, 0, 1280, 70, 0xff, 0x88, 0x00), 0.05) << "the orange clock";
    play.Run(1, {{'E', 241, 241}});
    const int timeAtPause = play.GetGame().levelTime;
    ASSERT_EQ(play.Engine().current, GameEngine::PAUSE_MENU);
    const std::vector<unsigned char> snapshot = play.SnapshotPixels();
    const int size = GameSettings::renderTargetSize;
    ASSERT_EQ(snapshot.size(), static_cast<size_t>(size) * size * 3);
    long long sum = 0;
    int bright = 0;
    for (size_t i = 0; i < snapshot.size(); i += 3) {
        const int l = snapshot[i] + snapshot[i + 1] + snapshot[i + 2];
        sum += l;
        bright += l > 150 ? 1 : 0;
    }
    EXPECT_GT(sum / (snapshot.size() / 3), 150) << "the snapshot is not black";
    EXPECT_GT(bright, size * size / 2);
    std::vector<unsigned char> topDown(snapshot.size());
    for (int y = 0; y < size; ++y)
        std::copy_n(&snapshot[static_cast<size_t>(size - 1 - y) * size * 3], size * 3,
                    &topDown[static_cast<size_t>(y) * size * 3]);
    EXPECT_TRUE(tools::writePng(snapshotShot, size, size, 3, topDown.data()));

    play.SetKey('E', false);
    play.Engine().ResumeScreen(GameEngine::GAME);
    play.Run(1);
    EXPECT_EQ(play.GetGame().levelTime, timeAtPause + 16) << "resumed where it stopped";
    EXPECT_EQ(play.Entries(), 1);

    playToThePanel(play);
    ASSERT_TRUE(play.GetPlayer().finishPanel);
    play.Capture(true);
    play.Run(30);
    const std::vector<unsigned char> panel = play.CapturedFrame();
    EXPECT_TRUE(play.SaveFrame(panelShot));
    EXPECT_GT(shareNear(panel, 100, 190, 1180, 280, 0xff, 0x88, 0x00), 0.1) << "CONGRATULATIONS!";
    EXPECT_GT(shareNear(panel, 450, 370, 830, 440, 0xff, 0xff, 0xff), 0.1) << "the white final time";
    EXPECT_GT(shareNear(panel, 440, 540, 550, 660, 0x30, 0x80, 0xe0), 0.1) << "RETRY";
    EXPECT_GT(shareNear(panel, 730, 540, 840, 660, 0x40, 0xb0, 0x40), 0.1) << "PLAY";
}

} // namespace
