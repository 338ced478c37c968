/*
 * Exercises the rules that Save() applies to the catalogue: finished runs and collected golden
 * bones open further levels, each opened level is saved as well, and a reset takes progress back.
 * The helpers write progress straight into the lists without applying a rule; only the Save() that
 * follows does. Results are read from the recorded saves, the unlocked flags and the two notices.
 * Saves are given as level numbers and flags as indexes, so index 2 appears as level 3 among the
 * saves.
 */
#include "LevelInfoFixture.h"

#include "LevelInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

using level_test::LevelInfoFixture;

namespace {

void open(LevelInfo& info, std::initializer_list<int> indexes) {
    for (int i : indexes)
        info.unlocked[i] = true;
}

// A level counts as finished once its record is not 0. Adding the index makes each record
// recognisable in a saved file: index 1 gets 10001.
void finish(LevelInfo& info, std::initializer_list<int> indexes) {
    for (int i : indexes)
        info.times[i].record = 10000 + i;
}

// Marks the first bone only, so the list of each given level must have at least one entry.
void collect(LevelInfo& info, std::initializer_list<int> indexes) {
    for (int i : indexes)
        info.goldenBones[i].collected[0] = true;
}

std::set<int> unlockedIndexes(const LevelInfo& info) {
    std::set<int> open;
    for (int i = 0; i < info.unlocked.size; ++i)
        if (info.unlocked[i])
            open.insert(i);
    return open;
}

// Progress to set up, the call to make, and the complete outcome. Saves are compared as an ordered
// list, so a level saved twice or in another place fails the scenario.
struct Scenario {
    const char* what;
    std::function<void(LevelInfo&)> setUp;
    std::function<void(LevelInfo&)> act;
    std::vector<int> savedLevels; // level numbers (index + 1), in order
    std::set<int> unlocked;       // indexes
    // Both notices belong to finished runs; a level opened by golden bones raises neither.
    bool levelNotice;
    bool groupNotice;
};

class UnlockRulesTest : public LevelInfoFixture {
protected:
    // A fresh catalogue of the given number of levels, every one locked and unplayed,
    // in the mounted folder.
    LevelInfo* catalogueOf(int levels) {
        // Descriptions left from an earlier catalogue would bring their records and open levels
        // into the new one.
        std::filesystem::remove_all(media() + "Levels");
        writeMaps(levels);
        LevelInfo* info = load();
        // Loading saves a description for each new map. These saves are discarded here so that a
        // test sees only its own.
        savedLevels();
        return info;
    }
};

} // namespace

