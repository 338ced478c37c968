/*
 * Drives the level catalogue through real files: descriptions are written into a media folder,
 * load() builds a LevelInfo from them, and Save() writes one level back. The catalogue is a set of
 * parallel lists that share one index, while files are numbered from 1, so index 0 belongs to
 * level1. The usual order is mount(), then maps and descriptions, then load(). savedLevels() hands
 * over the numbers of the levels saved since it was last asked, so a bare call discards the saves
 * that loading made. Parsing rules, defaults, round trips and failing writes are each checked
 * against this setup.
 */
#include "LevelInfoFixture.h"

#include "GameSettings.h"
#include "LevelInfo.h"
#include "Text.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using level_test::LevelInfoFixture;

namespace {

// The declared encoding lets a test put a character such as \xe9 in the body as one byte. The
// declaration has to be the very first thing in the text, so nothing may be put in front of it.
std::string description(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<level>" + body + "</level>\n";
}

// Copies into a standard vector so that one comparison covers both the length and the values. Only
// the entries below size are read; what a shrunken list still holds behind them stays out.
std::vector<bool> flags(const LevelGoldenBones& bones) {
    std::vector<bool> out;
    for (int i = 0; i < bones.collected.size; ++i)
        out.push_back(bones.collected[i]);
    return out;
}

// Flattens the hints of one level into a single list so that one comparison covers the text, the
// number of lines and where each hint ends. The hint "a/b" becomes {a}, {b}, {|}, and a hint
// without lines leaves just {|}. A line consisting of a lone '|' would look like an end mark, so
// test texts must not contain one.
std::vector<std::vector<unsigned short>> hintLines(const LevelInfo& info, int index) {
    std::vector<std::vector<unsigned short>> hints;
    for (int i = 0; i < info.tutorials[index].size; ++i) {
        const Tutorial& hint = *info.tutorials[index][i];
        for (int j = 0; j < hint.lines.size; ++j) {
            std::vector<unsigned short> units;
            const core::String& text = hint.lines[j]->text;
            for (int k = 0; k < text.length(); ++k)
                units.push_back(text[k]);
            hints.push_back(units);
        }
        hints.push_back({'|'}); // end of a hint
    }
    return hints;
}

// Meant for plain ASCII. Where char is signed, the byte 0xe9 would widen to 0xffe9, which is why
// expected lines with that character are spelled out as numbers instead.
std::vector<unsigned short> units(const std::string& text) {
    return std::vector<unsigned short>(text.begin(), text.end());
}

// Leaves the name to the caller because it depends on how the defaults came about: an unreadable
// or absent description gives "Empty level", while a description that parses but has no name gives
// an empty string.
void expectDefaultsBesideName(const LevelInfo& info, int i) {
    EXPECT_EQ(0, info.times[i].record);
    EXPECT_EQ(0, info.times[i].gold);
    // The default is one uncollected bone, not an empty list; only a bones element without
    // children gives an empty one.
    EXPECT_EQ((std::vector<bool>{false}), flags(info.goldenBones[i]));
    EXPECT_EQ(1, info.themes[i]);
    EXPECT_EQ(1, info.levelGroups[i]);
    EXPECT_FALSE(info.unlocked[i]);
    EXPECT_EQ(255, info.primaryLightColors[i].r);
    EXPECT_EQ(250, info.primaryLightColors[i].g);
    EXPECT_EQ(250, info.primaryLightColors[i].b);
    EXPECT_FLOAT_EQ(0.6f, info.primaryLightDirections[i].x);
    EXPECT_EQ(200, info.secondaryLightColors[i].r);
    EXPECT_FLOAT_EQ(-0.5f, info.secondaryLightDirections[i].x);
    EXPECT_FALSE(info.hasTutorial[i]);
}

class LevelInfoTest : public LevelInfoFixture {};

// One description file and what the catalogue must hold for it. The position in the table is the
// index handed to check, and the file is written as the level numbered one higher.
struct LoadCase {
    const char* what;
    std::string file; // empty: the file does not parse
    std::function<void(const LevelInfo&, int)> check;
};

} // namespace

