#include "levels/MapCompiler.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

struct Kind {
    const char* name;
    int type;
};

// Named kinds of one record each.
const Kind kinds[] = {
    {"top", 0x01},   {"front", 0x02}, {"left", 0x03},  {"right", 0x04}, {"bottom", 0x05},
    {"back", 0x06},  {"slope", 0x3b}, {"ramp", 0x3c},  {"cube", 0x42},  {"ground", 0x43},
    {"deco1", 0x44}, {"deco2", 0x45}, {"deco3", 0x46}, {"deco4", 0x47}, {"beam", 0x72},
};

// The faces a block statement places, all over the block's extent.
const int blockFaces[] = {0x01, 0x02, 0x03, 0x04};

[[noreturn]] void fail(const std::string& name, int line, const std::string& message) {
    std::ostringstream text;
    text << name << ":" << line << ": " << message;
    throw std::runtime_error(text.str());
}

bool parseInt(const std::string& word, int base, long& value) {
    if (word.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, base);
    return errno == 0 && *end == 0;
}

// The record's cells, and the cell behind them that the two-cell ramps write.
void checkInGrid(const MapCompiler::Record& r, long x, long y, long z, long sx, long sy, long sz,
                 const std::string& name) {
    long behind = (r.type == 0x3c || r.type == 0x3e) ? 1 : 0;
    if (x < 0 || y < 0 || z < 0 || x >= MapCompiler::GRID_WIDTH || y >= MapCompiler::GRID_HEIGHT ||
        z >= MapCompiler::GRID_LENGTH)
        fail(name, r.line, "position outside the level grid");
    if (sx < 1 || sy < 1 || sz < 1 || sx > 255 || sy > 255 || sz > 255)
        fail(name, r.line, "extent must be 1 to 255 cells");
    if (x + sx > MapCompiler::GRID_WIDTH || y + sy > MapCompiler::GRID_HEIGHT ||
        z + sz + behind > MapCompiler::GRID_LENGTH)
        fail(name, r.line, "extent reaches outside the level grid");
}

} // namespace

bool MapCompiler::isKnownType(int type) {
    return type >= 0x01 && type <= 0x72 && type != 0x3f && type != 0x40;
}

std::vector<MapCompiler::Record> MapCompiler::parse(const std::string& text, const std::string& name) {
    std::vector<Record> records;
    std::istringstream lines(text);
    std::string lineText;
    int line = 0;
    while (std::getline(lines, lineText)) {
        ++line;
        std::string::size_type hash = lineText.find('#');
        if (hash != std::string::npos)
            lineText.erase(hash);
        std::istringstream words(lineText);
        std::string kind;
        if (!(words >> kind))
            continue;
        std::vector<long> numbers;
        std::string word;
        while (words >> word) {
            long value = 0;
            if (!parseInt(word, 10, value))
                fail(name, line, "not a whole number: " + word);
            numbers.push_back(value);
        }

        bool marker = kind == "start" || kind == "bone" || kind == "golden";
        std::vector<int> types;
        if (kind == "start" || kind == "finish")
            types.push_back(START_OR_FINISH);
        else if (kind == "bone")
            types.push_back(BONE);
        else if (kind == "golden")
            types.push_back(GOLDEN_BONE);
        else if (kind == "block")
            types.assign(std::begin(blockFaces), std::end(blockFaces));
        else if (kind.compare(0, 2, "0x") == 0) {
            long type = 0;
            if (!parseInt(kind.substr(2), 16, type) || type < 0 || type > 0xff)
                fail(name, line, "not a type code: " + kind);
            if (!isKnownType(static_cast<int>(type)))
                fail(name, line, "type " + kind + " has no mesh");
            types.push_back(static_cast<int>(type));
        } else {
            for (const Kind& k : kinds)
                if (kind == k.name)
                    types.push_back(k.type);
            if (types.empty())
                fail(name, line, "unknown kind: " + kind);
        }

        size_t wanted = marker ? 3 : 6;
        if (numbers.size() != wanted)
            fail(name, line, kind + " takes " + (marker ? "x y z" : "x y z sx sy sz"));
        if (marker)
            numbers.insert(numbers.end(), {1, 1, 1});

        for (int type : types) {
            Record r;
            r.type = static_cast<std::uint8_t>(type);
            r.line = line;
            checkInGrid(r, numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5], name);
            r.x = static_cast<std::uint8_t>(numbers[0]);
            r.y = static_cast<std::uint8_t>(numbers[1]);
            r.z = static_cast<std::int16_t>(numbers[2]);
            r.sx = static_cast<std::uint8_t>(numbers[3]);
            r.sy = static_cast<std::uint8_t>(numbers[4]);
            r.sz = static_cast<std::uint8_t>(numbers[5]);
            if (type == START_OR_FINISH) {
                if (kind == "start" && r.z >= FIRST_FINISH_Z)
                    fail(name, line, "the start must lie below z 30");
                if (kind == "finish" && r.z < FIRST_FINISH_Z)
                    fail(name, line, "a finish must lie at z 30 or more");
            }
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
        fail(name, 0, "a level needs exactly one start");
    if (finishes == 0)
        fail(name, 0, "a level needs a finish");
    return write(std::move(records));
}

std::vector<unsigned char> MapCompiler::write(std::vector<Record> records) {
    auto isBone = [](const Record& r) { return r.type == BONE || r.type == GOLDEN_BONE; };
    std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
        if (a.z != b.z)
            return a.z < b.z;
        return !isBone(a) && isBone(b);
    });

    std::vector<unsigned char> bytes;
    auto put16 = [&](int v) {
        bytes.push_back(static_cast<unsigned char>(v & 0xff));
        bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
    };
    put16(0);
    std::uint32_t count = static_cast<std::uint32_t>(records.size());
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>((count >> shift) & 0xff));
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

int MapCompiler::countGoldenBones(const std::vector<Record>& records) {
    return static_cast<int>(
        std::count_if(records.begin(), records.end(), [](const Record& r) { return r.type == GOLDEN_BONE; }));
}
