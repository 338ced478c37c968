/*
 * Generates the shipped level files with the content tool's "levels" module and loads them through
 * the game's LevelInfo. One test checks the fresh catalogue; the other saves progress, generates
 * again over the same folder and checks that the progress is still there. In both, make() has to
 * come first, since it writes the files that are then loaded.
 */
#include "ContentModule.h"
#include "ContentOutput.h"
#include "game/LevelInfoFixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

class ShippedLevelsTest : public level_test::LevelInfoFixture {
protected:
    // Runs only the "levels" module, so the other content is not generated here.
    void make() {
        ContentOutput out(media(), root + "Sound/", std::string(MOVRA_SOURCE_DIR) + "/tools/content/data");
        for (ContentModule* module : ContentModule::all())
            if (module->name() == "levels")
                module->make(out);
    }
};

} // namespace

TEST_F(ShippedLevelsTest, TheShippedLevelsLoadWithZeroOneAndNineteenUnlocked) {
    make();
    mount();
    LevelInfo* info = load();
    EXPECT_FALSE(info->saveDisabled);
    // Counted from 1, 24 levels make 25 the first number without one.
    EXPECT_EQ(25, info->firstMissingLevel);
    for (int size : {info->times.size, info->goldenBones.size, info->themes.size, info->levelGroups.size,
                     info->names.size, info->unlocked.size, info->primaryLightColors.size,
                     info->secondaryLightColors.size, info->primaryLightDirections.size,
                     info->secondaryLightDirections.size})
        EXPECT_EQ(24, size);
    std::set<int> open;
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        if (info->unlocked[i])
            open.insert(i);
        const int groups[] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6};
        EXPECT_EQ(groups[i], info->levelGroups[i]);
        EXPECT_GE(info->themes[i], 1);
        EXPECT_LE(info->themes[i], 5);
        // Together with the next two lines: 0 < gold < silver < bronze, so equal times fail as
        // well.
        EXPECT_LT(0, info->times[i].gold);
        EXPECT_LT(info->times[i].gold, info->times[i].silver);
        EXPECT_LT(info->times[i].silver, info->times[i].bronze);
        EXPECT_EQ(0, info->times[i].record);
        EXPECT_LE(1, info->goldenBones[i].collected.size);
        EXPECT_LT(0, info->names[i].length());
    }
    // Compared as a set, so a failure prints which levels are open.
    EXPECT_EQ((std::set<int>{0, 1, 19}), open);
    EXPECT_TRUE(info->hasTutorial[0]);
    // Loading wrote nothing: every description was there.
    EXPECT_TRUE(savedLevels().empty());
}

TEST_F(ShippedLevelsTest, RegeneratingKeepsWhatTheGameSaved) {
    make();
    mount();
    LevelInfo* info = load();
    info->times[0].record = 18000;
    info->goldenBones[0].collected[0] = true;
    info->times[1].record = 19000;
    info->Save(1, false); // opens index 2, 3 and 4
    info->Save(0, false);
    catalogue = nullptr;

    // Runs over the files that the two saves left behind.
    make();
    info = load();
    EXPECT_EQ(18000, info->times[0].record);
    EXPECT_TRUE(info->goldenBones[0].collected[0]);
    EXPECT_EQ(19000, info->times[1].record);
    for (int i : {2, 3, 4})
        EXPECT_TRUE(info->unlocked[i]) << i;
    // Level 1 opened 2, 3 and 4 only; the next one must stay shut.
    EXPECT_FALSE(info->unlocked[5]);
}
