// The HUD atlas: its size and format, a picture in every cell the HUD cuts, kept
// inside its cell, and medals in their metals.

#include "ModuleImageFixture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ButtonsModuleTest : public ModuleImageFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(makeRoot("movra-buttons"));
        bytes = run();
        ASSERT_GT(bytes.size(), 33u);
        ASSERT_NO_FATAL_FAILURE(decode());
    }

    std::vector<unsigned char> run() { return make("buttons", "Misc/buttons.png"); }

    const unsigned char* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }

    // Opaque pixels of a 64 x 64 cell, and whether its outer two pixels are clear.
    int opaque(int cellX, int cellY, bool& clearEdge) const {
        int count = 0;
        clearEdge = true;
        for (int y = cellY; y < cellY + 64; ++y)
            for (int x = cellX; x < cellX + 64; ++x) {
                const bool edge = x < cellX + 2 || x >= cellX + 62 || y < cellY + 2 || y >= cellY + 62;
                if (edge && at(x, y)[3] != 0)
                    clearEdge = false;
                if (at(x, y)[3] == 255)
                    ++count;
            }
        return count;
    }
};

TEST_F(ButtonsModuleTest, TheAtlasHoldsEveryPictureInsideItsCell) {
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 128);
    EXPECT_TRUE(alpha);
    EXPECT_EQ(bytes[24], 8) << "8 bits a channel";
    EXPECT_EQ(bytes[28], 0) << "not interlaced";
    struct Cell {
        const char* name;
        int x, y;
    } cells[] = {{"knob", 0, 0},    {"pause", 64, 0},   {"PLAY", 128, 0}, {"RETRY", 192, 0},
                 {"bronze", 0, 64}, {"silver", 64, 64}, {"gold", 128, 64}};
    for (const Cell& cell : cells) {
        bool clearEdge = false;
        EXPECT_GT(opaque(cell.x, cell.y, clearEdge), 64 * 64 / 4) << cell.name;
        EXPECT_TRUE(clearEdge) << cell.name;
    }
    bool clearEdge = false;
    EXPECT_EQ(opaque(192, 64, clearEdge), 0) << "the unused cell stays clear";
    // The round buttons are round: their corners are clear.
    EXPECT_EQ(at(6, 6)[3], 0);
    EXPECT_EQ(at(64 + 57, 57)[3], 0);
}

TEST_F(ButtonsModuleTest, TheMedalsShowTheirMetals) {
    // The disc's centre row, beside the star: gold is yellow, silver a pale blue grey,
    // bronze an orange brown.
    const unsigned char* gold = at(128 + 32 - 13, 64 + 40);
    const unsigned char* silver = at(64 + 32 - 13, 64 + 40);
    const unsigned char* bronze = at(32 - 13, 64 + 40);
    EXPECT_GT(gold[0], 200);
    EXPECT_GT(gold[1], 170);
    EXPECT_LT(gold[2], 100);
    EXPECT_GT(silver[2], silver[0]);
    EXPECT_GT(silver[0], 150);
    EXPECT_GT(bronze[0], bronze[1] + 40);
    EXPECT_GT(bronze[1], bronze[2]);
}

TEST_F(ButtonsModuleTest, TwoRunsWriteTheSameBytes) {
    fs::remove(root + "/Media/Misc/buttons.png");
    EXPECT_EQ(run(), bytes);
}

} // namespace
