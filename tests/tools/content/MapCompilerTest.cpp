/*
 * Checks the compiler that turns a level's text source into the binary map. MapCompiler::parse
 * reads one command a line and expands it into records in the order of the source, and compile
 * also demands one start and a finish, sorts the records by z and writes them as bytes. Errors are
 * exceptions whose text carries the file name and line. The tests use compile for bytes and
 * refusals, and parse where the expansion itself or a count of golden bones matters.
 */
#include "levels/MapCompiler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Gives the message of a refusal, or a marker that no message equals when the source compiles, so
// both outcomes can be compared as strings.
std::string compileError(const std::string& source) {
    try {
        MapCompiler::compile(source, "level.txt");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<compiled>";
}

// The least that compiles. It is appended after a faulty line, so that line stays number 1 and its
// own fault is the only one to report.
const char* const minimalLevel = "start 9 2 2\nfinish 0 2 40 20 3 2\n";

} // namespace

TEST(MapCompilerTest, WritesRecordsSortedByZWithBonesAfterTheBlocksOfTheirZ) {
    // The commands are out of order on purpose, with the golden bone of z 12 ahead of the block of
    // z 12. Comments, blank lines and a raw type code are mixed in as well.
    const std::string source = "# a tiny level\n"
                               "finish 0 2 40  20 3 2   # the end\n"
                               "golden 10 2 12\n"
                               "block 8 0 12  4 2 3\n"
                               "\n"
                               "start 9 2 2\n"
                               "bone 9 2 5\n"
                               "0x5e 10 2 300 1 1 1\n"
                               "ramp 8 2 998 4 1 1\n"
                               "block 8 0 0  4 2 3\n";
    // After the header come the record count and 8 bytes a record: type, x, y, z in two bytes with
    // the low one first, then the three extents. So z 300 is 0x2c, 0x01, since 0x2c is 44 and 44 +
    // 256 = 300. Each block gives 4 records, and with the 6 others that makes 14.
    const std::vector<unsigned char> expected = {
        0x00, 0x00,             // header
        0x0e, 0x00, 0x00, 0x00, // 14 records
        // z 0: the top, front, left and right faces of the first block
        0x01, 8, 0, 0x00, 0x00, 4, 2, 3, //
        0x02, 8, 0, 0x00, 0x00, 4, 2, 3, //
        0x03, 8, 0, 0x00, 0x00, 4, 2, 3, //
        0x04, 8, 0, 0x00, 0x00, 4, 2, 3, //
        0x41, 9, 2, 0x02, 0x00, 1, 1, 1, // start at z 2
        0x67, 9, 2, 0x05, 0x00, 1, 1, 1, // bone at z 5
        // z 12: the second block's faces come before the golden bone above them
        0x01, 8, 0, 0x0c, 0x00, 4, 2, 3,  //
        0x02, 8, 0, 0x0c, 0x00, 4, 2, 3,  //
        0x03, 8, 0, 0x0c, 0x00, 4, 2, 3,  //
        0x04, 8, 0, 0x0c, 0x00, 4, 2, 3,  //
        0x68, 10, 2, 0x0c, 0x00, 1, 1, 1, //
        0x41, 0, 2, 0x28, 0x00, 20, 3, 2, // finish at z 40
        0x5e, 10, 2, 0x2c, 0x01, 1, 1, 1, // obstacle at z 300
        0x3c, 8, 2, 0xe6, 0x03, 4, 1, 1,  // ramp at z 998, its upper half at 999
    };
    EXPECT_EQ(expected, MapCompiler::compile(source, "level.txt"));
}

TEST(MapCompilerTest, CountsTheGoldenBonesOfASource) {
    // Golden bones are counted by their type, so the raw code 0x68 counts like the word golden,
    // and the plain bone does not. Parsing alone asks for no start or finish.
    auto records = MapCompiler::parse("golden 1 1 40\nbone 1 1 41\n0x68 2 1 42 1 1 1\n", "level.txt");
    EXPECT_EQ(2, MapCompiler::countGoldenBones(records));
}

