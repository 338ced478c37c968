// The shipped levels against their replays: every level has a replay that collects its
// first golden bone, and the catalogue's medal times follow from the replay's time.

#include "replay/LevelTargets.h"
#include "game/levels/LevelReplays.h"
#include "levels/LevelCatalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using movra_test::LevelReplays;

// Reads in binary so the text arrives byte for byte. A file that cannot be opened gives an empty
// string here, whereas LevelReplays::Read throws.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LevelTargetsTest, GoldIsALittleUnderTheReplaySilverAndBronzeAbove) {
    struct Case {
        int time, gold, silver, bronze;
    };
    // The rows fit gold at 97% of the time rounded down to a hundred, and silver and bronze at
    // 112% and 135% rounded up: 1000 gives 970, 1120 and 1350, so 900, 1200 and 1400. In the 20000
    // row all three are already whole hundreds and stay as they are.
    const Case cases[] = {
        {16944, 16400, 19000, 22900}, {20000, 19400, 22400, 27000}, {1000, 900, 1200, 1400}};
    for (const Case& c : cases) {
        const LevelTargets t = LevelTargets::fromTime(c.time);
        EXPECT_EQ(c.gold, t.gold) << c.time;
        EXPECT_EQ(c.silver, t.silver) << c.time;
        EXPECT_EQ(c.bronze, t.bronze) << c.time;
    }
}

TEST(LevelTargetsTest, TheCatalogueTimesAreTheReplaysTargets) {
    const std::string name = std::string(MOVRA_SOURCE_DIR) + "/tools/content/data/levels/catalogue.txt";
    const std::vector<LevelCatalogue::Level> levels = LevelCatalogue::parse(readFile(name), name);
    // Fatal on a mismatch, since the loop indexes levels by replay number.
    ASSERT_EQ(static_cast<size_t>(LevelReplays::LEVELS), levels.size());
    for (int n = 1; n <= LevelReplays::LEVELS; ++n) {
        SCOPED_TRACE(n);
        const Replay replay = LevelReplays::Read(n);
        ASSERT_FALSE(replay.golden.empty());
        EXPECT_TRUE(replay.golden[0]) << "the replay collects the first golden bone";
        const LevelTargets t = LevelTargets::fromTime(replay.time);
        // Replays are numbered from 1, the parsed levels from 0.
        const LevelCatalogue::Level& level = levels[size_t(n - 1)];
        EXPECT_EQ(t.gold, level.gold);
        EXPECT_EQ(t.silver, level.silver);
        EXPECT_EQ(t.bronze, level.bronze);
        // Both bounds are strict, so the replay's own time misses gold but is inside silver.
        EXPECT_LT(level.gold, replay.time);
        EXPECT_GT(level.silver, replay.time);
    }
}

TEST(LevelTargetsTest, UpdatingTheCatalogueRewritesOnlyTheTimesOfLevelsWithAReplay) {
    const std::string text = "# levels\n"
                             "level  1  1 1   20700  24100  29100  unlocked  First Steps\n"
                             "level  2  1 1   24800  28800  34800  locked    Bone Meadow\n"
                             "hint  1   0   8  Press W to start running\n";
    // Entry 0 belongs to level 1. The 0 for level 2 stands for no replay, so its line must come
    // back unchanged, as must the heading, the hint and the column spacing.
    const int times[2] = {16944, 0};
    EXPECT_EQ("# levels\n"
              "level  1  1 1   16400  19000  22900  unlocked  First Steps\n"
              "level  2  1 1   24800  28800  34800  locked    Bone Meadow\n"
              "hint  1   0   8  Press W to start running\n",
              LevelTargets::updateCatalogue(text, times, 2));
}

} // namespace
