// The level screen in the game's own screen machine on the headless renderer: entering
// a level, the step and its divisor, the level clock and the medal target, the restarts
// and their limits, the keys, the speed lines, the pause snapshot, the finish panel's
// buttons and the lights of a level.

#include "GameEngine.h"
#include "GameSettings.h"
#include "Globals.h"
#include "headless/RecordingGraphics3D.h"
#include "render/Material.h"
#include "slm/transform.h"
#include "support/LogCapture.h"
#include "support/game/PlayThrough.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using movra_test::LevelDescription;
using movra_test::PlayThrough;

// Copies the name into a string of its own, so a clip remembered before a frame can still be
// compared after the animation has moved on.
std::string clipOf(Player& player) {
    return player.animation.GetCurrentName().c_str();
}

// Every test begins in level 1, already entered once, so Entries counts from 1. Calling start
// again replaces the whole PlayThrough, and references taken from game() or player() before that
// must not be used afterwards.
class GameTest : public ::testing::Test {
protected:
    // The straight test level as level 1, entered.
    void SetUp() override { start(PlayThrough::TestLevelSource("straight.txt")); }

    void start(const std::string& source, const LevelDescription& description = {}, bool enter = true) {
        // The old PlayThrough is destroyed before the next one is constructed; a single reset with
        // the new object would let the two overlap.
        play.reset();
        play.reset(new PlayThrough());
        play->WriteLevel(0, source, description);
        play->Start();
        if (enter)
            play->EnterLevel(0);
    }

    Game& game() const { return play->GetGame(); }
    Player& player() const { return play->GetPlayer(); }
    // The dog started and past its first start clip.
    void startPlaying() {
        // Both settings are needed for the clock to run: the game must be running, and the clip
        // must be past IDLE_RUN_1, during which the level time stands still.
        game().running = true;
        player().animation.Play("IDLE_RUN_2");
    }
    // One update of the level screen alone, without a frame.
    void update(float seconds) { game().Update(0.0f, seconds); }
    // A frame without a touch (a press must begin on a button), then a touch at the
    // pixel for a few frames, let go.
    void click(float x, float y) {
        // The touch begins one frame after the current one, which leaves the button a frame
        // without a press. The eight frames also cover the release and a few frames for the
        // button's action to take effect.
        const int at = play->FrameNumber() + 1;
        play->Run(8, {}, {}, {{x, y, at, at + 3}});
    }

    std::unique_ptr<PlayThrough> play;
};

TEST_F(GameTest, EnteringPutsTheDogWaitingAtTheStartWithTheCameraBesideIt) {
    Player& dog = player();
    EXPECT_FLOAT_EQ(dog.transform.m[12], 10.0f);
    EXPECT_FLOAT_EQ(dog.transform.m[13], 2.0f);
    EXPECT_NEAR(dog.transform.m[14], 2.0f, 0.01f) << "the one update of the entry";
    EXPECT_EQ(dog.frameStep.z, 0.0f);
    EXPECT_EQ(clipOf(dog), "IDLE");
    EXPECT_FALSE(game().running);
    EXPECT_FLOAT_EQ(game().camera->angle, 2.0f);
    EXPECT_EQ(game().world->activeCamera.get(), game().camera->perspectiveCamera.get());
    EXPECT_NE(nullptr, game().backdrop.get());
    EXPECT_EQ(std::string(game().ui->targetText->text.c_str()), "0:20:00");
    EXPECT_FALSE(play->Graphics().settings.defaultLight) << "only the world's lights";
    EXPECT_EQ(nullptr, play->Graphics().defaultLight.get());
    EXPECT_EQ(1, play->Entries());
}

// Updates of 0.2 s and 0.05 s count the same: each adds 50 to the level time, in thousandths of a
// second, and gives a frame factor of 0.05 * 60 = 3.
TEST_F(GameTest, TheStepIsCappedAtAFiftiethOfASecondAndDividedByTheTimeDivisor) {
    startPlaying();
    update(1.0f / 60.0f);
    const int start = game().levelTime;
    update(0.2f);
    EXPECT_FLOAT_EQ(game().frameFactor, 3.0f);
    EXPECT_EQ(game().levelTime, start + 50);
    update(0.05f);
    EXPECT_FLOAT_EQ(game().frameFactor, 3.0f);
    EXPECT_EQ(game().levelTime, start + 100);
    gameTimeDivisor = 4;
    update(0.2f);
    EXPECT_FLOAT_EQ(game().frameFactor, 3.0f) << "the frame factor is not divided";
    // The divisor acts on the capped step and the fraction is cut off: 50 / 4 = 12.5 adds 12, so
    // 100 becomes 112.
    EXPECT_EQ(game().levelTime, start + 112);
}

