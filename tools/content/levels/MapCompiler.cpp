/*
 * Translates level statements into fixed-size binary records. parse reads a statement, picks its
 * type codes, checks the whole extent against the grid and then cuts it into pieces, through
 * addPlatform or addCells, that become records. compile adds the rules that concern the level as a
 * whole, and write sorts the records and serialises them. The checks must come before the cutting,
 * because the pieces are narrowed to bytes without another test.
 */
#include "levels/MapCompiler.h"

#include "common/StatementReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

using tools::StatementReader;

struct Kind {
    const char* name;
    int type;
};

// Named kinds of one type each.
const Kind kinds[] = {
    {"top", 0x01},       {"front", 0x02},     {"left", 0x03},       {"right", 0x04},     {"bottom", 0x05},
    {"back", 0x06},      {"slope", 0x3b},     {"ramp", 0x3c},       {"downramp", 0x3e},  {"cube", 0x42},
    {"ground", 0x43},    {"deco1", 0x44},     {"deco2", 0x45},      {"deco3", 0x46},     {"deco4", 0x47},
    {"obstacle1", 0x5e}, {"obstacle2", 0x5f}, {"obstacle3", 0x60},  {"obstacle4", 0x61}, {"obstacle5", 0x62},
    {"obstacle6", 0x63}, {"obstacle7", 0x64}, {"finishline", 0x65}, {"beam", 0x72},      {"prop1", 0x69},
    {"prop2", 0x6a},     {"tallprop", 0x6b},
};

// The faces a block statement places, all over the block's extent.
const int blockFaces[] = {0x01, 0x02, 0x03, 0x04};

// Types drawn with their mesh stretched over the record's extent; every other type
// with a mesh is a one-cell prototype.
bool isSized(int type) {
    return (type >= 0x01 && type <= 0x06) || (type >= 0x13 && type <= 0x16) ||
           (type >= 0x2b && type <= 0x2e) || (type >= 0x37 && type <= 0x3c) || type == 0x43;
}

struct Piece {
    int type;
    long x, y, z, sx, sy, sz;
};

// Sized types whose faces run along z: tops, bottoms, sides, their edges and the
// ground decal.
bool runsAlongZ(int type) {
    // Each type listed here is also one that isSized accepts. addCells asks this question only
    // after that test, so adding an unsized type here would change nothing.
    return type == 0x01 || type == 0x03 || type == 0x04 || type == 0x05 || type == 0x14 || type == 0x16 ||
           type == 0x2c || type == 0x2e || type == 0x43;
}

// The level draws one window of consecutive records at a time, and a window takes
// over a little beyond the lowest z of its records; a long record left behind in an
// earlier window would vanish in front of the camera. Faces along z are therefore cut
// into records of at most this many cells.
const long MAX_RUN = 3;

// A prototype draws one cell, so its statement becomes one record a cell.
void addCells(std::vector<Piece>& out, int type, long x, long y, long z, long sx, long sy, long sz) {
    // Empty extents are dropped silently because addPlatform relies on it: a platform one cell
    // high has no faces below its top, and one two cells deep has no middle part.
    if (sx < 1 || sy < 1 || sz < 1)
        return;
    if (isSized(type)) {
        // A face along z that starts at z 10 with length 8 becomes records at 10, 13 and 16 with
        // lengths 3, 3 and 2. For other sized types the step is the full length, so the loop runs
        // once and the extent stays whole.
        const long run = runsAlongZ(type) ? MAX_RUN : sz;
        for (long k = z; k < z + sz; k += run)
            out.push_back({type, x, y, k, sx, sy, std::min(run, z + sz - k)});
        return;
    }
    // An extent of 2 by 3 by 1 gives six records, ordered by z, then y, then x. The sort in write
    // is stable, so this order survives among the records of one z.
    for (long k = z; k < z + sz; ++k)
        for (long j = y; j < y + sy; ++j)
            for (long i = x; i < x + sx; ++i)
                out.push_back({type, i, j, k, 1, 1, 1});
}