TEST_F(UnlockRulesTest, RulesOpenLevelsAndSaveEachOneTheyOpen) {
    // The index is captured by value because the parameter is gone by the time the scenario runs.
    auto saveOf = [](int index) { return [index](LevelInfo& info) { info.Save(index, false); }; };
    const std::vector<Scenario> scenarios = {
        {"finishing index 1 after index 0 opens 2, then 3 and 4",
         [](LevelInfo& info) {
             // The saved level comes first, as number 2. Index 2 follows as 3, and the group of
             // indexes 3 and 4 as 4 and 5.
             open(info, {0, 1});
             finish(info, {0, 1});
         },
         saveOf(1),
         {2, 3, 4, 5},
         {0, 1, 2, 3, 4},
         true,
         true},
        {"a run needs both records",
         [](LevelInfo& info) {
             open(info, {0, 1});
             finish(info, {1});
         },
         saveOf(1),
         {2},
         {0, 1},
         false,
         false},
        {"a run needs both levels unlocked",
         [](LevelInfo& info) {
             // Index 1 has a record but is locked, so the run is incomplete.
             open(info, {0});
             finish(info, {0, 1});
         },
         saveOf(1),
         {2},
         {0},
         false,
         false},
        {"the run 12 to 14 still opens 15 and 16",
         [](LevelInfo& info) {
             open(info, {12, 13});
             finish(info, {12, 13});
         },
         saveOf(13),
         {14, 15, 16, 17},
         {12, 13, 14, 15, 16},
         true,
         true},
        {"the last run opens 17 only",
         [](LevelInfo& info) {
             // This run has no group behind it: 17 opens with the level notice, and the group
             // notice stays off.
             open(info, {15, 16});
             finish(info, {15, 16});
         },
         saveOf(16),
         {17, 18},
         {15, 16, 17},
         true,
         false},
        {"records on 15, 16 and 17 open 18, never 19",
         [](LevelInfo& info) {
             // With 17 already open, its record opens 18 without a notice, and index 19 is left
             // alone.
             open(info, {15, 16, 17});
             finish(info, {15, 16, 17});
         },
         saveOf(17),
         {18, 19},
         {15, 16, 17, 18},
         false,
         false},
        {"four golden bones open nothing",
         [](LevelInfo& info) {
             collect(info, {0, 3, 6, 9});
         },
         saveOf(0),
         {1},
         {},
         false,
         false},
        {"the fifth golden bone opens 20 at the next save of any level",
         [](LevelInfo& info) {
             // Index 7, which is being saved, has no bone itself. The count runs over the whole
             // catalogue, so the five bones open 20 all the same.
             collect(info, {0, 3, 6, 9, 23});
         },
         saveOf(7),
         {8, 21},
         {20},
         false,
         false},
        {"ten, fifteen and twenty-three golden bones open 21, 22 and 23",
         [](LevelInfo& info) {
             // Indexes 0 to 22 make 23 bones and pass each step. Level 24 is saved twice: first
             // because index 23 is the level being saved, then again when the count opens it.
             // Index 22 could also open through the bone of 18 but is saved just once.
             for (int i = 0; i < 23; ++i)
                 collect(info, {i});
         },
         saveOf(23),
         {24, 21, 22, 23, 24},
         {20, 21, 22, 23},
         false,
         false},
        {"only the first golden bone of a level counts",
         [](LevelInfo& info) {
             collect(info, {0, 1, 2, 3});
             // The first flag of index 4 remains false, so the count stays at four, one short of
             // the first step.
             info.goldenBones[4].collected.push_back(true); // second bone of level 4
         },
         saveOf(0),
         {1},
         {},
         false,
         false},
        {"an empty golden-bone list never counts, whatever its old flags",
         [](LevelInfo& info) {
             collect(info, {0, 1, 2, 3, 4});
             // The length has to be checked before the first flag is read; going by the flag alone
             // would count a fifth bone.
             info.goldenBones[4].collected.resize(0, false); // the block still holds true
         },
         saveOf(0),
         {1},
         {},
         false,
         false},
        {"18's golden bone opens 22",
         [](LevelInfo& info) { collect(info, {18}); },
         saveOf(0),
         {1, 23},
         {22},
         false,
         false},
        {"opened levels are not opened again",
         [](LevelInfo& info) {
             // Index 2 is open already, so the run has nothing to open, and 3 and 4, which come
             // along with it, stay locked.
             open(info, {0, 1, 2, 22});
             finish(info, {0, 1});
             collect(info, {18});
         },
         saveOf(1),
         {2},
         {0, 1, 2, 22},
         false,
         false},
        {"while saving is disabled the rules change the catalogue only",
         [](LevelInfo& info) {
             // The outcome in memory equals that of the first scenario, notices included, but no
             // file is written.
             info.saveDisabled = true;
             open(info, {0, 1});
             finish(info, {0, 1});
         },
         saveOf(1),
         {},
         {0, 1, 2, 3, 4},
         true,
         true},
        {"a save of an index outside the catalogue does nothing",
         [](LevelInfo& info) { collect(info, {18}); },
         [](LevelInfo& info) {
             // One past the last index and one below the first. The bone of 18 would open 22 if
             // the rules ran, so this also shows that they are skipped.
             info.Save(24, false);
             info.Save(-1, false);
         },
         {},
         {},
         false,
         false},
    };

    mount();
    // The scenarios share one catalogue, so whatever they may change has to be put back before the
    // next one.
    LevelInfo* info = catalogueOf(24);
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.what);
        // Every level locked and unplayed again.
        for (int i = 0; i < 24; ++i) {
            info->times[i].record = 0;
            // Scenarios may have lengthened or emptied this list. Resizing restores the length but
            // keeps a flag that was already there, so the next line has to clear it.
            info->goldenBones[i].collected.resize(1, false);
            info->goldenBones[i].collected[0] = false;
            info->unlocked[i] = false;
        }
        info->saveDisabled = false;
        info->levelUnlockedNotice = false;
        info->groupUnlockedNotice = false;
        s.setUp(*info);
        s.act(*info);
        // Asking for the saves also empties the record, so the next scenario starts from nothing.
        EXPECT_EQ(s.savedLevels, savedLevels());
        EXPECT_EQ(s.unlocked, unlockedIndexes(*info));
        EXPECT_EQ(s.levelNotice, info->levelUnlockedNotice);
        EXPECT_EQ(s.groupNotice, info->groupUnlockedNotice);
    }
}

TEST_F(UnlockRulesTest, EveryOpenedLevelIsSavedWithItsUnlockedFlag) {
    mount();
    LevelInfo* info = catalogueOf(24);
    open(*info, {0, 1});
    finish(*info, {0, 1});
    info->Save(1, false);
    // Levels 2 to 5 are indexes 1 to 4: the saved level and the three that its run opened.
    for (int n : {2, 3, 4, 5})
        EXPECT_NE(std::string::npos, readFile(levelFile(n, ".xml")).find("<unlocked value=\"true\" />")) << n;
    // Level 6 was not opened; its file is still the one written while loading.
    EXPECT_NE(std::string::npos, readFile(levelFile(6, ".xml")).find("<unlocked value=\"false\" />"));
    EXPECT_NE(std::string::npos, readFile(levelFile(2, ".xml")).find("<record value=\"10001\" />"));
}