TEST_F(GameTest, TheClockStandsDuringTheFirstStartClipAndRunsFromTheSecond) {
    int idleRun1 = 0, idleRun2 = 0;
    std::string clip;
    int before = 0;
    // The last callback notes the clip and the time before a frame, and the other one compares
    // them after it. The advance is therefore judged by the clip that was playing when the frame
    // began, not by one the frame switched to. Reaching RUN ends the run.
    play->Run(
        200, {{'W', 0, 2}},
        [&] {
            const int advanced = game().levelTime - before;
            if (clip == "IDLE_RUN_1") {
                EXPECT_EQ(advanced, 0);
                ++idleRun1;
            } else if (clip == "IDLE_RUN_2") {
                // A sixtieth of a second is 16.67 thousandths, and the clock keeps whole ones, so
                // a frame adds 16.
                EXPECT_EQ(advanced, 16);
                ++idleRun2;
            }
            return clipOf(player()) == "RUN";
        },
        {},
        [&](int) {
            clip = clipOf(player());
            before = game().levelTime;
        });
    // The counts prove that both clips were really seen; without them the checks in the callback
    // could pass by never being reached.
    EXPECT_GT(idleRun1, 10);
    EXPECT_GT(idleRun2, 10);
}

TEST_F(GameTest, TheMedalTargetMovesOnOnlyOncePassedAndTheComparisonsAreStrict) {
    startPlaying();
    update(1.0f / 60.0f);
    struct Case {
        int time; // reached by the update
        const char* target;
        unsigned int color;
    };
    // The order matters, because the target moves on from one case to the next within the same
    // level. At 19984 gold is still open, while at exactly 20000 it is lost, since a time has to
    // be below the target to earn it.
    const Case cases[] = {
        {19984, "0:20:00", 0xffd800ffu}, // below gold
        {20000, "0:25:00", 0x758ab5ffu}, // equal to gold: silver
        {25000, "0:30:00", 0xd97f3bffu}, // equal to silver: bronze
        {30000, "0:30:00", 0xd97f3bffu}, // equal to bronze: no new target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        // One update adds 16, so starting 16 short lands exactly on the time of the case.
        game().levelTime = c.time - 16;
        update(1.0f / 60.0f);
        ASSERT_EQ(game().levelTime, c.time);
        EXPECT_EQ(std::string(game().ui->targetText->text.c_str()), c.target);
        EXPECT_EQ(game().ui->targetText->color, c.color);
    }
    EXPECT_EQ(game().ui->minutes, 0);
    EXPECT_EQ(game().ui->seconds, 30);
    EXPECT_EQ(game().ui->hundredths, 0);
}

TEST_F(GameTest, PlayOnTheFinishPanelLeadsToTheCreditsAfterTheTwentiethLevelAndToTheSelectionOtherwise) {
    struct Case {
        int level;
        int screen;
        int ending;
    };
    // Levels count from zero here, so 19 is the twentieth level and 18 the one before it.
    for (const Case& c : {Case{19, GameEngine::CREDITS, 1}, Case{18, GameEngine::LEVELSELECT, 0}}) {
        SCOPED_TRACE(c.level);
        // The click of the previous case left the level screen, so the level has to be entered
        // again before its panel can be used.
        play->EnterLevel(0);
        GameSettings::currentLevel = static_cast<signed char>(c.level);
        // Starts from the opposite of the expected value, so the test passes only if the click
        // writes the flag in both cases, to 1 for the credits and to 0 for the selection.
        GameSettings::endingReached = static_cast<unsigned char>(1 - c.ending);
        player().finishPanel = true;
        click(784.0f, 600.0f);
        EXPECT_EQ(play->Engine().current, c.screen);
        EXPECT_EQ(GameSettings::endingReached, c.ending);
        EXPECT_FALSE(player().finishPanel);
    }
}

