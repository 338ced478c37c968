// Every shipped level played through the game's screen machine with the keys of its
// replay (tools/content/data/levels/levelN.replay, found by movra-replay-finder): the
// run finishes without a restart, its time is the replay's and beats the level's
// bronze target, and it picks up the level's first golden bone.

#include "game/levels/LevelReplays.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using movra_test::LevelReplays;

class LevelReplayTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelReplayTest, FinishesInsideBronzeWithTheFirstGoldenBone) {
    const int number = GetParam();
    const Replay replay = LevelReplays::Read(number);
    movra_test::PlayThrough::Options options;
    options.seed = replay.seed;
    movra_test::PlayThrough play(options);
    play.Start();
    const LevelReplays::Outcome outcome = LevelReplays::Play(play, number, replay);

    EXPECT_TRUE(outcome.finished) << "the finish panel after " << outcome.frames << " frames";
    EXPECT_EQ(1, play.Entries()) << "the run went without a restart";
    const LevelTimes& times = play.Levels().times[number - 1];
    EXPECT_EQ(replay.time, times.record) << "the time of the replay";
    EXPECT_LT(times.record, times.bronze);
    ASSERT_FALSE(play.Levels().goldenBones[number - 1].collected.size == 0);
    EXPECT_TRUE(play.Levels().goldenBones[number - 1].collected[0]) << "the first golden bone";
}

std::vector<int> levels() {
#if defined(MOVRA_SANITIZE)
    // The sanitizer build replays a level of each kind of move.
    return {1, 10, 20};
#else
    std::vector<int> all;
    for (int n = 1; n <= LevelReplays::LEVELS; ++n)
        all.push_back(n);
    return all;
#endif
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelReplayTest, ::testing::ValuesIn(levels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

} // namespace
