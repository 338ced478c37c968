/*
 * Runs the font module and checks its result from two sides. One path writes the files into a
 * temporary folder, then loads them through the engine's Font class or compares their bytes. The
 * other draws the sheet in memory and examines alpha pixel by pixel, without touching the written
 * files. Both rest on one layout: 16 cells a row, with the outline of code c in the cell of c +
 * 128.
 */
#include "font/FontModule.h"

#include "ContentModule.h"
#include "ContentOutput.h"
#include "Font.h"
#include "font/GlyphSheet.h"
#include "headless/HeadlessEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class FontModuleTest : public ::testing::Test {
protected:
    // The sheet, drawn once for the tests that look at its pixels.
    static const GlyphSheet& theSheet() {
        // A function-local static is drawn at the first call and then shared by reference, so the
        // tests that share it must only read it.
        static const GlyphSheet drawn = FontModule::drawSheet();
        return drawn;
    }

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "movra-fontmodule-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the folder's real name is known only
        // after the call, and folder is set from pattern afterwards.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Four bytes make a pixel and the fourth is alpha. The y is widened to size_t first, so the
    // whole index is computed in that type.
    static int alpha(int x, int y) { return theSheet().rgba()[(size_t(y) * theSheet().side() + x) * 4 + 3]; }
    // The column is the low four bits of the code and the row is the rest. For example 'O' is 79,
    // column 15 and row 4, and its outline 207 is column 15 and row 12.
    static int cellX(int code) { return (code % 16) * theSheet().cellSize(); }
    static int cellY(int code) { return (code / 16) * theSheet().cellSize(); }

    // Makes the module's files into Media/ of the folder.
    void make() {
        ContentOutput out(folder + "/Media", folder + "/Sound",
                          std::string(MOVRA_SOURCE_DIR) + "/tools/content/data");
        // Only the module called "font" is run, so the folder holds nothing made by the others.
        for (ContentModule* module : ContentModule::all())
            if (module->name() == "font")
                module->make(out);
    }
    std::string readMedia(const std::string& name) {
        std::ifstream in(folder + "/Media/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string folder;
};

TEST_F(FontModuleTest, TheGameLoadsTheFontAndEachOutlineTrimsLikeItsGlyph) {
    make();
    headless::HeadlessEngine engine;
    // The folder has to be mounted before the Font is constructed, because the font is given only
    // a file name.
    headless::HeadlessEngine::mount((folder + "/Media").c_str(), false);
    core::Ref<Font> font = new Font(core::String(FontModule::DESCRIPTION_NAME));
    EXPECT_EQ(font->cellWidth, 64);
    EXPECT_EQ(font->cellHeight, 64);
    ASSERT_EQ(font->image->width, 1024);
    EXPECT_EQ(font->image->format, render::Image2D::RGBA);
    // Glyphs are codes 33 to 126 and their outlines 161 to 254. Code 255 would be the outline of
    // 127, which has no glyph, and the loop stops before it.
    for (int code = 0; code < 255; ++code) {
        const Character* c = font->characters[code];
        bool glyph = (code > 32 && code < 127) || (code > 160 && code < 255);
        if (!glyph) {
            EXPECT_EQ(c->width, 17) << "an empty cell: " << code;
            continue;
        }
        // Outlines were already seen as the partners of their base codes, and adding 128 again
        // would run past the table.
        if (code >= 128)
            continue;
        const Character* outline = font->characters[code + 128];
        EXPECT_EQ(c->x, outline->x) << char(code);
        // 128 codes are 8 rows of 16, so an outline lies 8 * 64 = 512 pixels below its glyph, in
        // the same column.
        EXPECT_EQ(c->y + 8 * 64, outline->y) << char(code);
        EXPECT_EQ(c->width, outline->width) << char(code);
        EXPECT_GT(c->width, 10) << char(code);
    }
    // The narrowest and widest glyphs stay apart: "i" against "W".
    EXPECT_LT(font->characters['i']->width * 2, font->characters['W']->width);
    font = nullptr;
}

TEST_F(FontModuleTest, OutlinesCoverTheirGlyphsAndFillTheCellsHeight) {
    const int cell = theSheet().cellSize();
    // The two start values lie outside the cell on opposite sides, so the first inked row replaces
    // both. They gather over all the glyphs, not for each one.
    int top = cell, bottom = -1;
    for (int code = 33; code < 127; ++code) {
        SCOPED_TRACE(std::string(1, char(code)));
        int solid = 0, halo = 0;
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x) {
                int base = alpha(cellX(code) + x, cellY(code) + y);
                int line = alpha(cellX(code + 128) + x, cellY(code + 128) + y);
                // The base glyph has ink exactly where its outline has, faintly outside its shape.
                ASSERT_EQ(base > 0, line > 0) << x << "," << y;
                if (base >= 128) {
                    ASSERT_EQ(line, 255) << x << "," << y;
                }
                // The comparisons add 0 or 1. Solid counts fully opaque pixels, and halo those of
                // alpha exactly 1, the faint ink that makes the base glyph trim to the same box as
                // its outline.
                solid += base == 255;
                halo += base == 1;
                // A pixel of empty margin around each cell: no ink bleeds into a neighbour.
                if (x == 0 || y == 0 || x == cell - 1 || y == cell - 1) {
                    ASSERT_EQ(line, 0) << x << "," << y;
                }
                if (line > 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        EXPECT_GT(solid, 20);
        EXPECT_GT(halo, 20);
    }
    // Together the glyphs use every row the margin leaves: with 64-pixel cells the ink runs from
    // row 1 to row 62.
    EXPECT_EQ(top, 1);
    EXPECT_EQ(bottom, cell - 2);
    // Codes without a glyph stay empty, and every pixel is white.
    for (int code : {0, 31, 32, 127, 128, 159, 160, 255})
        for (int y = 0; y < cell; ++y)
            for (int x = 0; x < cell; ++x)
                ASSERT_EQ(alpha(cellX(code) + x, cellY(code) + y), 0) << code;
    // The bitwise and of the three colour bytes is 255 only when each of them is 255.
    for (size_t i = 0; i < theSheet().rgba().size(); i += 4)
        ASSERT_EQ(theSheet().rgba()[i] & theSheet().rgba()[i + 1] & theSheet().rgba()[i + 2], 255);
}

TEST_F(FontModuleTest, TheCountersOfAnOutlineAreFilled) {
    // The middle of "O" is inside the base glyph's counter but solid in its outline.
    const int cell = theSheet().cellSize();
    // Twenty rows above the baseline, at the centre column, is a point in the hole of the "O".
    // Moving the baseline or resizing the letters may need another offset.
    int y = theSheet().baseline() - 20;
    int x = cell / 2;
    EXPECT_EQ(alpha(cellX('O') + x, cellY('O') + y), 1);
    EXPECT_EQ(alpha(cellX('O' + 128) + x, cellY('O' + 128) + y), 255);
}

TEST_F(FontModuleTest, TheFilesAreTheSameOnEveryRun) {
    make();
    std::string description = readMedia(FontModule::DESCRIPTION_NAME);
    std::string png = readMedia(FontModule::SHEET_NAME);
    EXPECT_EQ(description,
              "<?xml version=\"1.0\" ?>\n<font width=\"64\" height=\"64\" filename=\"Misc/font2.png\" />\n");
    // The comparison starts at byte 1 because a PNG signature opens with a non-letter byte before
    // "PNG".
    EXPECT_EQ(png.compare(1, 3, "PNG"), 0);
    EXPECT_LT(png.size(), 200u * 1024u);
    // Without the first run's files, the second reading can only find what the second run wrote.
    std::filesystem::remove_all(folder + "/Media");
    make();
    EXPECT_EQ(readMedia(FontModule::SHEET_NAME), png);
    EXPECT_EQ(readMedia(FontModule::DESCRIPTION_NAME), description);
}

} // namespace
