/*
 * Checks the two halves that lead to a level's XML description. LevelCatalogue parses text lines
 * into levels with their theme lights and hints, and refuses bad lines with a numbered error.
 * DescriptionWriter prints such a level together with a Progress, which is the player's record,
 * collected golden bones and unlocked flag. That progress is either fresh, or read from an earlier
 * file and merged with the map's bone count. Most tests share one sample level, whose printed form
 * must equal a file the game's own tests use.
 */
#include "levels/DescriptionWriter.h"
#include "levels/LevelCatalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

// Binary mode keeps line endings as they are, which the byte for byte comparison needs. A file
// that cannot be opened reads as an empty string.
std::string readSourceFile(const std::string& name) {
    std::ifstream in(std::string(MOVRA_SOURCE_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The values of the game's save golden file (tests/game/data/level-save.xml).
LevelCatalogue::Level goldenLevel() {
    // A theme line holds its number and two lights, each a colour and then x, y, z. A level line
    // holds number, group, theme, three times, the lock state and, as the rest of the line, the
    // name, so quotes and spaces need no escaping.
    return LevelCatalogue::parse("theme 3  255 250 240  0.6 -0.4 0.5  90 90 160  -0.625 -0.4 0.125\n"
                                 "level 1  5 3  20000 25000 30000  unlocked  Dog's \"Dash\" & Run\n"
                                 "hint 1  10 30  Press N/to jump\n"
                                 "hint 1  40 60  One/Two/Three\n",
                                 "catalogue.txt")[0];
}

std::string catalogueError(const std::string& text) {
    try {
        LevelCatalogue::parse("theme 1  1 2 3 0 0 0  4 5 6 0 0 0\n" + text, "catalogue.txt");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<parsed>";
}

} // namespace

TEST(LevelDescriptionTest, PrintsAFileByteForByteAsTheGameSavesIt) {
    DescriptionWriter::Progress progress;
    progress.record = 21500;
    progress.goldenBones = {true, false, true};
    progress.unlocked = true;
    EXPECT_EQ(readSourceFile("tests/game/data/level-save.xml"),
              DescriptionWriter::print(goldenLevel(), progress));
}

TEST(LevelDescriptionTest, ANewFileHasNoRecordAndTheMapsGoldenBonesUncollected) {
    LevelCatalogue::Level level = goldenLevel();
    level.unlocked = false;
    // The second argument is the number of golden bones in the map, and each starts as false. The
    // unlocked flag comes from the catalogue's level, which is why it is cleared above.
    DescriptionWriter::Progress progress = DescriptionWriter::fresh(level, 2);
    EXPECT_EQ(0, progress.record);
    EXPECT_EQ((std::vector<bool>{false, false}), progress.goldenBones);
    EXPECT_FALSE(progress.unlocked);
}

TEST(LevelDescriptionTest, ReadsTheSavedProgressAsTheGameReadsIt) {
    DescriptionWriter::Progress progress;
    // Bones also count by place and not by name: the x element takes a slot. Only the exact value
    // "true" is collected, so "TRUE" and a missing value both read as false.
    ASSERT_TRUE(
        DescriptionWriter::readProgress("<?xml version=\"1.0\" ?>\r\n<level>\r\n"
                                        "<unlocked value=\"true\" /><times><a value=\"1\" /><b /><c />"
                                        "<d value=\"4500\" /><e value=\"9\" /></times>"
                                        "<bones><bone value=\"true\" /><x value=\"TRUE\" /><bone />"
                                        "<bone value=\"true\" /></bones></level>",
                                        progress));
    EXPECT_EQ(4500, progress.record); // the fourth child of times, whatever its name
    EXPECT_EQ((std::vector<bool>{true, false, false, true}), progress.goldenBones);
    EXPECT_TRUE(progress.unlocked);

    // The same object is passed again while it still holds 4500, four bones and the unlocked flag.
    // The zeros below therefore show that reading resets what the file does not give; a single
    // child in times is too few for a record.
    ASSERT_TRUE(
        DescriptionWriter::readProgress("<level><times><gold value=\"1\" /></times></level>", progress));
    EXPECT_EQ(0, progress.record);
    EXPECT_TRUE(progress.goldenBones.empty());
    EXPECT_FALSE(progress.unlocked);

    // The name element is not closed, so this is not well-formed XML. That and empty text are
    // reported by the return value, not by an exception.
    EXPECT_FALSE(DescriptionWriter::readProgress("<level><name value=\"x\"></level>", progress));
    EXPECT_FALSE(DescriptionWriter::readProgress("", progress));
}

TEST(LevelDescriptionTest, KeptProgressGrowsToTheMapsGoldenBonesButNeverShrinks) {
    DescriptionWriter::Progress saved;
    saved.record = 7;
    saved.goldenBones = {true};
    saved.unlocked = true;
    // The missing bones are added at the end as uncollected, so those already saved keep their
    // index.
    DescriptionWriter::Progress grown = DescriptionWriter::merge(saved, 3);
    EXPECT_EQ(7, grown.record);
    EXPECT_EQ((std::vector<bool>{true, false, false}), grown.goldenBones);
    EXPECT_TRUE(grown.unlocked);
    saved.goldenBones = {false, true, true};
    // The map now has one bone but three are saved, and all three stay.
    EXPECT_EQ(saved.goldenBones, DescriptionWriter::merge(saved, 1).goldenBones);
}

TEST(LevelDescriptionTest, TheCatalogueTakesThemeLightsLevelsAndHints) {
    LevelCatalogue::Level level = goldenLevel();
    EXPECT_EQ("Dog's \"Dash\" & Run", level.name);
    EXPECT_EQ(5, level.group);
    EXPECT_EQ(3, level.theme);
    EXPECT_EQ(20000, level.gold);
    EXPECT_EQ(25000, level.silver);
    EXPECT_EQ(30000, level.bronze);
    EXPECT_TRUE(level.unlocked);
    EXPECT_EQ(90, level.secondary.r);
    EXPECT_FLOAT_EQ(-0.625f, level.secondary.x);
    ASSERT_EQ(2u, level.hints.size());
    // The slashes are still in the text here; parsing does not split a hint into its lines.
    EXPECT_EQ("One/Two/Three", level.hints[1].text);
    EXPECT_EQ(40, level.hints[1].position);
    EXPECT_EQ(60, level.hints[1].end);
}

TEST(LevelDescriptionTest, TheCatalogueRefusesWhatTheGameCouldNotUse) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Both texts are one character over the limit of 256.
    const std::string longName(257, 'n');
    // The long part follows a slash, so the limit is shown to hold for each line of a hint and not
    // just the first.
    const std::string longLine = "hint 1 1 2 a/" + std::string(257, 'h') + "\n";
    const Case cases[] = {
        {"level 2  1 1  1 2 3  locked  Two\n",
         "catalogue.txt:2: levels must be numbered 1, 2, 3, ... in order"},
        {"level 1  1 2  1 2 3  locked  One\n", "catalogue.txt:2: the theme has no lights yet"},
        {"level 1  1 6  1 2 3  locked  One\n", "catalogue.txt:2: theme must be a whole number from 1 to 5"},
        {"level 1  1 1  2 2 3  locked  One\n", "catalogue.txt:2: times must be gold < silver < bronze"},
        {"level 1  1 1  1 2 3  open  One\n", "catalogue.txt:2: expected locked or unlocked"},
        {"level 1  1 1  1 2 3  locked\n", "catalogue.txt:2: name is missing"},
        {"hint 1  1 2  Hi\n", "catalogue.txt:2: hint for a level not listed above"},
        {"level 1  1 1  1 2 3  locked  One\nhint 1  5 5  Hi\n",
         "catalogue.txt:3: a hint must end after its position"},
        {"level 1  1 1  1 2 3  locked  One\nhint 1  1 5  Hi/\n",
         "catalogue.txt:3: a hint text ends with an empty line"},
        {"theme 1  1 2 3 0 0 0  4 5 6 0 0\n", "catalogue.txt:2: z must be a number"},
        {"tip 1\n", "catalogue.txt:2: unknown line: tip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, catalogueError(c.text)) << c.text;
    EXPECT_EQ("catalogue.txt:2: name longer than 256 characters",
              catalogueError("level 1  1 1  1 2 3  locked  " + longName + "\n"));
    EXPECT_EQ("catalogue.txt:3: hint line longer than 256 characters",
              catalogueError("level 1  1 1  1 2 3  locked  One\n" + longLine));
}
