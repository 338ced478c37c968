// The pause menu's icons: size and format, a round button in every cell the menu cuts,
// kept inside its cell, each in its own colour, and toggles that tell their states apart.

#include "ModuleImageFixture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PauseMenuModuleTest : public ModuleImageFixture {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(makeRoot("movra-pausemenu"));
        bytes = run();
        ASSERT_NO_FATAL_FAILURE(decode());
    }

    std::vector<unsigned char> run() { return make("pausemenu", "Misc/pausemenuicons.png"); }
    const unsigned char* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }

    struct Cell {
        int opaque = 0;
        bool clearEdge = true;
        // Mean colour of the opaque pixels.
        double r = 0, g = 0, b = 0;
    };
    Cell cell(int cellX, int cellY) const {
        Cell c;
        for (int y = cellY; y < cellY + 64; ++y)
            for (int x = cellX; x < cellX + 64; ++x) {
                const unsigned char* p = at(x, y);
                const bool edge = x < cellX + 2 || x >= cellX + 62 || y < cellY + 2 || y >= cellY + 62;
                if (edge && p[3] != 0)
                    c.clearEdge = false;
                if (p[3] == 255) {
                    ++c.opaque;
                    c.r += p[0];
                    c.g += p[1];
                    c.b += p[2];
                }
            }
        if (c.opaque > 0) {
            c.r /= c.opaque;
            c.g /= c.opaque;
            c.b /= c.opaque;
        }
        return c;
    }
    // Pixels of two cells that differ clearly.
    int difference(int ax, int ay, int bx, int by) const {
        int n = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const unsigned char* p = at(ax + x, ay + y);
                const unsigned char* q = at(bx + x, by + y);
                if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 90)
                    ++n;
            }
        return n;
    }
};

TEST_F(PauseMenuModuleTest, EveryIconIsARoundButtonInItsCell) {
    EXPECT_EQ(128, width);
    EXPECT_EQ(256, height);
    EXPECT_TRUE(alpha);
    struct Icon {
        const char* name;
        int x, y;
    };
    const Icon icons[] = {{"RESUME", 0, 0},          {"RESTART", 64, 0}, {"CONTROLS knob", 0, 64},
                          {"CONTROLS none", 64, 64}, {"EXIT", 0, 128},   {"SOUND", 0, 192},
                          {"MUTED", 64, 192}};
    for (const Icon& icon : icons) {
        SCOPED_TRACE(icon.name);
        const Cell c = cell(icon.x, icon.y);
        EXPECT_TRUE(c.clearEdge);
        // A disc of radius 30 is about 2800 pixels; the corners stay clear.
        EXPECT_GT(c.opaque, 2300);
        EXPECT_LT(c.opaque, 3000);
        EXPECT_EQ(0, at(icon.x + 6, icon.y + 6)[3]);
        EXPECT_EQ(255, at(icon.x + 32, icon.y + 6)[3]);
    }
    EXPECT_EQ(0, cell(64, 128).opaque) << "the unused cell";

    // The faces' colours: green, blue, purple, red, orange.
    const Cell resume = cell(0, 0), restart = cell(64, 0), controls = cell(0, 64), exit = cell(0, 128),
               sound = cell(0, 192);
    EXPECT_GT(resume.g, resume.r + 30);
    EXPECT_GT(resume.g, resume.b + 30);
    EXPECT_GT(restart.b, restart.r + 50);
    EXPECT_GT(controls.b, controls.g + 50);
    EXPECT_GT(controls.r, controls.g + 20);
    EXPECT_GT(exit.r, exit.g + 50);
    EXPECT_GT(exit.r, exit.b + 50);
    EXPECT_GT(sound.r, sound.b + 80);
    EXPECT_GT(sound.g, sound.b + 40);
}

TEST_F(PauseMenuModuleTest, TheTogglesTellTheirStatesApartOnTheSameFace) {
    EXPECT_GT(difference(0, 64, 64, 64), 150) << "the knob struck through";
    EXPECT_GT(difference(0, 192, 64, 192), 150) << "the waves crossed out";
    // Red where the muted speaker's cross stands and the scheme without a knob is struck.
    const unsigned char* cross = at(64 + 43, 192 + 33);
    EXPECT_GT(cross[0], 180);
    EXPECT_LT(cross[1], 90);
    const unsigned char* slash = at(64 + 32, 64 + 33);
    EXPECT_GT(slash[0], 180);
    EXPECT_LT(slash[1], 90);
}

TEST_F(PauseMenuModuleTest, TheFileIsTheSameOnEveryRun) {
    std::error_code error;
    fs::remove_all(root + "/Media", error);
    EXPECT_EQ(bytes, run());
}

} // namespace
