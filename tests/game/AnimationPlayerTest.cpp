/*
 * Steps an AnimationPlayer by hand and checks its public state after each step: current clip,
 * time, loops and queue. All clips share one timeline in milliseconds, so the time is a position
 * on that line and not an offset into the clip. Update takes seconds, moves the time on and, past
 * a clip's end, either wraps, holds or hands over to the queue.
 */
#include "AnimationPlayer.h"

#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class AnimationPlayerTest : public movra_test::EngineFixture {
protected:
    // Steps the player one whole clip pass at a time (just past the current
    // clip's end) and records the current clip after each pass.
    static std::vector<std::string> passes(AnimationPlayer& player, int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            const AnimationRange& range = player.ranges[player.current];
            // The extra millisecond is needed because standing exactly on the end does not finish
            // a clip. IDLE at its start takes (2333 - 1699 + 1) / 1000 = 0.635 s and lands on
            // 2334.
            const float step = (static_cast<float>(range.endMs) - player.time + 1.0f) / 1000.0f;
            player.Update(step);
            names.push_back(player.GetCurrentName().c_str());
        }
        return names;
    }
};

TEST_F(AnimationPlayerTest, RegistersTheDogsClipsAtThirtyFramesASecondTruncated) {
    struct Clip {
        const char* name;
        int startMs;
        int endMs;
    };
    // Order matters, as entry i is compared with range i. The bounds are frame times cut to whole
    // milliseconds: frame 50 is 1666.67 and becomes 1666. At 33.333332 ms a frame, frame 24 falls
    // just short of 800 and becomes 799.
    const Clip clips[] = {
        {"RUN", 11433, 12266},
        {"JUMP", 833, 1666},
        {"GRAB", 2366, 6499},
        {"COLLISION_BLOCK", 15533, 17166},
        {"DIE_FALL", 10499, 11333},
        {"DIE", 12333, 15499},
        {"OBSTACLE_Y_COLLISION", 0, 799},
        {"WIN", 29066, 30633},
        {"WALLRUN_LEFT", 9366, 10466},
        {"WALLRUN_RIGHT", 24066, 25166},
        {"IDLE", 1699, 2333},
        {"IDLE_RUN_1", 25199, 26266},
        {"IDLE_RUN_2", 26299, 27133},
        {"BALANCING", 17899, 18566},
        {"COLLISION_OBSTACLE", 27166, 28433},
    };
    AnimationPlayer player;
    ASSERT_EQ(player.ranges.size, 15);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(clips[i].name);
        EXPECT_STREQ(player.ranges[i].name.c_str(), clips[i].name);
        EXPECT_EQ(player.ranges[i].startMs, clips[i].startMs);
        EXPECT_EQ(player.ranges[i].endMs, clips[i].endMs);
    }
}

TEST_F(AnimationPlayerTest, StartsInRunWithAnEmptyQueue) {
    AnimationPlayer player;
    EXPECT_STREQ(player.GetCurrentName().c_str(), "RUN");
    EXPECT_EQ(player.current, 0);
    EXPECT_EQ(player.time, 11433.0f);
    EXPECT_EQ(player.loops, 0);
    EXPECT_EQ(player.queue.size, 0);
    EXPECT_EQ(player.msPerFrame, 33.333332f);
    EXPECT_EQ(player.timeScale, 1000);
}

TEST_F(AnimationPlayerTest, LoopsAClipFromItsStartDroppingTheTimeBeyondItsEnd) {
    AnimationPlayer player;
    player.Play("IDLE");
    EXPECT_EQ(player.GetProgress(), 0.0f);
    // 1699 + 500 = 2199, still inside the clip.
    EXPECT_EQ(player.Update(0.5f), 2199);
    EXPECT_EQ(player.loops, 0);
    // 2199 + 200 = 2399 is past the end at 2333. The 66 ms beyond it are dropped, so the time is
    // 1699 and not 1765.
    EXPECT_EQ(player.Update(0.2f), 1699);
    EXPECT_EQ(player.time, 1699.0f);
    EXPECT_EQ(player.loops, 1);
    EXPECT_STREQ(player.GetCurrentName().c_str(), "IDLE");
}

TEST_F(AnimationPlayerTest, UpdateReturnsTheTimeTruncatedAndProgressRunsAcrossTheClip) {
    AnimationPlayer player;
    player.Play("JUMP"); // 833 to 1666
    // The fraction is kept in the time though the result is cut: 833.5 is returned as 833, and the
    // next 416 ms lead to 1249.5, returned as 1249.
    EXPECT_EQ(player.Update(0.0005f), 833);
    EXPECT_EQ(player.Update(0.4160f), 1249);
    EXPECT_NEAR(player.GetProgress(), (1249.5f - 833.0f) / 833.0f, 1e-4f);
    player.time = 1666.0f;
    EXPECT_EQ(player.GetProgress(), 1.0f);
    EXPECT_EQ(player.Update(0.0f), 1666); // equal to the end is not past it
    EXPECT_EQ(player.loops, 0);
}