TEST_F(UnlockRulesTest, AFullResetLeavesNoProgressAndLevelsZeroOneAndNineteenOpen) {
    mount();
    LevelInfo* info = catalogueOf(24);
    for (int i = 0; i < 24; ++i) {
        info->unlocked[i] = true;
        info->times[i].record = 5000;
        info->goldenBones[i].collected[0] = true;
    }
    // Gives one level two bones, to show that a reset clears the flags without shortening the
    // list.
    info->goldenBones[3].collected.push_back(true);
    // A full reset is made of one call for each level. While the first calls run, later levels
    // still hold records and bones, so a reset must not apply the rules, or it would open levels
    // that were just locked.
    for (int i = 0; i < info->times.size; ++i)
        info->Save(i, true);

    std::vector<int> everyLevel;
    for (int n = 1; n <= 24; ++n)
        everyLevel.push_back(n);
    EXPECT_EQ(everyLevel, savedLevels());
    // These three are open from the start of the game, so a reset opens them instead of locking
    // them.
    EXPECT_EQ((std::set<int>{0, 1, 19}), unlockedIndexes(*info));
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(0, info->times[i].record) << i;
        for (int b = 0; b < info->goldenBones[i].collected.size; ++b)
            EXPECT_FALSE(info->goldenBones[i].collected[b]) << i;
    }
    EXPECT_EQ(2, info->goldenBones[3].collected.size);
    EXPECT_FALSE(info->levelUnlockedNotice);
    EXPECT_FALSE(info->groupUnlockedNotice);
    EXPECT_NE(std::string::npos, readFile(levelFile(20, ".xml")).find("<unlocked value=\"true\" />"));
    EXPECT_NE(std::string::npos, readFile(levelFile(21, ".xml")).find("<unlocked value=\"false\" />"));
    EXPECT_NE(std::string::npos, readFile(levelFile(1, ".xml")).find("<record value=\"0\" />"));

    // The reset catalogue still plays by the rules: records on 0 and 1 open 2 to 4.
    finish(*info, {0, 1});
    // The reset left 0 and 1 open, so the two records are enough to complete the run.
    info->Save(1, false);
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5}), savedLevels());
}

// Unlike the unlock rules, which still change the lists in memory while saving is off, a reset
// leaves both the files and the lists as they are.
TEST_F(UnlockRulesTest, AResetWhileSavingIsDisabledChangesNothing) {
    mount();
    LevelInfo* info = catalogueOf(24);
    info->saveDisabled = true;
    open(*info, {5, 7});
    finish(*info, {5});
    collect(*info, {5});
    for (int i = 0; i < info->times.size; ++i)
        info->Save(i, true);
    EXPECT_TRUE(savedLevels().empty());
    EXPECT_EQ((std::set<int>{5, 7}), unlockedIndexes(*info));
    EXPECT_EQ(10005, info->times[5].record);
    EXPECT_TRUE(info->goldenBones[5].collected[0]);
}

TEST_F(UnlockRulesTest, ASmallCatalogueReadsAndWritesOnlyTheLevelsItHas) {
    struct Case {
        int levels;
        std::vector<int> saved;
        std::set<int> unlocked;
    };
    // With three levels the run opens 2, and the group behind it does not exist; with four, only
    // half of it does. Nineteen levels include the bone of 18 and more than fifteen bones in
    // total, but their targets start at index 20, so only the run opens levels.
    const Case cases[] = {
        {3, {2, 3}, {0, 1, 2}},
        {4, {2, 3, 4}, {0, 1, 2, 3}},
        {5, {2, 3, 4, 5}, {0, 1, 2, 3, 4}},
        {19, {2, 3, 4, 5}, {0, 1, 2, 3, 4}},
    };
    mount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levels);
        LevelInfo* info = catalogueOf(c.levels);
        open(*info, {0, 1});
        finish(*info, {0, 1});
        for (int i = 0; i < c.levels; ++i)
            collect(*info, {i});
        info->Save(1, false);
        EXPECT_EQ(c.saved, savedLevels());
        EXPECT_EQ(c.unlocked, unlockedIndexes(*info));
    }
}

// Loading itself calls Save() for a missing description, at a moment when the lists hold only the
// levels read so far.
TEST_F(UnlockRulesTest, ASaveWhileLoadIsFillingTheListsStaysInsideThem) {
    mount();
    writeMaps(3);
    const char* played =
        "<?xml version=\"1.0\" ?>\n<level><times><gold value=\"1\" /><silver value=\"2\" />"
        "<bronze value=\"3\" /><record value=\"900\" /></times><unlocked value=\"true\" /></level>\n";
    // Levels 1 and 2 are finished and open, so the run is already complete when level 3 is
    // reached.
    writeFile(levelFile(1, ".xml"), played);
    writeFile(levelFile(2, ".xml"), played);
    LevelInfo* info = load(); // level 3's file is missing: its save runs the rules on three levels
    EXPECT_EQ(4, info->firstMissingLevel);
    EXPECT_EQ((std::set<int>{0, 1, 2}), unlockedIndexes(*info));
    // The first save writes the missing description, the second follows because the run opens
    // index 2, which is this same level.
    EXPECT_EQ((std::vector<int>{3, 3}), savedLevels());
    EXPECT_TRUE(info->levelUnlockedNotice);
    // Raised although indexes 3 and 4 are not there to be opened.
    EXPECT_TRUE(info->groupUnlockedNotice);
}