// A bevelled block: edge and corner pieces around its top, rounded vertical edges
// and flat faces below. One cell wide or deep, its top is a ridge.
void addPlatform(std::vector<Piece>& out, long x, long y, long z, long w, long h, long d) {
    // The last cells of the block are inclusive: a platform at 2 0 10 with extent 4 3 5 has top 2,
    // x1 5, z1 14 and two layers below the top.
    const long top = y + h - 1, x1 = x + w - 1, z1 = z + d - 1, below = h - 1;
    // The single column is tested first, so the two ridge cases below can count on at least two
    // cells in their long direction and place both end pieces in different cells.
    if (w == 1 && d == 1) {
        addCells(out, 0x42, x, y, z, 1, h, 1);
        return;
    }
    if (w == 1) {
        addCells(out, 0x1c, x, top, z, 1, 1, 1);
        // A ridge two cells deep gets a length of 0 here and consists of its two end pieces alone.
        addCells(out, 0x18, x, top, z + 1, 1, 1, d - 2);
        addCells(out, 0x1e, x, top, z1, 1, 1, 1);
        addCells(out, 0x02, x, y, z, 1, below, 1);
        // The narrow forms have no rounded vertical edges, so both side faces start at the block's
        // own corner and share the single column.
        addCells(out, 0x03, x, y, z, 1, below, d);
        addCells(out, 0x04, x, y, z, 1, below, d);
        return;
    }
    if (d == 1) {
        addCells(out, 0x1b, x, top, z, 1, 1, 1);
        addCells(out, 0x17, x + 1, top, z, w - 2, 1, 1);
        addCells(out, 0x1d, x1, top, z, 1, 1, 1);
        addCells(out, 0x02, x, y, z, w, below, 1);
        addCells(out, 0x03, x, y, z, 1, below, 1);
        addCells(out, 0x04, x1, y, z, 1, below, 1);
        return;
    }
    // From here both width and depth are at least 2. Four corners, four edges and the flat middle
    // cover the top layer without overlap: with extent 4 3 5 the middle is 2 by 3 cells, starting
    // one cell in from x and z.
    addCells(out, 0x07, x, top, z, 1, 1, 1);
    addCells(out, 0x13, x + 1, top, z, w - 2, 1, 1);
    addCells(out, 0x08, x1, top, z, 1, 1, 1);
    addCells(out, 0x16, x, top, z + 1, 1, 1, d - 2);
    addCells(out, 0x01, x + 1, top, z + 1, w - 2, 1, d - 2);
    addCells(out, 0x14, x1, top, z + 1, 1, 1, d - 2);
    addCells(out, 0x0a, x, top, z1, 1, 1, 1);
    addCells(out, 0x15, x + 1, top, z1, w - 2, 1, 1);
    addCells(out, 0x09, x1, top, z1, 1, 1, 1);
    // The layers below repeat that outline: four vertical edges in the corner columns and flat
    // faces between them. The inside gets no records, and neither does the underside.
    addCells(out, 0x3a, x, y, z, 1, below, 1);
    addCells(out, 0x02, x + 1, y, z, w - 2, below, 1);
    addCells(out, 0x37, x1, y, z, 1, below, 1);
    addCells(out, 0x03, x, y, z + 1, 1, below, d - 2);
    addCells(out, 0x04, x1, y, z + 1, 1, below, d - 2);
    addCells(out, 0x39, x, y, z1, 1, below, 1);
    addCells(out, 0x06, x + 1, y, z1, w - 2, below, 1);
    addCells(out, 0x38, x1, y, z1, 1, below, 1);
}

bool parseInt(const std::string& word, int base, long& value) {
    // For an empty word strtol would stop at the terminating zero at once, which the test at the
    // end could not tell from success.
    if (word.empty())
        return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number. Requiring the end of the word refuses input such as "12a".
    errno = 0;
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, base);
    return errno == 0 && *end == 0;
}