// The cases become consecutive levels of one catalogue that is loaded once, so they also show that
// no description disturbs its neighbours. Their number has to stay within the thirty levels a
// catalogue can take.
TEST_F(LevelInfoTest, LoadReadsEveryFieldByTheRulesOfTheDescriptionFile) {
    // Longer than the limit of 256, so the cut becomes visible.
    const std::string longText(300, 'n');
    const std::vector<LoadCase> cases = {
        {"times by position whatever the children's names",
         description(
             "<times><a value=\"1\" /><b value=\"2\" /><c value=\"3\" /><d value=\"4\" /><e value=\"5\" />"
             "</times>"),
         [](const LevelInfo& info, int i) {
             // The order in the file is gold, silver, bronze, record, whatever the elements are
             // called. The fifth child has no place to go and is ignored.
             EXPECT_EQ(1, info.times[i].gold);
             EXPECT_EQ(2, info.times[i].silver);
             EXPECT_EQ(3, info.times[i].bronze);
             EXPECT_EQ(4, info.times[i].record);
         }},
        {"two times leave bronze and record 0",
         description("<times><gold value=\"100\" /><silver value=\"200\" /></times>"),
         [](const LevelInfo& info, int i) {
             EXPECT_EQ(100, info.times[i].gold);
             EXPECT_EQ(200, info.times[i].silver);
             EXPECT_EQ(0, info.times[i].bronze);
             EXPECT_EQ(0, info.times[i].record);
         }},
        {"an unreadable time is 0",
         description("<times><gold value=\"fast\" /><silver /><bronze value=\"30\" /><record value=\"25\" "
                     "/></times>"),
         [](const LevelInfo& info, int i) {
             // "fast" is not a number and silver has no value at all. Both still take up their
             // position, so 30 and 25 land in bronze and record and do not move up.
             EXPECT_EQ(0, info.times[i].gold);
             EXPECT_EQ(0, info.times[i].silver);
             EXPECT_EQ(30, info.times[i].bronze);
             EXPECT_EQ(25, info.times[i].record);
         }},
        {"bones are true only for the text true",
         description("<bones><bone value=\"true\" /><bone value=\"TRUE\" /><other value=\"false\" /><bone "
                     "/></bones>"),
         [](const LevelInfo& info, int i) {
             // The comparison is case-sensitive, so "TRUE" counts as false. A child with another
             // name or without a value still adds a flag, which keeps the list as long as the
             // number of children.
             EXPECT_EQ((std::vector<bool>{true, false, false, false}), flags(info.goldenBones[i]));
         }},
        {"an empty bones element gives no bones", description("<bones />"),
         [](const LevelInfo& info, int i) { EXPECT_TRUE(flags(info.goldenBones[i]).empty()); }},
        {"hints split at every slash",
         description("<tutorial text=\"a/b\" position=\"3\" end=\"9\" /><tutorial text=\"a/b/\" />"
                     "<tutorial text=\"/a\" /><tutorial text=\"\" /><tutorial /><tutorial text=\"a//b\" />"),
         [](const LevelInfo& info, int i) {
             EXPECT_TRUE(info.hasTutorial[i]);
             ASSERT_EQ(6, info.tutorials[i].size);
             EXPECT_EQ(3, info.tutorials[i][0]->position);
             EXPECT_EQ(9, info.tutorials[i][0]->end);
             // The second hint gives no position, and a missing number reads as 0.
             EXPECT_EQ(0, info.tutorials[i][1]->position);
             using L = std::vector<std::vector<unsigned short>>;
             // Hint by hint: "a/b" gives two lines, and "a/b/" gives the same two because a slash
             // at the end starts no further line. "/a" begins with an empty line. An empty text
             // and a missing one give no lines, and "a//b" keeps the empty line in its middle.
             EXPECT_EQ((L{{'a'},
                          {'b'},
                          {'|'},
                          {'a'},
                          {'b'},
                          {'|'},
                          {},
                          {'a'},
                          {'|'},
                          {'|'},
                          {'|'},
                          {'a'},
                          {},
                          {'b'},
                          {'|'}}),
                       hintLines(info, i));
         }},
        {"every element from the first tutorial on is a hint",
         description(
             "<note text=\"before\" /><tutorial text=\"one\" position=\"1\" end=\"2\" /><theme value=\"4\" />"
             "<note text=\"three\" position=\"5\" end=\"6\" />"),
         [](const LevelInfo& info, int i) {
             // The note before the first tutorial is not counted. The theme and the note behind it
             // are, which makes three hints with the tutorial itself.
             ASSERT_EQ(3, info.tutorials[i].size);
             EXPECT_EQ(0, info.tutorials[i][1]->position);
             EXPECT_EQ(5, info.tutorials[i][2]->position);
             EXPECT_EQ(6, info.tutorials[i][2]->end);
             // The second hint is the theme element. It has no text, so only its end mark shows up
             // between the two real hints.
             EXPECT_EQ((std::vector<std::vector<unsigned short>>{
                           units("one"), {'|'}, {'|'}, units("three"), {'|'}}),
                       hintLines(info, i));
             EXPECT_EQ(4, info.themes[i]); // still found by its name
         }},
        {"hint lines start small", description("<tutorial text=\"Jump\" position=\"1\" end=\"2\" />"),
         [](const LevelInfo& info, int i) {
             const Text& line = *info.tutorials[i][0]->lines[0];
             // The scale follows the screen height: a height of 480 would give 0.01 * 480 / 32 =
             // 0.15.
             EXPECT_FLOAT_EQ(0.01f * GameSettings::screenHeight / 32.0f, line.scale);
             EXPECT_TRUE(line.noOutline);
         }},
        {"a file that does not parse gets the defaults", "",
         [](const LevelInfo& info, int i) {
             expectDefaultsBesideName(info, i);
             EXPECT_EQ(0, info.names[i].compare("Empty level"));
             // This is one flag for the whole catalogue, so a single unreadable description stops
             // the saving of the other levels too.
             EXPECT_TRUE(info.saveDisabled);
         }},
        {"the level after it keeps its index", description("<name value=\"After\" /><theme value=\"2\" />"),
         [](const LevelInfo& info, int i) {
             // The unreadable level before this one must still add an entry to each list. If it
             // added none, this level's values would sit one index too low and belong to the wrong
             // map.
             EXPECT_EQ(0, info.names[i].compare("After"));
             EXPECT_EQ(2, info.themes[i]);
         }},
        {"an empty level element gives one entry per list", description(""),
         [](const LevelInfo& info, int i) {
             expectDefaultsBesideName(info, i);
             EXPECT_EQ(0, info.names[i].length());
         }},
        {"no level element gives one entry per list", "<?xml version=\"1.0\" ?>\n<other />\n",
         [](const LevelInfo& info, int i) {
             expectDefaultsBesideName(info, i);
             EXPECT_EQ(0, info.names[i].length());
         }},
        {"lights take what is given, the rest from the defaults",
         description(
             "<primarylight r=\"10\" g=\"x\" z=\"0.25\" /><secondarylight r=\"1\" g=\"2\" b=\"3\" x=\"0.1\" "
             "y=\"0.2\" z=\"-0.3\" />"),
         [](const LevelInfo& info, int i) {
             EXPECT_EQ(10, info.primaryLightColors[i].r);
             // Each attribute falls back by itself: r is taken as 10, while the unreadable g
             // becomes the default 250 and the missing x becomes 0.6.
             EXPECT_EQ(250, info.primaryLightColors[i].g);
             EXPECT_FLOAT_EQ(0.6f, info.primaryLightDirections[i].x);
             EXPECT_FLOAT_EQ(0.25f, info.primaryLightDirections[i].z);
             EXPECT_EQ(3, info.secondaryLightColors[i].b);
             EXPECT_FLOAT_EQ(-0.3f, info.secondaryLightDirections[i].z);
         }},
        {"themes are bounded to 1-5 and groups to a signed byte",
         description("<theme value=\"9\" /><levelGroup value=\"300\" /><unlocked value=\"true\" />"),
         [](const LevelInfo& info, int i) {
             EXPECT_EQ(5, info.themes[i]);
             // The value is clamped and not wrapped: 300 squeezed into a byte would come out as
             // 44.
             EXPECT_EQ(127, info.levelGroups[i]);
             EXPECT_TRUE(info.unlocked[i]);
         }},
        {"low bounds and unreadable values",
         description("<theme value=\"0\" /><levelGroup value=\"-300\" /><unlocked value=\"TRUE\" />"),
         [](const LevelInfo& info, int i) {
             EXPECT_EQ(1, info.themes[i]);
             // The lower end is clamped in the same way, where wrapping would give -44.
             EXPECT_EQ(-128, info.levelGroups[i]);
             EXPECT_FALSE(info.unlocked[i]);
         }},
        {"names and hint lines are cut to 256 characters of 8 bits",
         description("<name value=\"" + longText + "\" /><tutorial text=\"" + longText + "/\xe9t\xe9\" />"),
         [](const LevelInfo& info, int i) {
             EXPECT_EQ(256, info.names[i].length());
             auto lines = hintLines(info, i);
             // The two lines of the hint and its end mark. The limit counts for each line by
             // itself, so the short line behind the 300 characters is not lost.
             ASSERT_EQ(3u, lines.size());
             EXPECT_EQ(256u, lines[0].size());
             // The accented character must arrive as 0xe9, without the sign of a char spread into
             // the upper byte.
             EXPECT_EQ((std::vector<unsigned short>{0xe9, 't', 0xe9}), lines[1]);
         }},
    };

    mount();
    writeMaps(static_cast<int>(cases.size()));
    // An empty file entry is replaced by a text whose name element is never closed, which no XML
    // parser may accept.
    for (size_t i = 0; i < cases.size(); ++i)
        writeFile(levelFile(static_cast<int>(i) + 1, ".xml"),
                  cases[i].file.empty() ? "<level><name value=\"x\"></level>" : cases[i].file);
    // Capturing has to begin before load(), since the message about the unreadable description is
    // logged while loading.
    movra_test::LogCapture log;
    LevelInfo* info = load();

    // This is a level number, so sixteen cases give 17. The assertion stops the test here, because
    // the checks below would otherwise index past the end of shorter lists.
    ASSERT_EQ(static_cast<int>(cases.size()) + 1, info->firstMissingLevel);
    for (int i = 0; i < static_cast<int>(cases.size()); ++i) {
        // The checks are lambdas far up in the table, so a failure is tied to its case only by
        // this trace.
        SCOPED_TRACE(cases[static_cast<size_t>(i)].what);
        cases[static_cast<size_t>(i)].check(*info, i);
    }
    // The number comes from the place of the unparsable case, the ninth in the table. Adding or
    // removing a case in front of it changes the file name expected here.
    EXPECT_TRUE(log.contains("Level description Levels/level9.xml cannot be read")) << log.text();
    // The descriptions were all present, so loading had no reason to write one, and the unreadable
    // file must not be replaced by defaults.
    EXPECT_TRUE(savedLevels().empty());
}

