/*
 * Checks the bitmap font from sheet to screen: cutting the sheet into cells, trimming cells to
 * their ink, measuring, drawing and loading from an XML description. Most tests use a hand-made
 * font whose glyph widths are set directly, so that the pen arithmetic can be followed by hand,
 * and read the draws back from a recorder. The loading tests write a real sheet and description to
 * disk and also check that bad input throws and is logged.
 */
#include "Font.h"

#include "TextFixture.h"
#include "core/IOException.h"
#include "slm/transform.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using movra_test::HandMadeFont;
using movra_test::LogCapture;
using render::Image2D;

class FontTest : public movra_test::TextFixture {
protected:
    // A font over the sheet with the given cells, cut and trimmed.
    core::Ref<HandMadeFont> trimmed(Image2D* image, int cellWidth, int cellHeight) {
        core::Ref<HandMadeFont> made = new HandMadeFont();
        made->image = image;
        made->cellWidth = cellWidth;
        made->cellHeight = cellHeight;
        // ParseChars has to come first: it creates the characters with their full cells, which
        // TrimGlyphs then narrows.
        made->ParseChars();
        made->TrimGlyphs();
        return made;
    }

    // An RGBA sheet of 512 x 512 with 32-pixel cells, where code c has ink in the
    // columns c % 20 to c % 20 + 5 of its cell, as the description "Misc/font.xml" names.
    void writeGoodFont(const std::string& description) {
        // All bytes start at 255 and the loop clears every fourth one, leaving white pixels with
        // alpha 0; ink is then alpha alone.
        std::vector<unsigned char> pixels(512 * 512 * 4, 255);
        for (size_t i = 3; i < pixels.size(); i += 4)
            pixels[i] = 0;
        // Ink lies on the tenth row below each cell's top. For 'A', code 65, the cell is column 1,
        // row 4, so the ink is on sheet row 138 in columns 37 to 42.
        for (int c = 0; c < 255; ++c)
            for (int column = c % 20; column <= c % 20 + 5; ++column)
                pixels[(((c / 16) * 32 + 10) * 512 + (c % 16) * 32 + column) * 4 + 3] = 255;
        writePng("Misc/sheet.png", 512, 512, 4, pixels);
        writeFile("Misc/font.xml", description);
    }
};

TEST_F(FontTest, CellsRunInRowOrderAcrossTheSheet) {
    core::Ref<HandMadeFont> made = new HandMadeFont();
    made->image = sheet(256, 256);
    made->cellWidth = 16;
    made->cellHeight = 16;
    made->ParseChars();
    // Codes run from 0 to 254, so the last of the sheet's 256 cells gets no character.
    ASSERT_EQ(made->characters.size, 255);
    // With 16 cells a row, code 17 is the second cell of the second row, at (16, 16).
    const Character* c17 = made->characters[17];
    EXPECT_EQ(c17->code, 17);
    EXPECT_EQ(c17->x, 16);
    EXPECT_EQ(c17->y, 16);
    EXPECT_EQ(c17->width, 16);
    EXPECT_EQ(c17->height, 16);
    EXPECT_EQ(made->characters[15]->x, 240);
    EXPECT_EQ(made->characters[254]->x, 224);
    EXPECT_EQ(made->characters[254]->y, 240);
}

