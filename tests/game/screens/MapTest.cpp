/*
 * Checks the map screen: where its seven buttons stand, which level groups are open, how medals
 * and golden bones are tallied, and where each button leads. Each test first fills the level
 * catalogue with addLevel or addGroup and then calls open(), because the map works out locks and
 * scores when it is entered. Levels carry groups counted from 1, while buttons and
 * currentLevelGroup count from 0, so button b stands for group b + 1. Clicks run through the
 * fixture's frames, and the outcome is read from engine->current and log.
 */
#include "screens/Map.h"
#include "ScreenFixture.h"

namespace {

using screens_test::ScreenFixture;

class MapTest : public ScreenFixture {
protected:
    void TearDown() override {
        map = nullptr;
        ScreenFixture::TearDown();
    }

    // Builds the map over the catalogue the test made and enters it.
    void open() {
        map = new Map();
        map->Load();
        engine->current = GameEngine::LEVELSELECT;
        install(GameEngine::MAP, map.get());
        log.clear();
    }
    void clickButton(int b) {
        const Sprite* face = map->buttons[b]->image;
        click(face->x, face->y);
    }

    core::Ref<Map> map;
};

TEST_F(MapTest, TheButtonsStandWhereTheLayoutPutsThem) {
    open();
    struct Place {
        const char* name;
        float x, y, width, height;
        int cropX, cropY;
    };
    // The rows follow the button indices used throughout these tests: 0 to 5 are the groups and 6
    // is BACK. The first four have empty names, so they can be told apart only by index.
    const Place places[Map::BUTTON_COUNT] = {
        {"", 256.0f, 175.61f, 230.4f, 345.6f, 0, 0},
        {"", 448.19f, 533.33f, 230.4f, 345.6f, 128, 0},
        {"", 640.38f, 175.61f, 230.4f, 345.6f, 256, 0},
        {"", 832.58f, 533.33f, 230.4f, 345.6f, 384, 0},
        {"FINAL", 1027.08f, 175.61f, 230.4f, 345.6f, 0, 192},
        {"BONUS", 142.22f, 590.16f, 162.0f, 216.0f, 128, 192},
        {"BACK", 1190.0f, 630.0f, 144.0f, 144.0f, 256, 192},
    };
    ASSERT_EQ(Map::BUTTON_COUNT, map->buttons.size);
    for (int b = 0; b < Map::BUTTON_COUNT; ++b) {
        SCOPED_TRACE(b);
        const Place& p = places[b];
        const Sprite* face = map->buttons[b]->image;
        EXPECT_EQ(0, map->buttons[b]->name.compare(p.name));
        EXPECT_NEAR(p.x, face->x, 0.01f);
        EXPECT_NEAR(p.y, face->y, 0.01f);
        EXPECT_NEAR(p.width, face->drawnWidth, 0.01f);
        EXPECT_NEAR(p.height, face->drawnHeight, 0.01f);
        EXPECT_EQ(p.cropX, face->sprite->cropX);
        EXPECT_EQ(p.cropY, face->sprite->cropY);
        EXPECT_EQ(mapTexture, face->sprite->texture.get());
    }
    // The picture fills the screen.
    EXPECT_FLOAT_EQ(1280.0f / 640.0f, map->mapPicture->scale.x);
    EXPECT_FLOAT_EQ(720.0f / 360.0f, map->mapPicture->scale.y);
}

// The rule compares the number of locked levels with four and ignores the group's size: five
// locked out of five stays open, four locked out of six closes. Groups 5 and 6 have no levels
// here, so they count as open, and BACK is never closed.
TEST_F(MapTest, AGroupClosesWhenExactlyFourOfItsLevelsAreLocked) {
    addGroup(1, 4, 4); // all four locked: closed
    addGroup(2, 4, 3); // three locked: open
    addGroup(3, 5, 5); // five locked: open
    addGroup(4, 6, 4); // four of six locked: closed
    open();
    const int expected[Map::BUTTON_COUNT] = {0, 1, 1, 0, 1, 1, 1};
    for (int b = 0; b < Map::BUTTON_COUNT; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(expected[b], map->buttons[b]->value);
        EXPECT_EQ(expected[b] ? Map::OPEN_COLOR : Map::CLOSED_COLOR, map->buttons[b]->image->sprite->color);
    }
}

// A record must be below a medal's time to earn it: 19999 gives 3 points, but 20000 equals gold
// and gives 2. Records of 0 and -5 give nothing, although they are below every medal time.
TEST_F(MapTest, EachLevelScoresByTheMedalItsRecordBeatsStrictly) {
    struct Case {
        int record;
        int points;
    };
    // Gold 20000, silver 25000, bronze 30000.
    const Case cases[] = {{19999, 3}, {20000, 2}, {24999, 2}, {25000, 1},
                          {29999, 1}, {30000, 0}, {0, 0},     {-5, 0}};
    int group = 1;
    for (const Case& c : cases) {
        Level level;
        level.group = group;
        level.record = c.record;
        addLevel(level);
        // Wraps from 6 back to 1, so the eight cases fill groups 1 to 6 and then 1 and 2 again.
        // The loop that sums expected walks the same cycle from 0, which puts 19999 and 0 together
        // on button 0.
        group = group % 6 + 1;
    }
    open();
    int expected[Map::BUTTON_COUNT] = {};
    group = 0;
    for (const Case& c : cases) {
        expected[group] += c.points;
        group = (group + 1) % 6;
    }
    for (int b = 0; b < Map::BUTTON_COUNT; ++b)
        EXPECT_EQ(expected[b], map->buttons[b]->score) << b;
    EXPECT_EQ(3 + 0, map->buttons[0]->score) << "19999 and 0";
    EXPECT_EQ(2 + 0, map->buttons[1]->score) << "20000, equal to gold, and -5";
}

TEST_F(MapTest, AnEmptyCatalogueLeavesEveryButtonOpenWithNoScore) {
    open();
    for (int b = 0; b < Map::BUTTON_COUNT; ++b) {
        EXPECT_EQ(1, map->buttons[b]->value);
        EXPECT_EQ(0, map->buttons[b]->score);
    }
    EXPECT_EQ(0, Map::GoldenBoneLevels());
}

// A level counts once if its first bone is collected; later bones make no difference. {false,
// true} and the empty list add nothing, which leaves the first and last levels for a tally of 2.
TEST_F(MapTest, TheGoldenBoneTallyCountsLevelsByTheirFirstBone) {
    Level level;
    level.goldenBones = {true, true, true};
    addLevel(level);
    level.goldenBones = {false, true};
    addLevel(level);
    level.goldenBones = {};
    addLevel(level);
    level.goldenBones = {true};
    addLevel(level);
    open();
    EXPECT_EQ(2, Map::GoldenBoneLevels());
}

TEST_F(MapTest, ScoresAndLocksAreReadAgainOnEveryEntry) {
    addGroup(1, 4, 4);
    open();
    ASSERT_EQ(0, map->buttons[0]->value);
    // Three locked levels remain out of four, so the group opens. The record of 100 beats gold and
    // brings 3 points, but neither change is visible until Enter runs.
    levels->unlocked[3] = true;
    levels->times[0].record = 100;
    map->Enter();
    EXPECT_EQ(1, map->buttons[0]->value);
    EXPECT_EQ(3, map->buttons[0]->score);
}

TEST_F(MapTest, AClosedGroupShowsTheMessageForTwoSecondsAndStaysOnTheMap) {
    addGroup(2, 4, 4);
    open();
    clickButton(1);
    EXPECT_EQ(GameEngine::MAP, engine->current);
    // The click came in the last of three frames; the timer was -2 at its end.
    EXPECT_FLOAT_EQ(-2.0f, map->message->timer);
    EXPECT_TRUE(map->message->Showing());
    // 119 frames come to about 1.983 s, just short of the limit. Two more follow instead of one,
    // because 120 rounded additions of 1/60 may stop slightly below 2.
    for (int i = 0; i < 119; ++i)
        frame(1.0f / 60.0f);
    EXPECT_TRUE(map->message->Showing());
    frame(1.0f / 60.0f);
    frame(1.0f / 60.0f);
    EXPECT_FALSE(map->message->Showing());

    // A second press starts the two seconds again.
    clickButton(1);
    EXPECT_FLOAT_EQ(-2.0f, map->message->timer);
}

TEST_F(MapTest, AnOpenGroupEntersTheLevelSelectionWithoutRestartingTheMusic) {
    addGroup(1, 4);
    for (int b = 0; b < Map::GROUP_BUTTONS; ++b) {
        SCOPED_TRACE(b);
        // Reopened on each pass because the previous click left the map. Only group 1 has levels,
        // so the other passes also show that an empty group can be entered.
        open();
        clickButton(b);
        EXPECT_EQ(GameEngine::LEVELSELECT, engine->current);
        EXPECT_EQ(b, GameSettings::currentLevelGroup);
        EXPECT_EQ("Enter(3)", log.back());
        EXPECT_TRUE(songCalls().empty());
    }
}

TEST_F(MapTest, BackLeadsToTheTitleScreenWithoutRestartingTheMusic) {
    addGroup(1, 4);
    open();
    // Set to a value that BACK must leave alone; an action that stored the button's index would
    // turn it into 6.
    GameSettings::currentLevelGroup = 2;
    clickButton(6);
    EXPECT_EQ(GameEngine::MAIN_MENU, engine->current);
    EXPECT_EQ("Enter(0)", log.back());
    EXPECT_TRUE(songCalls().empty());
    EXPECT_EQ(2, GameSettings::currentLevelGroup);
}

TEST_F(MapTest, GroupButtonsGrowLessThanBackWhilePressed) {
    open();
    touch(map->buttons[0]->image->x, map->buttons[0]->image->y);
    frame();
    EXPECT_FLOAT_EQ(1.1f, map->buttons[0]->pressScale);
    EXPECT_FLOAT_EQ(1.2f, map->buttons[6]->pressScale);
}

// The map has one lockIcon and one scoreText, so after Render each holds the position of its last
// use. That is why the text is checked above BONUS and not at group 2. Screen y grows downwards:
// plus 16 is below the centre, minus 129.6 above it.
TEST_F(MapTest, AClosedGroupShowsTheLockAndAnOpenOneItsScore) {
    addGroup(1, 4, 4);
    Level scored;
    scored.group = 2;
    scored.record = 1;
    addLevel(scored);
    open();
    map->Render();
    // Only group 1 is closed: the lock stands 16 pixels below its centre.
    EXPECT_FLOAT_EQ(map->buttons[0]->image->x, map->lockIcon->x);
    EXPECT_FLOAT_EQ(map->buttons[0]->image->y + 16.0f, map->lockIcon->y);
    // The score text ends on the golden-bone tally above BONUS.
    EXPECT_EQ(0, map->scoreText->text.compare("0/24"));
    EXPECT_FLOAT_EQ(map->buttons[5]->image->x, map->scoreText->x);
    EXPECT_NEAR(map->buttons[5]->image->y - 129.6f, map->scoreText->y, 0.01f);
}

} // namespace
