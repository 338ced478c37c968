/*
 * Checks how a binary map becomes a playable level: records turn into grid cells, merged blocks,
 * bones and grass, and the theme supplies meshes, textures and the song. Tests write a map, call
 * LoadLevel() and look at the level's own fields. The level remembers in loadedLevel which index
 * it holds and does not read that map again, so a test that loads several maps as level 0 sets it
 * to -1 in between. A failed load must leave -1 there as well.
 */
#include "GameSettings.h"
#include "LevelFixture.h"
#include "levels/MapCompiler.h"
#include "render/Texture2D.h"
#include "support/IOExceptionText.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using level_media::MapRecord;
using level_test::LevelFixture;
using movra_test::ioMessage;

// The fields are the type, then x, y and z, then the width, height and depth in cells. Type 0x41
// is a start at a z below 30 and a finish zone from 30 on.
const MapRecord START = {0x41, 10, 2, 2, 1, 1, 1};

class LevelLoadTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        setTheme(0, 1);
    }

    // Loads level 0 from the start and the records.
    Level& load(std::vector<MapRecord> records, int theme = 1) {
        // A map without a start is refused, so one is put in front. The caller's first record is
        // therefore record 1, and a start among the caller's records replaces this one.
        records.insert(records.begin(), START);
        writeMap(0, records);
        setTheme(0, theme);
        level().LoadLevel(0);
        return level();
    }

    // Cells holding each code, over the whole grid.
    int cellsOf(int code) {
        // Counting over the whole grid also finds cells written in a wrong place, which looking
        // only at the expected cells would miss.
        int n = 0;
        for (unsigned char cell : level().grid)
            n += cell == code;
        return n;
    }

    // Compiles a text level into map bytes, so the tests at the end cover the compiler and the
    // loader together.
    static std::string testLevel(const char* name) {
        std::ifstream in(std::string(MOVRA_SOURCE_DIR) + "/tests/game/data/" + name, std::ios::binary);
        // The extra parentheses around the first iterator keep this line from being read as the
        // declaration of a function.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::vector<unsigned char> bytes = MapCompiler::compile(text, name);
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(LevelLoadTest, RecordsWriteTheirCellsInsideTheGridOnly) {
    struct Case {
        const char* what;
        MapRecord record;
        // The code expected in the grid can differ from the type of the record: 0x65 is stored as
        // 0x73 and 0x66 as 0x72.
        int code;
        int cells;
        std::vector<std::array<int, 3>> written;
        std::vector<std::array<int, 3>> empty;
    };
    // Blocks are cut at the borders, not refused. At x 18 and four wide a block covers 18 to 21,
    // and two cells are left. From z -3 and five deep it covers -3 to 1, and again two are left.
    // The finish zone fills 20 * 3 * 2 = 120 cells. Ground decals, wall decorations and bones
    // occupy none. The empty cells are places where a write past a border could spill over.
    const std::vector<Case> cases = {
        {"a block at x 18 four wide", {0x01, 18, 0, 40, 4, 1, 1}, 0x01, 2, {{18, 0, 40}, {19, 0, 40}}, {}},
        {"a record at x 20", {0x01, 20, 0, 40, 1, 1, 1}, 0x01, 0, {}, {}},
        {"a block reaching above the grid",
         {0x01, 0, 18, 40, 1, 5, 1},
         0x01,
         2,
         {{0, 18, 40}, {0, 19, 40}},
         {}},
        {"a block starting before z 0", {0x01, 0, 0, -3, 1, 1, 5}, 0x01, 2, {{0, 0, 0}, {0, 0, 1}}, {}},
        {"a block at the end of the track",
         {0x01, 0, 0, 998, 1, 1, 5},
         0x01,
         2,
         {{0, 0, 998}, {0, 0, 999}},
         {{0, 1, 0}}},
        {"a start at z 29", {0x41, 5, 3, 29, 1, 1, 1}, 0x73, 0, {}, {}},
        {"a finish zone at z 30",
         {0x41, 0, 2, 30, 20, 3, 2},
         0x73,
         120,
         {{0, 2, 30}, {19, 4, 31}},
         {{0, 5, 30}}},
        {"a long slope two deep", {0x3C, 4, 0, 40, 1, 1, 2}, 0x3C, 2, {{4, 0, 40}, {4, 0, 41}}, {{4, 0, 43}}},
        {"a long slope at the last cell", {0x3C, 4, 0, 999, 1, 1, 1}, 0x3C, 1, {{4, 0, 999}}, {{4, 1, 0}}},
        {"a down ramp", {0x3E, 4, 0, 40, 1, 1, 1}, 0x3E, 1, {{4, 0, 40}}, {}},
        {"a finish obstacle", {0x65, 4, 0, 40, 1, 1, 1}, 0x73, 1, {{4, 0, 40}}, {}},
        {"a beam obstacle", {0x66, 4, 0, 40, 1, 1, 3}, 0x72, 3, {{4, 0, 42}}, {}},
        {"a beam", {0x72, 4, 0, 40, 1, 1, 1}, 0x72, 1, {{4, 0, 40}}, {}},
        {"an obstacle", {0x60, 4, 0, 40, 1, 1, 1}, 0x60, 1, {{4, 0, 40}}, {}},
        {"a ground decal", {0x43, 4, 0, 40, 1, 1, 1}, 0x01, 0, {}, {}},
        {"a wall decoration", {0x69, 4, 0, 40, 1, 1, 1}, 0x01, 0, {}, {}},
        {"a bone", {0x67, 4, 0, 40, 1, 1, 1}, 0x01, 0, {}, {}},
    };
    for (const Case& c : cases) {
        Level& l = load({c.record});
        EXPECT_EQ(c.cells, cellsOf(c.code)) << c.what;
        for (const auto& cell : c.written)
            EXPECT_EQ(c.code, l.GetCell(cell[0], cell[1], cell[2])) << c.what;
        for (const auto& cell : c.empty)
            EXPECT_EQ(0, l.GetCell(cell[0], cell[1], cell[2])) << c.what;
        // Makes the next case read its map although it is level 0 again.
        l.loadedLevel = -1;
    }
    // The cell behind a long slope and behind a down ramp.
    load({{0x3C, 4, 0, 40, 1, 1, 2}, {0x3E, 6, 0, 40, 1, 1, 2}});
    // Two cells deep from z 40, the slope covers 40 and 41, so its end code stands at 42. The down
    // ramp has a code of its own for this.
    EXPECT_EQ(0x3F, level().GetCell(4, 0, 42));
    EXPECT_EQ(0x40, level().GetCell(6, 0, 42));
    EXPECT_EQ(1, cellsOf(0x3F));
    EXPECT_EQ(1, cellsOf(0x40));
}

TEST_F(LevelLoadTest, TheStartRecordSetsTheStartAndTheLastOneWins) {
    // load() has already put a start at 10, 2, 2 in front, so the values below must come from the
    // second one.
    Level& l = load({{0x41, 5, 3, 29, 1, 1, 1}});
    EXPECT_FLOAT_EQ(5.0f, l.startPosition.x);
    EXPECT_FLOAT_EQ(3.0f, l.startPosition.y);
    EXPECT_FLOAT_EQ(29.0f, l.startPosition.z);
    EXPECT_EQ(0, l.parts.size) << "markers build no block";
}

TEST_F(LevelLoadTest, AMapWithoutAStartIsRefusedAndLeavesNoLevelLoaded) {
    writeMap(0, level_media::mapBytes({}));
    EXPECT_EQ(movra_test::ioText("Levels/level1.map", "The level map has no start record"),
              ioMessage([&] { level().LoadLevel(0); }));
    EXPECT_EQ(-1, level().loadedLevel);
    // The 0x41 at z 30 is a finish zone, so this map has a block and a finish but still no start.
    writeMap(0, level_media::mapBytes({{0x01, 4, 0, 0, 2, 2, 2}, {0x41, 0, 0, 30, 1, 1, 1}}));
    EXPECT_EQ(movra_test::ioText("Levels/level1.map", "The level map has no start record"),
              ioMessage([&] { level().LoadLevel(0); }));
    // The second argument replaces the record count in the file. The start is there, but with a
    // count of -5 it is not read. ioMessage() returns "<no IOException>" when nothing was thrown,
    // so the comparison demands a failure without fixing its text.
    writeMap(0, level_media::mapBytes({START}, -5));
    EXPECT_NE("<no IOException>", ioMessage([&] { level().LoadLevel(0); })) << "a negative count is none";
    EXPECT_EQ(-1, level().loadedLevel);
}

TEST_F(LevelLoadTest, AShortMapFailsWithTheDataReadersErrorAndIsNotTakenForLoaded) {
    load({{0x01, 4, 0, 0, 2, 2, 2}});
    ASSERT_EQ(0, level().loadedLevel);
    const std::string whole = level_media::mapBytes({START, {0x01, 4, 0, 5, 1, 1, 1}});
    // Cuts after one byte, after four, and three bytes before the end, so the data runs out at
    // quite different points of reading.
    for (size_t cut : {size_t(1), size_t(4), whole.size() - 3}) {
        writeMap(0, whole.substr(0, cut));
        // Any index other than 0 forces a real read, and a value other than -1 proves that the
        // failed load is what set it.
        level().loadedLevel = 7;
        EXPECT_EQ(movra_test::ioText("Levels/level1.map", "Small stream buffer"),
                  ioMessage([&] { level().LoadLevel(0); }))
            << cut;
        EXPECT_EQ(-1, level().loadedLevel) << cut;
    }
}

// The failing load of level 1 must also forget level 0. Otherwise the next request for level 0
// would be taken as a reload, and a half-built level would be kept.
TEST_F(LevelLoadTest, AFailedLoadIsReadAgainNextTime) {
    setTheme(1, 1);
    load({{0x01, 4, 0, 0, 2, 2, 2}});
    writeMap(1, level_media::mapBytes({START}).substr(0, 8));
    EXPECT_NE("<no IOException>", ioMessage([&] { level().LoadLevel(1); }));
    EXPECT_EQ(-1, level().loadedLevel);
    // Level 0 is read again: its new map shows.
    writeMap(0, level_media::mapBytes({START, {0x01, 9, 0, 0, 1, 1, 1}}));
    level().LoadLevel(0);
    EXPECT_EQ(0x01, level().GetCell(9, 0, 0));
    // The old block is gone, so the grid was cleared before the new map was filled in.
    EXPECT_EQ(0, level().GetCell(4, 0, 0));
}

TEST_F(LevelLoadTest, TypesWithoutAMeshAreSkippedWithAWarning) {
    // Some of these are codes that the loader itself puts into the grid, such as 0x3F behind a
    // slope; as the type of a record they are not accepted.
    for (int type : {0x00, 0x3F, 0x40, 0x73, 0x74, 0xFF}) {
        movra_test::LogCapture log;
        Level& l = load({{type, 4, 0, 40, 2, 2, 2}});
        EXPECT_EQ(Level::GRID_SIZE, cellsOf(0)) << type;
        EXPECT_EQ(0, l.parts.size) << type;
        // The start in front is record 0. An unknown type gives a warning and not an exception, so
        // the rest of the map still loads.
        EXPECT_TRUE(log.contains("Levels/level1.map: record 1 has the type")) << type << log.text();
        l.loadedLevel = -1;
    }
}

TEST_F(LevelLoadTest, AThemeOutsideOneToFiveOrAMissingThemeFileIsAnErrorNamingIt) {
    for (int theme : {0, 6, -1}) {
        writeMap(0, level_media::mapBytes({START}));
        setTheme(0, theme);
        EXPECT_EQ(movra_test::ioText("Themes/Theme" + std::to_string(theme),
                                     "The level's theme is not one of 1 to 5"),
                  ioMessage([&] { level().LoadLevel(0); }));
    }
    // Themes 2, 3 and 4 are each damaged in a different way, so no failure can hide another, and
    // theme 1 stays whole.
    std::remove((media() + "Themes/Theme2/rock.png").c_str());
    setTheme(0, 2);
    EXPECT_NE(std::string::npos, ioMessage([&] { level().LoadLevel(0); }).find("Themes/Theme2/rock.png"));
    std::remove((media() + "Themes/Theme3/Obstacles.m3g").c_str());
    setTheme(0, 3);
    EXPECT_NE(std::string::npos,
              ioMessage([&] { level().LoadLevel(0); }).find("Themes/Theme3/Obstacles.m3g"));
    // Writes the theme with eight obstacle meshes, one fewer than the loader needs.
    level_media::writeTheme(media(), 4, 8);
    setTheme(0, 4);
    EXPECT_EQ(movra_test::ioText("Themes/Theme4/Obstacles.m3g",
                                 "The obstacle scene needs nine meshes as its first children"),
              ioMessage([&] { level().LoadLevel(0); }));
    EXPECT_EQ(-1, level().loadedLevel);
    // Index 8 is level 9, which the catalogue does not have. The request is refused by that alone,
    // before a theme matters.
    EXPECT_EQ(movra_test::ioText("Levels/level9.map", "The level is not in the level catalogue"),
              ioMessage([&] { level().LoadLevel(8); }));
}

TEST_F(LevelLoadTest, ABeamDrawsTheMeshOfTheBeamObstacle) {
    // Obstacle mesh i is (i + 1) tenths of a cell high; the beam's is mesh 8. The merge
    // truncates each value, which can take a hundredth.
    struct Case {
        int type;
        float height;
    };
    // The obstacle types run on from 0x5E, so 0x65 is mesh 7 with a height of 0.8 and 0x66 is mesh
    // 8 with 0.9. The beam 0x72 lies outside that row and has to be led to mesh 8.
    for (const Case& c : {Case{0x72, 0.9f}, Case{0x66, 0.9f}, Case{0x65, 0.8f}, Case{0x5E, 0.1f}}) {
        Level& l = load({{c.type, 4, 0, 40, 1, 1, 1}});
        ASSERT_EQ(1, l.parts.size);
        ASSERT_EQ(1, l.parts[0]->meshes.size);
        render::Mesh* mesh = l.parts[0]->meshes[0]->mesh;
        float min[3], max[3];
        mesh->getBoundingBox(min, max, nullptr);
        // The tolerance lies just above the hundredth that truncation can take and far below the
        // tenth between two neighbouring meshes.
        EXPECT_NEAR(c.height, max[1] - min[1], 0.011f) << std::hex << c.type;
        EXPECT_EQ(l.appearances[5].get(), mesh->getAppearance(0)) << "the obstacle appearance";
        l.loadedLevel = -1;
    }
}

TEST_F(LevelLoadTest, TheLevelGetsItsSixAppearancesAndItsSparklePool) {
    Level& l = load({{0x01, 4, 0, 40, 1, 1, 1}});
    ASSERT_EQ(6, l.appearances.size);
    // The obstacle texture is the one that came with the theme's own scene, so the sixth
    // appearance must share that very object and not a copy.
    render::Texture2D* obstacleTexture = l.prototypes[0x5E]->getAppearance(0)->textures[0];
    EXPECT_EQ(obstacleTexture, l.appearances[5]->textures[0].get());
    EXPECT_EQ(render::Texture2D::WRAP_CLAMP, l.appearances[4]->textures[0]->wrappingS);
    EXPECT_EQ(render::Texture2D::WRAP_REPEAT, l.appearances[0]->textures[0]->wrappingT);
    // The pool exists from the start with its sparkles inactive.
    EXPECT_EQ(4, l.sparkles.size);
    for (int s = 0; s < l.sparkles.size; ++s)
        EXPECT_FALSE(l.sparkles[s]->active);
    ASSERT_EQ(1, l.parts.size);
    EXPECT_TRUE(l.parts[0]->active);
    // The block is drawn with the first appearance, not with one that came along with its
    // prototype mesh.
    EXPECT_EQ(l.appearances[0].get(), l.parts[0]->meshes[0]->mesh->getAppearance(0));
    EXPECT_EQ(0, l.boxes.size);
}

TEST_F(LevelLoadTest, TheGoldenFlagListGrowsToTheGoldenBonesAndKeepsItsMarks) {
    // Marked before loading, when the list still has its default single entry. The map brings
    // three golden bones, so the list must grow by two unmarked flags.
    catalogue->goldenBones[0].collected[0] = true;
    Level& l = load({{0x68, 1, 2, 40, 1, 1, 1},
                     {0x67, 2, 2, 41, 1, 1, 1},
                     {0x68, 3, 2, 42, 1, 1, 1},
                     {0x68, 4, 2, 43, 1, 1, 1}});
    // Both kinds of bone are kept in the order of the records; only 0x68 is golden and needs a
    // flag.
    ASSERT_EQ(4, l.bones.size);
    EXPECT_EQ(1, l.bones[0]->golden);
    EXPECT_EQ(0, l.bones[1]->golden);
    const core::Vector<bool>& flags = catalogue->goldenBones[0].collected;
    ASSERT_EQ(3, flags.size);
    EXPECT_TRUE(flags[0]);
    EXPECT_FALSE(flags[1]);
    EXPECT_FALSE(flags[2]);
}

// Shadows are placed while the records are being read, so the order in the map matters: a block
// that comes after a bone does not catch its shadow.
TEST_F(LevelLoadTest, ABonesShadowSeesOnlyTheRecordsBeforeIt) {
    Level& l = load({{0x67, 4, 3, 40, 1, 1, 1}, {0x01, 4, 0, 40, 1, 2, 1}, {0x67, 4, 3, 40, 1, 1, 1}});
    ASSERT_EQ(2, l.bones.size);
    EXPECT_FLOAT_EQ(0.0f, l.bones[0]->shadowMatrix.m[13]);
    // The block starts at y 0 and is two high, so its top is at 2, and the shadow floats 0.05
    // above it. Element 13 is the y of the matrix's translation.
    EXPECT_FLOAT_EQ(2.05f, l.bones[1]->shadowMatrix.m[13]);
}

TEST_F(LevelLoadTest, ReloadingTheLoadedLevelOnlySetsTheTimerAndRestartsTheSong) {
    // Theme 3 plays the third song, which has index 2.
    load({{0x01, 4, 0, 40, 1, 1, 1}}, 3);
    EXPECT_EQ(1, songSources[2].plays);
    EXPECT_TRUE(songSources[2].looping);
    // The map on disk is replaced, so reading it again would show at once in the grid.
    writeMap(0, level_media::mapBytes({START, {0x01, 9, 0, 40, 1, 1, 1}}));
    GameSettings::levelTimerReset = 0;
    // Loading may already have stopped the song, so the count is compared with its value at this
    // point.
    const int stops = songSources[2].stops;
    level().LoadLevel(0);
    EXPECT_EQ(1, GameSettings::levelTimerReset);
    EXPECT_EQ(0x01, level().GetCell(4, 0, 40)) << "the map is not read again";
    EXPECT_EQ(0, level().GetCell(9, 0, 40));
    EXPECT_EQ(stops + 1, songSources[2].stops);
    EXPECT_EQ(2, songSources[2].plays);
    for (int s : {0, 1, 3, 4})
        EXPECT_EQ(0, songSources[s].plays) << s;
}

TEST_F(LevelLoadTest, GrassGrowsOnTopBlocksByTheme) {
    for (int theme = 1; theme <= 5; ++theme) {
        // A fixed seed makes the random placement repeat for each theme.
        std::srand(7);
        // The lower record has 20 * 2 * 100 = 4000 cells of a type that can carry grass, and the
        // other type lies on top. One in forty gives about 100 tufts, well inside the limits of 50
        // and 160.
        Level& l = load({{0x01, 0, 0, 40, 20, 2, 100}, {0x02, 0, 2, 40, 20, 1, 100}}, theme);
        if (theme > 3) {
            EXPECT_EQ(0, l.grass.size) << theme;
        } else {
            // One cell in forty on average, of the 4000 top-block cells only.
            EXPECT_GT(l.grass.size, 50) << theme;
            EXPECT_LT(l.grass.size, 160) << theme;
        }
        for (int g = 0; g < l.grass.size; ++g) {
            const slm::mat4& m = l.grass[g]->matrix;
            // Recovers the cell from the translation. Taking 1 off the height leaves j plus 0.23
            // or j plus 0.01, which truncates to j in both cases.
            const int i = static_cast<int>(m.m[12]), j = static_cast<int>(m.m[13] - 1.0f),
                      k = static_cast<int>(m.m[14]);
            EXPECT_FLOAT_EQ(i + 0.25f, m.m[12]);
            // Themes 1 and 2 set their grass higher above the cell than theme 3 does.
            EXPECT_FLOAT_EQ(j + (theme < 3 ? 1.23f : 1.01f), m.m[13]);
            // Tufts may stand only in cells of the lower record: y 0 or 1, and z 40 to 139.
            EXPECT_TRUE(j < 2 && k >= 40 && k < 140) << theme;
            EXPECT_GE(l.grass[g]->variant, 0);
            EXPECT_LT(l.grass[g]->variant, 4);
        }
        l.loadedLevel = -1;
    }
}

TEST_F(LevelLoadTest, GrassSpritesAreCutForTheTheme) {
    // One row for each theme and one entry for each variant, given as x, y, width and height.
    // Themes 4 and 5 grow no grass but still get the same sprites as theme 3.
    const int crops[5][4][4] = {
        {{128, 32, 64, 32}, {192, 32, 64, 32}, {128, 64, 64, 32}, {192, 64, 64, 32}},
        {{128, 32, 64, 32}, {192, 32, 64, 32}, {128, 96, 64, 32}, {192, 96, 64, 32}},
        {{128, 0, 32, 32}, {128, 128, 64, 64}, {192, 128, 64, 64}, {128, 0, 32, 32}},
        {{128, 0, 32, 32}, {128, 128, 64, 64}, {192, 128, 64, 64}, {128, 0, 32, 32}},
        {{128, 0, 32, 32}, {128, 128, 64, 64}, {192, 128, 64, 64}, {128, 0, 32, 32}},
    };
    for (int theme = 1; theme <= 5; ++theme) {
        Level& l = load({}, theme);
        for (int v = 0; v < 4; ++v) {
            const int* c = crops[theme - 1][v];
            EXPECT_EQ(c[0], l.grassSprites[v]->cropX) << theme << " " << v;
            EXPECT_EQ(c[1], l.grassSprites[v]->cropY) << theme << " " << v;
            EXPECT_EQ(c[2], l.grassSprites[v]->cropWidth) << theme << " " << v;
            EXPECT_EQ(c[3], l.grassSprites[v]->cropHeight) << theme << " " << v;
        }
        EXPECT_EQ(1, songSources[theme - 1].plays) << "the theme's song";
        l.loadedLevel = -1;
    }
}

TEST_F(LevelLoadTest, TheStraightTestLevelLoads) {
    writeMap(0, testLevel("straight.txt"));
    // Called directly, because the compiled map brings its own start and must not get the one that
    // load() adds.
    level().LoadLevel(0);
    Level& l = level();
    EXPECT_EQ(0, l.loadedLevel);
    EXPECT_FLOAT_EQ(10.0f, l.startPosition.x);
    EXPECT_FLOAT_EQ(2.0f, l.startPosition.y);
    EXPECT_FLOAT_EQ(2.0f, l.startPosition.z);
    ASSERT_EQ(3, l.bones.size);
    EXPECT_EQ(1, l.bones[2]->golden);
    EXPECT_EQ(0x01, l.GetCell(10, 1, 10)) << "the floor";
    // The floor is at y 1. At y 2 the cell at z 29 is free and the one at z 30 is filled, which
    // pins the exact edge of the step.
    EXPECT_EQ(0, l.GetCell(10, 2, 29));
    EXPECT_EQ(0x01, l.GetCell(10, 2, 30)) << "the step";
    EXPECT_EQ(0x73, l.GetCell(10, 2, 50)) << "the finish";
    EXPECT_GE(l.parts.size, 1);
}

TEST_F(LevelLoadTest, TheGapTestLevelHasNothingBelowItsGap) {
    writeMap(0, testLevel("gap.txt"));
    level().LoadLevel(0);
    // Looks at the full height over z 20 to 27, so neither a floor nor something hanging above it
    // may be left there.
    for (int y = 0; y < Level::HEIGHT; ++y)
        for (int z = 20; z < 28; ++z)
            EXPECT_EQ(0, level().GetCell(10, y, z)) << y << " " << z;
    // The floor must reach right up to the gap on both sides; a hole of any other length would
    // fail here or in the loop.
    EXPECT_EQ(0x01, level().GetCell(10, 1, 19));
    EXPECT_EQ(0x01, level().GetCell(10, 1, 28));
}

} // namespace