TEST_F(FontTest, TrimmingNarrowsEachCellToItsInkedColumns) {
    struct Case {
        const char* what;
        int side;
        int format;
        int firstColumn, lastColumn; // -1: no ink
        int x, width;
    };
    // The expected x is the cell's left edge, 16 or 32, plus the first inked column, and the width
    // counts both end columns: 3 to 9 is 7. A cell without ink keeps its left edge and gets a
    // width of its own.
    const Case cases[] = {
        {"ink in columns 3 to 9", 256, Image2D::RGBA, 3, 9, 16 + 3, 7},
        {"RGB ink is the blue byte", 256, Image2D::RGB, 3, 9, 16 + 3, 7},
        {"one inked column", 256, Image2D::RGBA, 15, 15, 16 + 15, 1},
        {"an empty cell in a window of 16", 256, Image2D::RGBA, -1, -1, 16, 16},
        {"an empty cell in a window of 32", 512, Image2D::RGBA, -1, -1, 32, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int cell = c.side / 16;
        core::Ref<Image2D> image = sheet(c.side, c.side, c.format);
        // Code 1 is the second cell of the first row; ink on two of its rows.
        for (int column = c.firstColumn; c.firstColumn >= 0 && column <= c.lastColumn; ++column)
            ink(image, cell + column, column % 2 ? 2 : cell - 1);
        core::Ref<HandMadeFont> made = trimmed(image, cell, cell);
        // Odd columns are inked on row 2 and even ones on the cell's last row, so a trim that read
        // the last row alone would find 4 to 8 instead of 3 to 9.
        EXPECT_EQ(made->characters[1]->x, c.x);
        EXPECT_EQ(made->characters[1]->width, c.width);
        EXPECT_EQ(made->characters[1]->y, 0);
        EXPECT_EQ(made->characters[1]->height, cell);
    }
}

TEST_F(FontTest, TheTrimWindowStopsAtTheSheetsRightEdge) {
    // 4-pixel cells on an 80-pixel sheet make 20 cells a row, and the last cell of a
    // row has a 5-pixel window: its fifth column would be the first pixel of the next
    // row, which is inked.
    core::Ref<Image2D> image = sheet(80, 80);
    // Cell 19 covers x 76 to 79 and its window would reach x 80. In a sheet stored row by row that
    // is the pixel (0, 1) inked next, so running over the edge would give a width of 2.
    ink(image, 79, 0);
    ink(image, 0, 1);
    core::Ref<HandMadeFont> made = trimmed(image, 4, 4);
    const Character* last = made->characters[19];
    EXPECT_EQ(last->x, 79);
    EXPECT_EQ(last->width, 1);
    EXPECT_EQ(made->characters[20]->y, 4);
}

TEST_F(FontTest, MeasureSumsWidthSpacingAndOneForEachGlyph) {
    HandMadeFont* f = useFont({{'A', 10}, {'B', 8}});
    f->scale = 3.0f; // plays no part
    // The spacing here is -2.5, so 'A' takes 10 - 2.5 + 1 = 8.5 and 'B' 6.5, together 15.
    f->SetString(core::String("AB"));
    EXPECT_FLOAT_EQ(f->measuredWidth, 15.0f);
    EXPECT_FLOAT_EQ(f->measuredHeight, 32.0f);
    // An empty text has no width but keeps the height of a line.
    f->SetString(core::String(""));
    EXPECT_FLOAT_EQ(f->measuredWidth, 0.0f);
    EXPECT_FLOAT_EQ(f->measuredHeight, 32.0f);
}

TEST_F(FontTest, DrawPutsEachGlyphCentredOnThePen) {
    HandMadeFont* f = useFont({{'A', 10}, {'B', 8}});
    // Moved away from the 64 its cell would give, so the crop must come from the character's own x
    // and not from its code.
    f->characters['B']->x = 100;
    f->scale = 2.0f;
    f->SetString(core::String("AB"));
    const slm::mat4 origin = slm::translate(slm::vec3(100.0f, -50.0f, -1.0f));
    struct Case {
        bool leftAligned;
        float firstX, secondX; // glyph centres relative to the origin
    };
    // Centred: the pen starts at -15 / 2 x 2 = -15; a glyph of width w advances
    // (w div 2 + 1 - 1.25) x 2 before and after its centre.
    for (Case c : {Case{false, -15.0f + 9.5f, -15.0f + 19.0f + 7.5f}, Case{true, 9.5f, 19.0f + 7.5f}}) {
        // The recorder keeps adding draws, so those of the first alignment have to go before the
        // second.
        recorder->draws.clear();
        f->Draw(c.leftAligned, origin);
        ASSERT_EQ(recorder->draws.size(), 2u);
        const auto& a = recorder->draws[0];
        const auto& b = recorder->draws[1];
        // Code 65 sits in column 1 and row 4 of the 32-pixel cells, which gives the crop corner
        // (32, 128).
        EXPECT_EQ(a.cropX, 'A' % 16 * 32);
        EXPECT_EQ(a.cropY, 'A' / 16 * 32);
        EXPECT_EQ(a.cropWidth, 10);
        EXPECT_EQ(a.cropHeight, 32);
        EXPECT_EQ(b.cropX, 100);
        EXPECT_EQ(b.cropWidth, 8);
        // 'A' advances (5 + 1 - 1.25) x 2 = 9.5 on either side of its centre and 'B' 7.5. The
        // centres are at 94.5 and 111.5 when centred, at 109.5 and 126.5 when left aligned.
        EXPECT_FLOAT_EQ(a.transform[12], 100.0f + c.firstX);
        EXPECT_FLOAT_EQ(b.transform[12], 100.0f + c.secondX);
        EXPECT_FLOAT_EQ(a.transform[13], -50.0f);
        EXPECT_FLOAT_EQ(a.transform[14], -1.0f);
        EXPECT_FLOAT_EQ(a.transform[0], 2.0f);
        EXPECT_FLOAT_EQ(a.transform[5], 2.0f);
    }
}

TEST_F(FontTest, CodesWithoutACharacterMeasureAndDrawAsASpace) {
    HandMadeFont* f = useFont({{' ', 17}, {'A', 10}});
    // The characters end at code 254, so 255 is the first code past them and 0xFFFF the largest
    // 16-bit one. The width is 8.5 + 3 x 15.5 = 55.
    f->SetString(units({'A', 255, 300, 0xFFFF}));
    EXPECT_FLOAT_EQ(f->measuredWidth, (10 - 2.5f + 1) + 3 * (17 - 2.5f + 1));
    f->Draw(true, slm::mat4(1.0f));
    ASSERT_EQ(recorder->draws.size(), 4u);
    // Draw 0 is the 'A'; the three after it must all show the space's cell, at (0, 64).
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(recorder->draws[i].cropX, ' ' % 16 * 32);
        EXPECT_EQ(recorder->draws[i].cropY, ' ' / 16 * 32);
        EXPECT_EQ(recorder->draws[i].cropWidth, 17);
    }
}

