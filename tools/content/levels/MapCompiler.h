#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Compiles a level source text into the bytes of a level map ("Levels/levelN.map").
//
// The source holds one statement per line; "#" starts a comment. Numbers are
// whole cells of the level grid (x across 0-19, y up 0-19, z along 0-999).
//
//     start  x y z              the dog's start (z below 30)
//     finish x y z sx sy sz     a finish zone (z 30 or more)
//     bone   x y z              a bone
//     golden x y z              a golden bone
//     block  x y z sx sy sz     a solid block: its top, front, left and right faces
//     platform x y z sx sy sz   a solid block with bevelled edges: corner and edge
//                               pieces round its top (a ridge when it is one cell
//                               wide or deep), rounded vertical edges and flat faces
//                               below
//     KIND   x y z sx sy sz     a named kind (top, front, left, right, bottom, back,
//                               slope, ramp, downramp, cube, ground, deco1 to deco4,
//                               prop1, prop2, tallprop, obstacle1 to obstacle7,
//                               finishline, beam) or a type code written in
//                               hexadecimal ("0x5e")
//
// A kind whose mesh is stretched over its extent makes one record; a kind drawn
// with a one-cell prototype (cube, the decorations, props, obstacles, the finish
// line, the beam, most pieces) makes one record for every cell of its extent.
//
// Refused: unknown kinds, type codes without a mesh, records that leave the grid,
// empty extents, a start at z 30 or more, a finish below 30, a level without
// exactly one start or without a finish. The map holds the records sorted by z;
// records of one z keep their source order, bones after the blocks, so that a
// bone's shadow finds the blocks it stands on.
class MapCompiler {
public:
    struct Record {
        std::uint8_t type = 0;
        std::uint8_t x = 0;
        std::uint8_t y = 0;
        std::int16_t z = 0;
        std::uint8_t sx = 0;
        std::uint8_t sy = 0;
        std::uint8_t sz = 0;
        int line = 0; // source line, for messages
    };

    enum {
        START_OR_FINISH = 0x41,
        BONE = 0x67,
        GOLDEN_BONE = 0x68,
        FIRST_FINISH_Z = 30,
        GRID_WIDTH = 20,
        GRID_HEIGHT = 20,
        GRID_LENGTH = 1000
    };

    // The records of a source text in source order, checked one by one. Throws
    // std::runtime_error with "name:line: message".
    static std::vector<Record> parse(const std::string& text, const std::string& name);

    // Parses, checks the level as a whole and writes the map bytes.
    static std::vector<unsigned char> compile(const std::string& text, const std::string& name);

    // The map bytes of records already checked: header 0, count, then the
    // records sorted by z, little-endian.
    static std::vector<unsigned char> write(std::vector<Record> records);

    // Whether the map loader builds a mesh or marker for a type code.
    static bool isKnownType(int type);

    static int countGoldenBones(const std::vector<Record>& records);
};