TEST_F(AnimationPlayerTest, QueueSequences) {
    struct Case {
        const char* name;
        const char* start;
        std::vector<std::pair<const char*, int>> queue;
        std::vector<std::string> afterPasses;
    };
    // Each expected name is the clip that is current after a pass, so the list begins with what
    // follows the start clip. A count of 0 gives way after one pass when another entry waits
    // behind it and repeats when it is the last. In the WIN case the pass already under way counts
    // as the first of three, so IDLE comes after the third.
    const Case cases[] = {
        {"idle then the two start clips, the last for ever",
         "IDLE",
         {{"IDLE_RUN_1", 0}, {"IDLE_RUN_2", 0}},
         {"IDLE_RUN_1", "IDLE_RUN_2", "IDLE_RUN_2", "IDLE_RUN_2"}},
        {"a one-off clip then run for ever", "GRAB", {{"RUN", 0}}, {"RUN", "RUN", "RUN"}},
        {"the game's start queue",
         "IDLE",
         {{"IDLE_RUN_1", 0}, {"IDLE_RUN_2", 0}, {"RUN", 0}},
         {"IDLE_RUN_1", "IDLE_RUN_2", "RUN", "RUN"}},
        {"a count of two plays two passes",
         "IDLE",
         {{"BALANCING", 2}, {"RUN", 0}},
         {"BALANCING", "BALANCING", "RUN", "RUN"}},
        {"an entry naming the current clip waits for its passes",
         "WIN",
         {{"WIN", 3}, {"IDLE", 0}},
         {"WIN", "WIN", "IDLE", "IDLE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimationPlayer player;
        player.Play(c.start);
        for (const auto& entry : c.queue)
            player.Queue(entry.first, entry.second);
        EXPECT_EQ(passes(player, static_cast<int>(c.afterPasses.size())), c.afterPasses);
    }
}

TEST_F(AnimationPlayerTest, AQueuedRunEntryStaysUntilRunHasPlayedOnce) {
    AnimationPlayer player;
    player.Play("GRAB");
    player.Queue("RUN", 0);
    // This pass ends GRAB and starts RUN with no loops yet. The entry stays at the head of the
    // queue while its clip plays, and only the next pass removes it and wraps RUN to its start.
    passes(player, 1);
    EXPECT_STREQ(player.GetCurrentName().c_str(), "RUN");
    EXPECT_EQ(player.time, 11433.0f);
    EXPECT_EQ(player.loops, 0);
    ASSERT_EQ(player.queue.size, 1);
    passes(player, 1);
    EXPECT_EQ(player.queue.size, 0);
    EXPECT_EQ(player.loops, 1);
    EXPECT_EQ(player.time, 11433.0f);
}

TEST_F(AnimationPlayerTest, DieFallHoldsItsLastFrame) {
    AnimationPlayer player;
    player.Play("DIE_FALL");
    // 10499 + 1000 = 11499 is past the end, but this clip stops at 11333 instead of wrapping as
    // IDLE does.
    EXPECT_EQ(player.Update(1.0f), 11333);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(player.Update(0.1f), 11333);
    EXPECT_STREQ(player.GetCurrentName().c_str(), "DIE_FALL");
}

TEST_F(AnimationPlayerTest, PlayingAnUnknownNameChangesNothing) {
    AnimationPlayer player;
    player.Play("IDLE");
    player.Update(0.3f);
    player.Play("SWIM");
    EXPECT_STREQ(player.GetCurrentName().c_str(), "IDLE");
    // 1699 + 300 = 1999: the unknown name neither rewinds the clip nor resets its time.
    EXPECT_EQ(player.time, 1999.0f);
    EXPECT_EQ(player.loops, 0);
}

TEST_F(AnimationPlayerTest, PlayRestartsTheCurrentClipAndLeavesTheQueue) {
    AnimationPlayer player;
    player.Play("IDLE");
    player.Queue("RUN", 0);
    passes(player, 1);
    // Moves RUN to 11633, so that the restart below has something to undo.
    player.Update(0.2f);
    player.Play("RUN");
    EXPECT_EQ(player.time, 11433.0f);
    EXPECT_EQ(player.loops, 0);
    // The RUN entry is still queued because RUN has not finished a pass. Play does not touch it,
    // and ClearQueue removes it without changing the clip.
    EXPECT_EQ(player.queue.size, 1);
    player.ClearQueue();
    EXPECT_EQ(player.queue.size, 0);
    EXPECT_STREQ(player.GetCurrentName().c_str(), "RUN");
}

} // namespace