TEST_F(FontTest, LoadsADescriptionAndItsSheet) {
    writeGoodFont(
        "<?xml version=\"1.0\" ?>\n<font width=\"32\" height=\"32\" filename=\"Misc/sheet.png\" />\n");
    core::Ref<Font> loaded = new Font(core::String("Misc/font.xml"));
    EXPECT_EQ(loaded->cellWidth, 32);
    EXPECT_EQ(loaded->cellHeight, 32);
    ASSERT_EQ(loaded->characters.size, 255);
    // The cell starts at 32 and its ink at column 65 % 20 = 5, so the trimmed glyph starts at 37;
    // columns 5 to 10 make the width 6.
    EXPECT_EQ(loaded->characters['A']->x, ('A' % 16) * 32 + 'A' % 20);
    EXPECT_EQ(loaded->characters['A']->width, 6);
    ASSERT_TRUE(loaded->texture);
    // Compared as pointers: the texture uses the font's own image object, not a copy.
    EXPECT_EQ(loaded->texture->image.get(), loaded->image.get());
    EXPECT_EQ(loaded->texture->levelFilter, render::Texture2D::FILTER_BASE_LEVEL);
    EXPECT_EQ(loaded->texture->imageFilter, render::Texture2D::FILTER_LINEAR);
    ASSERT_TRUE(loaded->sprite);
    EXPECT_EQ(loaded->sprite->texture.get(), loaded->texture.get());
    EXPECT_FLOAT_EQ(loaded->scale, 1.0f);
    EXPECT_FLOAT_EQ(loaded->letterSpacing, 0.0f);
}

TEST_F(FontTest, AnUnusableDescriptionFailsNamingTheFile) {
    struct Case {
        const char* what;
        const char* description; // null: no file
    };
    // The sheet is 512 pixels on a side, so cells may be at most 512 / 16 = 32 wide and high; 33
    // and 40 go past that.
    const Case cases[] = {
        {"a missing description", nullptr},
        {"a text that does not parse", "<font width=\"32\""},
        {"no font element", "<fonts width=\"32\" height=\"32\" filename=\"Misc/sheet.png\" />"},
        {"no width", "<font height=\"32\" filename=\"Misc/sheet.png\" />"},
        {"a height of 0", "<font width=\"32\" height=\"0\" filename=\"Misc/sheet.png\" />"},
        {"a negative width", "<font width=\"-32\" height=\"32\" filename=\"Misc/sheet.png\" />"},
        {"cells wider than a sixteenth", "<font width=\"33\" height=\"32\" filename=\"Misc/sheet.png\" />"},
        {"cells taller than a sixteenth", "<font width=\"32\" height=\"40\" filename=\"Misc/sheet.png\" />"},
        {"no sheet named", "<font width=\"32\" height=\"32\" />"},
        {"a missing sheet", "<font width=\"32\" height=\"32\" filename=\"Misc/none.png\" />"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sheet is written intact for every case, so the failure comes from the description.
        // For the null case an empty file is written first and then removed.
        writeGoodFont(c.description ? c.description : "");
        if (!c.description)
            std::filesystem::remove(std::filesystem::path(folder) / "Misc/font.xml");
        // A new capture for each case, so that an earlier case's message cannot satisfy the
        // checks.
        LogCapture log;
        // The constructor itself throws, so no font object is left to release.
        EXPECT_THROW(new Font(core::String("Misc/font.xml")), core::IOException);
        EXPECT_TRUE(log.contains(" ERROR  |")) << log.text();
        EXPECT_TRUE(log.contains("Font \"Misc/font.xml\": ")) << log.text();
    }
}

TEST_F(FontTest, OnlyRgbOrRgbaSheetsWithPixelsServeCellsOfASixteenthOrLess) {
    struct Case {
        const char* what;
        int format;
        int cellWidth, cellHeight;
        bool usable;
    };
    const Case cases[] = {
        {"RGBA", Image2D::RGBA, 16, 16, true},
        {"RGB", Image2D::RGB, 16, 16, true},
        {"smaller cells", Image2D::RGBA, 5, 3, true},
        {"luminance", Image2D::LUMINANCE, 16, 16, false},
        {"alpha", Image2D::ALPHA, 16, 16, false},
        {"luminance and alpha", Image2D::LUMINANCE_ALPHA, 16, 16, false},
        {"zero cells", Image2D::RGBA, 0, 16, false},
        {"cells too tall", Image2D::RGBA, 16, 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Ref<Image2D> image = new Image2D(c.format, 256, 256);
        // A null result means the sheet can be used. On this 256-pixel sheet the largest cell is
        // 16, so 5 x 3 passes and a height of 17 does not.
        EXPECT_EQ(Font::SheetProblem(image, c.cellWidth, c.cellHeight) == nullptr, c.usable);
    }
    // A null image is reported as a problem like the others instead of being read.
    EXPECT_NE(Font::SheetProblem(nullptr, 16, 16), nullptr);
}

} // namespace