// The search for maps stops at the first gap: 1 to 24 exist and 25 does not, so level 26 is never
// reached. A level with a map but no description gets the defaults, and these are written out as
// its new file.
TEST_F(LevelInfoTest, LoadReadsTheLevelsUpToTheFirstMissingMapAndWritesMissingDescriptions) {
    mount();
    writeMaps(24);
    writeFile("Levels/level26.map", "");
    LevelInfo* info = load();
    EXPECT_EQ(25, info->firstMissingLevel);
    // The lists are read with a common index, so one that is shorter than the others would be
    // overrun.
    for (int size : {info->times.size, info->goldenBones.size, info->themes.size, info->levelGroups.size,
                     info->names.size, info->unlocked.size, info->primaryLightColors.size,
                     info->secondaryLightColors.size, info->primaryLightDirections.size,
                     info->secondaryLightDirections.size})
        EXPECT_EQ(24, size);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE(i);
        expectDefaultsBesideName(*info, i);
        EXPECT_EQ(0, info->names[i].compare("Empty level"));
    }
    std::vector<int> expected;
    for (int n = 1; n <= 24; ++n)
        expected.push_back(n);
    // One save for each missing description, in the order in which the levels are read.
    EXPECT_EQ(expected, savedLevels());
    EXPECT_NE(std::string::npos, readFile("Levels/level24.xml").find("<name value=\"Empty level\" />"));
    // The missing map ends the catalogue before a description is made for it.
    EXPECT_FALSE(fileExists("Levels/level25.xml"));
}

