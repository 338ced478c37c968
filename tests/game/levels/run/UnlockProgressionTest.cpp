// The shipped catalogue played through as a player reaches its levels: each replay's
// finish and golden bones go into the catalogue and the level is saved, and the unlock
// rules must have opened every level before its turn. The last final level's replay,
// finished, leads on to the credits over the ending.

#include "GameEngine.h"
#include "GameSettings.h"
#include "game/levels/LevelReplays.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using movra_test::LevelReplays;
using movra_test::PlayThrough;

std::set<int> openLevels(const LevelInfo& levels) {
    std::set<int> open;
    for (int i = 0; i < levels.unlocked.size; ++i)
        if (levels.unlocked[i])
            open.insert(i);
    return open;
}

int collectedCount(const LevelInfo& levels) {
    int count = 0;
    for (int i = 0; i < levels.goldenBones.size; ++i)
        count += levels.goldenBones[i].collected.size > 0 && levels.goldenBones[i].collected[0];
    return count;
}

TEST(UnlockProgressionTest, TheReplaysFinishesAndGoldenBonesOpenEveryLevelInTurn) {
    PlayThrough play;
    play.Start();
    LevelInfo& levels = play.Levels();
    ASSERT_EQ(LevelReplays::LEVELS + 1, levels.firstMissingLevel);
    EXPECT_EQ((std::set<int>{0, 1, 19}), openLevels(levels)) << "open from the start";

    // The worlds and the final levels in their order, then the bonus levels as the golden
    // bones open them.
    const std::vector<int> order = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                    12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    for (int index : order) {
        SCOPED_TRACE("level " + std::to_string(index + 1));
        ASSERT_TRUE(levels.unlocked[index])
            << "open when its turn comes; open: " << openLevels(levels).size();
        const Replay replay = LevelReplays::Read(index + 1);
        levels.times[index].record = replay.time;
        core::Vector<bool>& collected = levels.goldenBones[index].collected;
        for (int k = 0; k < collected.size && k < static_cast<int>(replay.golden.size()); ++k)
            collected[k] = replay.golden[size_t(k)];
        const bool wasOpen18 = levels.unlocked[18];
        levels.Save(index, false);

        // The rules that open the last run and level 19 fire exactly when their levels are done.
        if (index == 16) {
            EXPECT_TRUE(levels.unlocked[17]) << "16 and 17 finished open 18";
        }
        if (index == 18) {
            EXPECT_TRUE(levels.unlocked[22]) << "the golden bone of 19 opens 23";
        }
        if (index == 17) {
            EXPECT_FALSE(wasOpen18);
            EXPECT_TRUE(levels.unlocked[18]) << "16, 17 and 18 finished open 19";
        }
        const int golden = collectedCount(levels);
        EXPECT_EQ(golden >= 5, static_cast<bool>(levels.unlocked[20])) << golden << " golden bones";
        EXPECT_EQ(golden >= 10, static_cast<bool>(levels.unlocked[21])) << golden << " golden bones";
        EXPECT_EQ(golden >= 23, static_cast<bool>(levels.unlocked[23])) << golden << " golden bones";
    }
    EXPECT_EQ(LevelReplays::LEVELS, collectedCount(levels));
    EXPECT_EQ(static_cast<size_t>(LevelReplays::LEVELS), openLevels(levels).size());
}

TEST(UnlockProgressionTest, TheLastFinalLevelsFinishLeadsToTheCreditsOverTheEnding) {
    const int last = 20;
    const Replay replay = LevelReplays::Read(last);
    PlayThrough::Options options;
    options.seed = replay.seed;
    PlayThrough play(options);
    play.Start();
    const LevelReplays::Outcome outcome = LevelReplays::Play(play, last, replay);
    ASSERT_TRUE(outcome.finished);
    ASSERT_EQ(19, GameSettings::currentLevel);

    // PLAY on the finish panel.
    const int at = play.FrameNumber() + 1;
    play.Run(8, {}, {}, {{784.0f, 600.0f, at, at + 3}});
    EXPECT_EQ(GameEngine::CREDITS, play.Engine().current);
    EXPECT_EQ(1, GameSettings::endingReached);
}

} // namespace