// The record's cells, and the cell behind them that the two-cell ramps write.
void checkInGrid(const MapCompiler::Record& r, long x, long y, long z, long sx, long sy, long sz,
                 const std::string& name) {
    // A ramp of length 1 at z 998 just fits, as 998 + 1 + 1 is 1000; at z 999 it is refused
    // although its own cell lies in the grid.
    long behind = (r.type == 0x3c || r.type == 0x3e) ? 1 : 0;
    if (x < 0 || y < 0 || z < 0 || x >= MapCompiler::GRID_WIDTH || y >= MapCompiler::GRID_HEIGHT ||
        z >= MapCompiler::GRID_LENGTH)
        StatementReader::fail(name, r.line, "position outside the level grid");
    // The upper limit is what one byte of the map can hold. With position and extent both bounded
    // by now, the sums in the next test cannot overflow.
    if (sx < 1 || sy < 1 || sz < 1 || sx > 255 || sy > 255 || sz > 255)
        StatementReader::fail(name, r.line, "extent must be 1 to 255 cells");
    if (x + sx > MapCompiler::GRID_WIDTH || y + sy > MapCompiler::GRID_HEIGHT ||
        z + sz + behind > MapCompiler::GRID_LENGTH)
        StatementReader::fail(name, r.line, "extent reaches outside the level grid");
}

} // namespace

bool MapCompiler::isKnownType(int type) {
    return type >= 0x01 && type <= 0x72 && type != 0x3f && type != 0x40;
}

// Works one statement at a time and throws at the first that breaks a rule, so a caller gets
// either the complete list or none. Rules about the number of starts and finishes are left to
// compile, which lets the records be inspected on their own.
std::vector<MapCompiler::Record> MapCompiler::parse(const std::string& text, const std::string& name) {
    std::vector<Record> records;
    StatementReader reader(text);
    while (reader.next()) {
        const int line = reader.line();
        const std::string& kind = reader.first();
        std::istringstream& words = reader.words();
        std::vector<long> numbers;
        std::string word;
        while (words >> word) {
            long value = 0;
            if (!parseInt(word, 10, value))
                StatementReader::fail(name, line, "not a whole number: " + word);
            numbers.push_back(value);
        }

        // Markers are written with a position only; they are given an extent of one cell further
        // down, so that the later steps can treat all statements alike.
        bool marker = kind == "start" || kind == "bone" || kind == "golden";
        bool platform = kind == "platform";
        std::vector<int> types;
        if (kind == "start" || kind == "finish")
            types.push_back(START_OR_FINISH);
        else if (kind == "bone")
            types.push_back(BONE);
        else if (kind == "golden")
            types.push_back(GOLDEN_BONE);
        else if (kind == "block")
            types.assign(std::begin(blockFaces), std::end(blockFaces));
        else if (platform)
            types.push_back(0x01);
        else if (kind.compare(0, 2, "0x") == 0) {
            long type = 0;
            // The prefix is cut off before the conversion, so "0x5e" is read as "5e", which is 94.
            // The range is tested while the value is still a long, before it is narrowed to int
            // and later to a byte.
            if (!parseInt(kind.substr(2), 16, type) || type < 0 || type > 0xff)
                StatementReader::fail(name, line, "not a type code: " + kind);
            if (!isKnownType(static_cast<int>(type)))
                StatementReader::fail(name, line, "type " + kind + " has no mesh");
            types.push_back(static_cast<int>(type));
        } else {
            for (const Kind& k : kinds)
                if (kind == k.name)
                    types.push_back(k.type);
            if (types.empty())
                StatementReader::fail(name, line, "unknown kind: " + kind);
        }

        size_t wanted = marker ? 3 : 6;
        if (numbers.size() != wanted)
            StatementReader::fail(name, line, kind + " takes " + (marker ? "x y z" : "x y z sx sy sz"));
        if (marker)
            numbers.insert(numbers.end(), {1, 1, 1});

        // Checking the uncut extent is enough, since the pieces cover only cells inside it. It is
        // repeated for each type because the extra cell behind depends on the type. The limit of
        // 255 cells therefore holds for the statement, even where its faces are cut into shorter
        // records.
        Record whole;
        whole.line = line;
        for (int type : types) {
            whole.type = static_cast<std::uint8_t>(type);
            checkInGrid(whole, numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5], name);
        }
        // compile tells a start from a finish by z alone, so a start or finish on the wrong side
        // of the limit would be counted as the other one.
        if (types[0] == START_OR_FINISH) {
            if (kind == "start" && numbers[2] >= FIRST_FINISH_Z)
                StatementReader::fail(name, line, "the start must lie below z 30");
            if (kind == "finish" && numbers[2] < FIRST_FINISH_Z)
                StatementReader::fail(name, line, "a finish must lie at z 30 or more");
        }

        std::vector<Piece> pieces;
        if (platform)
            addPlatform(pieces, numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]);
        else if (marker || types[0] == START_OR_FINISH)
            pieces.push_back(
                {types[0], numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]});
        else
            for (int type : types)
                addCells(pieces, type, numbers[0], numbers[1], numbers[2], numbers[3], numbers[4],
                         numbers[5]);
        // The narrowing loses nothing after checkInGrid: x and y are at most 19, z at most 999 and
        // each extent at most 255.
        for (const Piece& p : pieces) {
            Record r;
            r.type = static_cast<std::uint8_t>(p.type);
            r.line = line;
            r.x = static_cast<std::uint8_t>(p.x);
            r.y = static_cast<std::uint8_t>(p.y);
            r.z = static_cast<std::int16_t>(p.z);
            r.sx = static_cast<std::uint8_t>(p.sx);
            r.sy = static_cast<std::uint8_t>(p.sy);
            r.sz = static_cast<std::uint8_t>(p.sz);
            records.push_back(r);
        }
    }
    return records;
}