// The search starts at level 1, so a level 2 on its own is not found and the lists stay empty.
TEST_F(LevelInfoTest, ACatalogueWithoutLevelOneIsEmpty) {
    mount();
    writeFile("Levels/level2.map", "");
    LevelInfo* info = load();
    EXPECT_EQ(1, info->firstMissingLevel);
    EXPECT_EQ(0, info->times.size);
    EXPECT_EQ(0, info->names.size);
}

TEST_F(LevelInfoTest, MoreThanThirtyLevelsEndTheCatalogueAtThirty) {
    mount();
    writeMaps(32);
    movra_test::LogCapture log;
    LevelInfo* info = load();
    // Level 31 does have a map here. With the limit reached, the value means the number of levels
    // plus one and says nothing about the folder.
    EXPECT_EQ(31, info->firstMissingLevel);
    EXPECT_EQ(30, info->times.size);
    EXPECT_EQ(30, info->unlocked.size);
    EXPECT_FALSE(fileExists("Levels/level31.xml"));
    EXPECT_TRUE(log.contains("only the first 30 levels are played"));
}

// Pins the file format byte for byte: what is loaded from the golden file must be written back in
// exactly the same form, including spacing, escapes and the order of the elements.
TEST_F(LevelInfoTest, SaveWritesTheGoldenFileAndLoadReadsItBack) {
    // Binary mode keeps the line ends as they are in the file; a translation would spoil the
    // comparison of bytes at the end.
    const std::string golden = [] {
        std::ifstream in(std::string(MOVRA_SOURCE_DIR) + "/tests/game/data/level-save.xml", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    // A file that cannot be opened gives an empty string, and the checks below would then fail
    // with misleading messages.
    ASSERT_FALSE(golden.empty());
    mount();
    writeMaps(1);
    writeFile("Levels/level1.xml", golden);
    LevelInfo* info = load();

    // Load: every field of the file.
    EXPECT_EQ(0, info->names[0].compare("Dog's \"Dash\" & Run"));
    EXPECT_EQ(5, info->levelGroups[0]);
    EXPECT_EQ(20000, info->times[0].gold);
    EXPECT_EQ(25000, info->times[0].silver);
    EXPECT_EQ(30000, info->times[0].bronze);
    EXPECT_EQ(21500, info->times[0].record);
    EXPECT_EQ((std::vector<bool>{true, false, true}), flags(info->goldenBones[0]));
    EXPECT_EQ(240, info->primaryLightColors[0].b);
    EXPECT_FLOAT_EQ(-0.4f, info->primaryLightDirections[0].y);
    EXPECT_EQ(90, info->secondaryLightColors[0].r);
    EXPECT_FLOAT_EQ(-0.625f, info->secondaryLightDirections[0].x);
    EXPECT_FLOAT_EQ(0.125f, info->secondaryLightDirections[0].z);
    EXPECT_EQ(3, info->themes[0]);
    EXPECT_TRUE(info->unlocked[0]);
    EXPECT_EQ(
        (std::vector<std::vector<unsigned short>>{
            units("Press N"), units("to jump"), {'|'}, units("One"), units("Two"), units("Three"), {'|'}}),
        hintLines(*info, 0));

    // Save: the same bytes.
    std::remove((media() + "Levels/level1.xml").c_str());
    // With the old file removed, the comparison can succeed only if this call wrote a new one. The
    // second argument asks for a reset, so false keeps the progress.
    info->Save(0, false);
    EXPECT_EQ(golden, readFile("Levels/level1.xml"));
}

// Changes the fields in memory, saves, and loads into a new catalogue. Index 1 is used so that a
// mix-up of the index and the file number would show.
TEST_F(LevelInfoTest, WhatSaveWritesLoadReadsBack) {
    mount();
    writeMaps(2);
    writeFile(
        "Levels/level2.xml",
        description("<tutorial text=\"Hold N/\xe9 &amp; &lt;\" position=\"7\" end=\"11\" /><tutorial />"));
    LevelInfo* info = load();
    // These characters have a meaning of their own in XML, so the name comes back unchanged only
    // if saving escapes them.
    info->names[1] = core::String("<Tom> & 'Jerry' \"\xe9\"");
    info->levelGroups[1] = -3;
    info->themes[1] = 4;
    info->times[1].gold = 111;
    info->times[1].silver = 222;
    info->times[1].bronze = 333;
    info->times[1].record = 99;
    // Growing keeps the existing flag, which is false, and adds two that are true. Clearing the
    // middle one leaves false, false, true.
    info->goldenBones[1].collected.resize(3, true);
    info->goldenBones[1].collected[1] = false;
    info->primaryLightColors[1] = RGBColor(1, 2, 3);
    // Directions are written with three decimals. The values chosen here fit into that, so nothing
    // is lost on the way through the text.
    info->primaryLightDirections[1] = slm::vec3(0.25f, -1.5f, 2.0f);
    info->secondaryLightColors[1] = RGBColor(4, 5, 6);
    info->secondaryLightDirections[1] = slm::vec3(-0.125f, 0.0f, 1.0f);
    info->unlocked[1] = true;
    info->Save(1, false);
    const std::string saved = readFile("Levels/level2.xml");

    // The old catalogue is given up so that the values below come from the file and not from
    // memory. The pointer info is not used after this.
    catalogue = nullptr;
    LevelInfo* back = load();
    EXPECT_EQ(0, back->names[1].compare("<Tom> & 'Jerry' \"\xe9\""));
    EXPECT_EQ(-3, back->levelGroups[1]);
    EXPECT_EQ(4, back->themes[1]);
    EXPECT_EQ(111, back->times[1].gold);
    EXPECT_EQ(222, back->times[1].silver);
    EXPECT_EQ(333, back->times[1].bronze);
    EXPECT_EQ(99, back->times[1].record);
    EXPECT_EQ((std::vector<bool>{false, false, true}), flags(back->goldenBones[1]));
    EXPECT_EQ(3, back->primaryLightColors[1].b);
    EXPECT_FLOAT_EQ(-1.5f, back->primaryLightDirections[1].y);
    EXPECT_EQ(4, back->secondaryLightColors[1].r);
    EXPECT_FLOAT_EQ(-0.125f, back->secondaryLightDirections[1].x);
    EXPECT_TRUE(back->unlocked[1]);
    ASSERT_EQ(2, back->tutorials[1].size);
    EXPECT_EQ(7, back->tutorials[1][0]->position);
    EXPECT_EQ(11, back->tutorials[1][0]->end);
    // The escapes of the description are single characters in memory, and the second tutorial,
    // which has no text, survives as a hint without lines.
    EXPECT_EQ(
        (std::vector<std::vector<unsigned short>>{units("Hold N"), {0xe9, ' ', '&', ' ', '<'}, {'|'}, {'|'}}),
        hintLines(*back, 1));
    // Saving what was just loaded must give the same bytes, or a file would drift a little with
    // each save.
    back->Save(1, false);
    EXPECT_EQ(saved, readFile("Levels/level2.xml"));
}

TEST_F(LevelInfoTest, SaveOfTheDefaultsWritesANewLevelsFile) {
    mount();
    writeMaps(1);
    // No call of Save is needed: loading finds the map without its description and writes the
    // defaults itself.
    load();
    // A level without hints gets no tutorial element, and numbers of a direction always carry
    // three decimals, so 0.6 appears as 0.600.
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n"
              "<level>\n"
              "    <name value=\"Empty level\" />\n"
              "    <levelGroup value=\"1\" />\n"
              "    <times>\n"
              "        <gold value=\"0\" />\n"
              "        <silver value=\"0\" />\n"
              "        <bronze value=\"0\" />\n"
              "        <record value=\"0\" />\n"
              "    </times>\n"
              "    <bones>\n"
              "        <bone value=\"false\" />\n"
              "    </bones>\n"
              "    <primarylight r=\"255\" g=\"250\" b=\"250\" x=\"0.600\" y=\"-0.400\" z=\"0.500\" />\n"
              "    <secondarylight r=\"200\" g=\"200\" b=\"255\" x=\"-0.500\" y=\"-0.400\" z=\"0.500\" />\n"
              "    <theme value=\"1\" />\n"
              "    <unlocked value=\"false\" />\n"
              "</level>\n",
              readFile("Levels/level1.xml"));
}

TEST_F(LevelInfoTest, AFailedSaveIsLoggedKeepsTheOldFileAndPlayGoesOn) {
    mount();
    writeMaps(3);
    LevelInfo* info = load();
    const std::string before = readFile("Levels/level2.xml");
    // Loading wrote three descriptions. Their saves are discarded so that only the ones below are
    // seen.
    savedLevels();

    // A write that stops half-way: the old file stays, the catalogue goes on.
    archive->writeBudget = 100;
    info->times[1].record = 4000;
    {
        // The inner block limits the capture to the failing save.
        movra_test::LogCapture log;
        info->Save(1, false);
        EXPECT_TRUE(log.contains("Level progress not saved to Levels/level2.xml\n")) << log.text();
    }
    EXPECT_EQ(before, readFile("Levels/level2.xml"));
    // A save that broke off does not count as one.
    EXPECT_TRUE(savedLevels().empty());
    // The new record stays in memory although the file still has the old one, which is what lets a
    // later save catch up.
    EXPECT_EQ(4000, info->times[1].record);

    // Lifts the limit again. The next save succeeds and brings the record of 4000 into the file.
    archive->writeBudget = -1;
    info->Save(1, false);
    EXPECT_EQ((std::vector<int>{2}), savedLevels());
    EXPECT_NE(std::string::npos, readFile("Levels/level2.xml").find("<record value=\"4000\" />"));
}

TEST_F(LevelInfoTest, ASaveWithoutAWritableFolderIsLoggedAndPlayGoesOn) {
    writeMaps(2);
    // Both descriptions exist before mounting, so loading has nothing to write, and the log
    // checked below comes from the explicit save alone.
    writeFile("Levels/level1.xml", description("<unlocked value=\"true\" />"));
    writeFile("Levels/level2.xml", description("<unlocked value=\"true\" />"));
    mount(false);
    LevelInfo* info = load();
    info->times[0].record = 1000;
    info->times[1].record = 2000;
    movra_test::LogCapture log;
    info->Save(1, false);
    // Two messages belong to one failure: the file system tells what went wrong, and the catalogue
    // tells which level it concerns.
    EXPECT_TRUE(log.contains("FileSystem::openFile: File could not be saved!")) << log.text();
    EXPECT_TRUE(log.contains("Level progress not saved to Levels/level2.xml\n")) << log.text();
    EXPECT_EQ(std::string::npos, readFile("Levels/level2.xml").find("2000"));
}

// Copying works in memory alone, so the engine fixture is enough and no media folder is set up.
class LevelGoldenBonesTest : public movra_test::EngineFixture {};

TEST_F(LevelGoldenBonesTest, ACopyTakesTheOthersLengthAndFlags) {
    LevelGoldenBones three, one;
    three.collected.push_back(true);
    three.collected.push_back(false);
    three.collected.push_back(true);
    one.collected.push_back(false);

    LevelGoldenBones copy(three);
    EXPECT_EQ((std::vector<bool>{true, false, true}), flags(copy));
    // Assigning from a shorter list must also drop the old tail; otherwise two stale flags would
    // follow the first one.
    copy = one;
    EXPECT_EQ((std::vector<bool>{false}), flags(copy));
    copy = three;
    // Assigns the object to itself through a second name. Source and target share one list here,
    // so clearing the target before copying would lose the flags.
    LevelGoldenBones& same = copy;
    copy = same;
    EXPECT_EQ((std::vector<bool>{true, false, true}), flags(copy));
}