TEST_F(GameTest, RetryOnTheFinishPanelEntersTheLevelAgain) {
    // Lets the dog run first, so that the clock and the position have something to be reset from.
    play->Run(300, {{'W', 0, 5}});
    ASSERT_GT(game().levelTime, 0);
    player().finishPanel = true;
    click(496.0f, 600.0f);
    EXPECT_EQ(play->Engine().current, GameEngine::GAME);
    EXPECT_EQ(play->Entries(), 2);
    EXPECT_FALSE(player().finishPanel);
    EXPECT_NEAR(player().transform.m[14], 2.0f, 0.01f);
}

TEST_F(GameTest, HoldingRRestartsTheLevelInEveryUpdate) {
    play->Run(100, {{'W', 0, 5}});
    ASSERT_GT(player().transform.m[14], 2.5f);
    // Frame numbers carry on from the earlier run, which used 0 to 99. R is thus down in all five
    // frames from 100 to 104, and each of them enters the level once more on top of the first
    // entry.
    play->Run(5, {{'R', 100, 104}});
    EXPECT_EQ(play->Entries(), 1 + 5);
    EXPECT_NEAR(player().transform.m[14], 2.0f, 0.01f);
    EXPECT_EQ(game().levelTime, 0);
    EXPECT_FALSE(game().running);
}