std::vector<unsigned char> MapCompiler::compile(const std::string& text, const std::string& name) {
    std::vector<Record> records = parse(text, name);
    int starts = 0, finishes = 0;
    for (const Record& r : records) {
        if (r.type == START_OR_FINISH)
            ++(r.z < FIRST_FINISH_Z ? starts : finishes);
    }
    if (starts != 1)
        StatementReader::fail(name, 0, "a level needs exactly one start");
    if (finishes == 0)
        StatementReader::fail(name, 0, "a level needs a finish");
    return write(std::move(records));
}

// Takes the list by value, so sorting does not disturb a caller's copy; compile moves its own in.
std::vector<unsigned char> MapCompiler::write(std::vector<Record> records) {
    auto isBone = [](const Record& r) { return r.type == BONE || r.type == GOLDEN_BONE; };
    // At equal z the comparison is true only for a non-bone against a bone. Two bones, or two
    // other records, count as equal, and the stable sort then keeps their order, which an ordinary
    // sort would not promise.
    std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
        if (a.z != b.z)
            return a.z < b.z;
        return !isBone(a) && isBone(b);
    });

    std::vector<unsigned char> bytes;
    // Low byte first: 300, which is 0x12c, is written as 2c 01.
    auto put16 = [&](int v) {
        bytes.push_back(static_cast<unsigned char>(v & 0xff));
        bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
    };
    // Six bytes come before the records, two for the header and four for the count. A record takes
    // eight, so ten records make a map of 86 bytes.
    put16(0);
    std::uint32_t count = static_cast<std::uint32_t>(records.size());
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>((count >> shift) & 0xff));
    // The order of these bytes is the file format. The source line serves messages only and is not
    // written.
    for (const Record& r : records) {
        bytes.push_back(r.type);
        bytes.push_back(r.x);
        bytes.push_back(r.y);
        put16(r.z);
        bytes.push_back(r.sx);
        bytes.push_back(r.sy);
        bytes.push_back(r.sz);
    }
    return bytes;
}

// Counts records, not statements: "golden" makes one, but the type code 0x68 with extent 2 1 1 is
// cut into two cells and counts twice.
int MapCompiler::countGoldenBones(const std::vector<Record>& records) {
    return static_cast<int>(
        std::count_if(records.begin(), records.end(), [](const Record& r) { return r.type == GOLDEN_BONE; }));
}