TEST(MapCompilerTest, RefusesCodesWithoutAMeshAndRecordsOutsideTheGrid) {
    struct Case {
        const char* line;
        const char* error;
    };
    // The grid is 20 by 20 cells and 1000 along z, and position plus extent may not pass it: x 18
    // with 3 cells ends at 21, z 990 with 11 at 1001. A ramp takes one more row along z for its
    // upper half, so it is refused at 999 although its extent of 1 would fit. Start and finish are
    // tested right at their limit, z 30 and z 29.
    const Case cases[] = {
        {"0x00 1 1 40 1 1 1", "level.txt:1: type 0x00 has no mesh"},
        {"0x3f 1 1 40 1 1 1", "level.txt:1: type 0x3f has no mesh"},
        {"0x40 1 1 40 1 1 1", "level.txt:1: type 0x40 has no mesh"},
        {"0x73 1 1 40 1 1 1", "level.txt:1: type 0x73 has no mesh"},
        {"0xff 1 1 40 1 1 1", "level.txt:1: type 0xff has no mesh"},
        {"0x100 1 1 40 1 1 1", "level.txt:1: not a type code: 0x100"},
        {"wall 1 1 40 1 1 1", "level.txt:1: unknown kind: wall"},
        {"top 20 1 40 1 1 1", "level.txt:1: position outside the level grid"},
        {"top 1 20 40 1 1 1", "level.txt:1: position outside the level grid"},
        {"top 1 1 1000 1 1 1", "level.txt:1: position outside the level grid"},
        {"top -1 1 40 1 1 1", "level.txt:1: position outside the level grid"},
        {"top 18 1 40 3 1 1", "level.txt:1: extent reaches outside the level grid"},
        {"top 1 18 40 1 3 1", "level.txt:1: extent reaches outside the level grid"},
        {"top 1 1 990 1 1 11", "level.txt:1: extent reaches outside the level grid"},
        {"ramp 1 1 999 1 1 1", "level.txt:1: extent reaches outside the level grid"},
        {"top 1 1 40 0 1 1", "level.txt:1: extent must be 1 to 255 cells"},
        {"top 1 1 40 1 1 256", "level.txt:1: extent must be 1 to 255 cells"},
        {"top 1 1 40 1 1", "level.txt:1: top takes x y z sx sy sz"},
        {"bone 1 1 40 1 1 1", "level.txt:1: bone takes x y z"},
        {"top 1 1 4.5 1 1 1", "level.txt:1: not a whole number: 4.5"},
        {"start 9 2 30", "level.txt:1: the start must lie below z 30"},
        {"finish 0 2 29 20 3 2", "level.txt:1: a finish must lie at z 30 or more"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, compileError(std::string(c.line) + "\n" + minimalLevel)) << c.line;
}

TEST(MapCompilerTest, RefusesALevelWithoutOneStartOrWithoutAFinish) {
    EXPECT_EQ("<compiled>", compileError(minimalLevel));
    EXPECT_EQ("level.txt:0: a level needs exactly one start", compileError("finish 0 2 40 20 3 2\n"));
    EXPECT_EQ("level.txt:0: a level needs exactly one start",
              compileError(std::string(minimalLevel) + "start 1 2 3\n"));
    EXPECT_EQ("level.txt:0: a level needs a finish", compileError("start 9 2 2\n"));
}

// For the first platform, x 2, y 0, z 40 with extents 4, 3, 4, the top row lies at y 0 + 3 - 1 =
// 2. Its surface is cut into 3 by 3 pieces: corners at x 2 and 5 and z 40 and 43, with a stretch
// of 2 cells between them. The 8 side records start at y 0 and cover the 2 rows below the top,
// giving 17 records in all.
TEST(MapCompilerTest, ExpandsPlatformsPrototypesAndLongFacesIntoRecords) {
    struct Expected {
        int type, x, y, z, sx, sy, sz;
        // Vectors can be compared only if their elements can, so the fields are copied into this
        // local type with its own equality.
        bool operator==(const Expected& o) const {
            return type == o.type && x == o.x && y == o.y && z == o.z && sx == o.sx && sy == o.sy &&
                   sz == o.sz;
        }
    };
    // Uses parse and not compile, so a single line is enough and the records keep the order of
    // their expansion, unsorted: the platform goes back to z 40 for its sides.
    auto records = [](const std::string& line) {
        std::vector<Expected> out;
        for (const MapCompiler::Record& r : MapCompiler::parse(line, "level.txt"))
            out.push_back({r.type, r.x, r.y, r.z, r.sx, r.sy, r.sz});
        return out;
    };
    // A prototype covers its extent cell by cell; a face along z is cut every three cells.
    EXPECT_EQ((std::vector<Expected>{{0x72, 5, 1, 40, 1, 1, 1}, {0x72, 5, 1, 41, 1, 1, 1}}),
              records("beam 5 1 40 1 1 2"));
    // A length of 7 is cut into 3, 3 and 1, starting at z 40, 43 and 46.
    EXPECT_EQ((std::vector<Expected>{
                  {0x01, 0, 0, 40, 2, 1, 3}, {0x01, 0, 0, 43, 2, 1, 3}, {0x01, 0, 0, 46, 2, 1, 1}}),
              records("top 0 0 40 2 1 7"));
    // A platform: the top's corners, edges and middle, then the rounded edges and the
    // faces of the rows below.
    EXPECT_EQ((std::vector<Expected>{{0x07, 2, 2, 40, 1, 1, 1},
                                     {0x13, 3, 2, 40, 2, 1, 1},
                                     {0x08, 5, 2, 40, 1, 1, 1},
                                     {0x16, 2, 2, 41, 1, 1, 2},
                                     {0x01, 3, 2, 41, 2, 1, 2},
                                     {0x14, 5, 2, 41, 1, 1, 2},
                                     {0x0a, 2, 2, 43, 1, 1, 1},
                                     {0x15, 3, 2, 43, 2, 1, 1},
                                     {0x09, 5, 2, 43, 1, 1, 1},
                                     {0x3a, 2, 0, 40, 1, 2, 1},
                                     {0x02, 3, 0, 40, 2, 2, 1},
                                     {0x37, 5, 0, 40, 1, 2, 1},
                                     {0x03, 2, 0, 41, 1, 2, 2},
                                     {0x04, 5, 0, 41, 1, 2, 2},
                                     {0x39, 2, 0, 43, 1, 2, 1},
                                     {0x06, 3, 0, 43, 2, 2, 1},
                                     {0x38, 5, 0, 43, 1, 2, 1}}),
              records("platform 2 0 40 4 3 4"));
    // One cell wide it is a ridge along z on plain faces; one cell in all a stack of cubes.
    EXPECT_EQ((std::vector<Expected>{{0x1c, 9, 1, 40, 1, 1, 1},
                                     {0x18, 9, 1, 41, 1, 1, 1},
                                     {0x1e, 9, 1, 42, 1, 1, 1},
                                     {0x02, 9, 0, 40, 1, 1, 1},
                                     {0x03, 9, 0, 40, 1, 1, 3},
                                     {0x04, 9, 0, 40, 1, 1, 3}}),
              records("platform 9 0 40 1 2 3"));
    // With one cell in x and in z there is no room for edges, so each of the two rows becomes a
    // whole cube record.
    EXPECT_EQ((std::vector<Expected>{{0x42, 9, 0, 40, 1, 1, 1}, {0x42, 9, 1, 40, 1, 1, 1}}),
              records("platform 9 0 40 1 2 1"));
}