TEST_F(GameTest, KeyLClearsTheSavedProgressOfEveryLevel) {
    LevelInfo& levels = play->Levels();
    // Progress is planted in two levels and in a bone, so that clearing just the current level
    // would not be enough to pass.
    levels.times[0].record = 12345;
    levels.times[3].record = 23456;
    levels.goldenBones[0].collected[0] = true;
    play->Run(3, {{'L', 0, 2}});
    // Level numbers start at 1 and indexes at 0: if the first missing level is 5, levels 1 to 4
    // exist and have the indexes 0 to 3.
    for (int i = 0; i < levels.firstMissingLevel - 1; ++i)
        EXPECT_EQ(levels.times[i].record, 0) << i;
    EXPECT_FALSE(levels.goldenBones[0].collected[0]);
    // The cleared record must reach the disk as well as memory. Index 3 is stored in the file of
    // level 4.
    std::ifstream in(play->MediaPath("Levels/level4.xml"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("<record value=\"0\""));
}

TEST_F(GameTest, KeysMAndKChangeTheTimeDivisorButNotBelowOne) {
    // Each update with M held adds one, so three updates raise the divisor from 1 to 4.
    play->Run(3, {{'M', 0, 2}});
    EXPECT_EQ(gameTimeDivisor, 4);
    // K takes one off in each update: three of the six bring 4 down to 1, and the other three must
    // leave it there, as a divisor of 0 could not be divided by. The range of M holds no frame of
    // this run.
    play->Run(6, {{'K', 3, 8}, {'M', -1, -1}});
    EXPECT_EQ(gameTimeDivisor, 1);
    play->Run(2, {{'M', 9, 10}, {'K', 9, 10}});
    EXPECT_EQ(gameTimeDivisor, 3) << "M wins over K";
}

// The timer starts at 0.35 and loses 0.005 in an update, which makes 70 updates. Rounding in the
// repeated subtraction may shift the end by one, hence the tolerance.
TEST_F(GameTest, TheSpeedLinesPlayForAboutSeventyUpdatesAfterABone) {
    player().boneCollected = true;
    int updates = 0;
    unsigned int firstAlpha = 0;
    while (updates < 200) {
        update(1.0f / 60.0f);
        ++updates;
        if (updates == 1)
            firstAlpha = game().speedLines->getAppearance(0)->material->diffuseColor >> 24;
        if (game().speedLineTimer <= 0.0f)
            break;
    }
    EXPECT_FALSE(player().boneCollected);
    EXPECT_NEAR(updates, 70, 1);
    // The alpha is the top byte of the colour and follows the timer after its first step: 0.345 *
    // 510 = 175.95, cut to 175.
    EXPECT_EQ(firstAlpha, static_cast<unsigned int>((0.35f - 0.005f) * 510.0f));
}

TEST_F(GameTest, AFallRestartsTheLevelAtTheFadesPeakWithTheClockAtZero) {
    startPlaying();
    // Beside the floor, below the fall height.
    player().transform.m[12] = 2.0f;
    player().transform.m[13] = 0.3f;
    int restartFrame = -1;
    // The run ends as soon as the fade is no longer active, so the fall must start the fade within
    // the first frame. The callback keeps only the first frame in which the second entry shows.
    play->Run(300, {}, [&] {
        if (restartFrame < 0 && play->Entries() == 2)
            restartFrame = play->FrameNumber();
        return !game().fade.active;
    });
    EXPECT_EQ(play->Entries(), 2) << "one restart for one fade";
    EXPECT_NEAR(restartFrame, 80, 2) << "the rise of just over a second and the hold of 0.3 s";
    EXPECT_FLOAT_EQ(player().transform.m[13], 2.0f);
    EXPECT_FALSE(player().fellOut);
    EXPECT_EQ(game().levelTime, 0);
}

TEST_F(GameTest, ADeathRestartsTheLevelAtTheFadesPeakOncePerFade) {
    play->Run(120, {{'W', 0, 5}});
    ASSERT_GT(game().levelTime, 0);
    // A tilt left over from play, so that the check for a roll of 0 after the restart means
    // something.
    game().camera->roll = -0.05f;
    // The dog's death clip has seen the fade reach its peak.
    Fade& fade = game().fade;
    // Puts the fade by hand into the state at its peak: fully opaque and about to fall. The
    // restart needs both this peak and the request, and one update uses up the two together.
    fade.active = true;
    fade.peak = true;
    fade.alpha = 255.0f;
    fade.direction = -1;
    player().restartRequested = true;
    update(1.0f / 60.0f);
    EXPECT_EQ(play->Entries(), 2);
    EXPECT_EQ(game().levelTime, 0);
    EXPECT_FALSE(game().running);
    EXPECT_EQ(game().camera->roll, 0.0f);
    EXPECT_FALSE(player().restartRequested);
    EXPECT_NEAR(player().transform.m[14], 2.0f, 0.01f);
    // Dead again while the same fade falls: the restart waits for the next fade.
    player().restartRequested = true;
    update(1.0f / 60.0f);
    EXPECT_EQ(play->Entries(), 2);
}

TEST_F(GameTest, AStartBelowTheFallHeightIsReportedOnceAndRestartsOncePerFade) {
    // The start lies at height 0, so the dog falls out again after every entry. Entering is put
    // off until the log capture exists, or the report of the first entry would be missed.
    start("block 8 0 10 4 2 40\nstart 10 0 2\nfinish 0 2 44 20 3 2\n", {}, false);
    movra_test::LogCapture log;
    play->EnterLevel(0);
    int fades = 0;
    bool wasActive = false;
    play->Run(700, {}, [&] {
        // Counts a fade when it turns active, not in each frame it lasts.
        if (game().fade.active && !wasActive)
            ++fades;
        wasActive = game().fade.active;
        return false;
    });
    EXPECT_GE(fades, 3);
    EXPECT_LE(play->Entries() - 1, fades) << "at most one restart a fade";
    // The run may stop while the last fade is still rising, before its restart, so the restarts
    // can be one fewer than the fades.
    EXPECT_GE(play->Entries() - 1, fades - 1);
    const std::string text = log.text();
    const std::string report = "the start of level 1 lies below the fall height";
    const size_t first = text.find(report);
    ASSERT_NE(std::string::npos, first);
    EXPECT_EQ(std::string::npos, text.find(report, first + 1)) << "reported once";
}

bool isFinite(const slm::mat4& m) {
    for (float v : m.m)
        if (!std::isfinite(v))
            return false;
    return true;
}

// The direction a light shines along: the -z axis of its transform.
slm::vec3 shining(const slm::mat4& m) {
    // The matrix is stored by columns, so elements 8 to 10 are its z axis; negating them gives -z.
    return slm::vec3(-m.m[8], -m.m[9], -m.m[10]);
}

// Zero and not-a-number directions cannot be normalised and must yield the fallback, whose length
// is the root of 0.77, about 0.877. Straight up and straight down are valid, but parallel to the y
// axis, where a cross product with that axis would vanish. The length of the input does not count:
// -2 shines as -1.
TEST(GameLightTest, EveryDirectionGivesASoundLightOrientation) {
    const slm::vec3 fallback(0.6f, -0.4f, 0.5f);
    const float n = std::sqrt(0.6f * 0.6f + 0.4f * 0.4f + 0.5f * 0.5f);
    struct Case {
        const char* name;
        slm::vec3 direction;
        slm::vec3 shines;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"a level's direction", fallback, slm::vec3(0.6f / n, -0.4f / n, 0.5f / n)},
        {"no direction", slm::vec3(0.0f, 0.0f, 0.0f), slm::vec3(0.6f / n, -0.4f / n, 0.5f / n)},
        {"not a number", slm::vec3(nan, 0.0f, 1.0f), slm::vec3(0.6f / n, -0.4f / n, 0.5f / n)},
        {"straight down", slm::vec3(0.0f, -2.0f, 0.0f), slm::vec3(0.0f, -1.0f, 0.0f)},
        {"straight up", slm::vec3(0.0f, 1.0f, 0.0f), slm::vec3(0.0f, 1.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const slm::mat4 m = Game::LightTransform(c.direction, fallback);
        ASSERT_TRUE(isFinite(m));
        const slm::vec3 d = shining(m);
        EXPECT_NEAR(d.x, c.shines.x, 1e-5f);
        EXPECT_NEAR(d.y, c.shines.y, 1e-5f);
        EXPECT_NEAR(d.z, c.shines.z, 1e-5f);
        // A rotation: unit axes at right angles.
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(m.m[4 * a] * m.m[4 * a] + m.m[4 * a + 1] * m.m[4 * a + 1] +
                            m.m[4 * a + 2] * m.m[4 * a + 2],
                        1.0f, 1e-5f);
        EXPECT_NEAR(m.m[0] * m.m[4] + m.m[1] * m.m[5] + m.m[2] * m.m[6], 0.0f, 1e-5f);
    }
}

TEST_F(GameTest, TheLightsTakeTheLevelsColoursAndASoundOrientationFromAnyDirection) {
    LevelDescription description;
    description.primary[0] = description.primary[1] = description.primary[2] = 0.0f;
    description.secondary[0] = 0.0f;
    description.secondary[1] = -1.0f;
    description.secondary[2] = 0.0f;
    // Replaces the level made by SetUp with one whose first light has no direction and whose
    // second points straight down, so both special cases pass through the level file.
    start(PlayThrough::TestLevelSource("straight.txt"), description);
    render::Light* primary = game().primaryLight;
    render::Light* secondary = game().secondaryLight;
    ASSERT_NE(nullptr, primary);
    ASSERT_NE(nullptr, secondary);
    EXPECT_EQ(primary->color, 0xFFFAF0u);
    EXPECT_EQ(secondary->color, 0xC8C8FFu);
    EXPECT_FLOAT_EQ(primary->intensity, 1.1f);
    EXPECT_FLOAT_EQ(secondary->intensity, 0.6f);
    const slm::mat4 p = *primary->getCompositeTransform();
    const slm::mat4 s = *secondary->getCompositeTransform();
    ASSERT_TRUE(isFinite(p));
    ASSERT_TRUE(isFinite(s));
    EXPECT_NEAR(shining(p).y, -0.4f / std::sqrt(0.77f), 1e-5f) << "the default direction";
    EXPECT_NEAR(shining(s).y, -1.0f, 1e-5f);
    // A few frames are drawn with these lights as well, so the orientations are used in rendering
    // and not just read back.
    play->Run(3);
}

TEST_F(GameTest, PausingTakesTheSnapshotThroughTheRenderersCopyAndClearsTheFinishPanel) {
    // The cast holds because the PlayThrough renders through the recording renderer, which keeps
    // each call as text.
    auto& recording = static_cast<headless::RecordingGraphics3D&>(play->Graphics());
    player().finishPanel = true;
    play->SetKey('E', true);
    // Drops the calls made while entering the level, so the counts below cover the single update
    // that pauses.
    recording.calls.clear();
    update(1.0f / 60.0f);
    EXPECT_FALSE(player().finishPanel);
    EXPECT_EQ(play->Engine().current, GameEngine::PAUSE_MENU);
    const std::string name = std::to_string(play->Engine().snapshotTexture->getGLName());
    const std::vector<std::string> copies = recording.callsOf("copyFramebufferToTexture");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0], "copyFramebufferToTexture(" + name + ",99,512,512)");
    const std::vector<std::string> viewports = recording.callsOf("applyViewport");
    ASSERT_GE(viewports.size(), 2u);
    // The picture is first drawn into a square as large as the texture, and afterwards the
    // viewport must be back at the full screen, or later frames would fill only a corner.
    EXPECT_EQ(viewports.front(), "applyViewport(0,0,512,512)");
    EXPECT_EQ(viewports.back(), "applyViewport(0,0,1280,720)");
    EXPECT_EQ(recording.count("swapBuffers"), 1) << "the snapshot's frame is presented";
}

} // namespace
