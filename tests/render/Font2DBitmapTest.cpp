/*
 * Checks how the built-in bitmap font maps characters to cells of its sheet and how text becomes
 * quads. Most tests set properties on one shared text, lay it out through batcher 0 and then read
 * the raw vertex, texture coordinate, index and colour lists of that batcher's item. Positions are
 * fixed point with 1024 units to a texel, so an unscaled glyph of 8 texels is 8192 wide. Texture
 * coordinates stay in whole texels and are scaled by the item's texCoordScale. The remaining tests
 * work on the glyph table directly: lookup, changes, grid building and duplication.
 */
#include "BatchFixture.h"

#include "core/String.h"
#include "render/Text3D.h"

#include <string>
#include <vector>

namespace {

using movra_test::BatchFixture;
using render::Batcher;
using render::Font2DBitmap;
using render::Text3D;

class Font2DBitmapTest : public BatchFixture {
protected:
    // The batcher is added after the font is in place. Bottom alignment puts the first line's
    // lower edge at y = 0, which the expected positions below rely on.
    void SetUp() override {
        BatchFixture::SetUp();
        font = useBuiltInFont();
        addBatchers(1);
        text = new Text3D();
        text->verticalAlignment = Text3D::ALIGN_BOTTOM;
    }
    void TearDown() override {
        text = nullptr;
        BatchFixture::TearDown();
    }

    // Lays the string out into the batcher's item, as a batcher does.
    render::BatcherItem& layOut(const char* string, bool flip = false) {
        // Text, flags and alignment must be set before addText3D, which does the layout. The
        // returned item belongs to the batcher, and a further layout adds to it, so each test lays
        // out once.
        text->setText(core::String(string));
        text->nodeFlags = flip ? render::Node::FLAG_VERTICAL_FLIP : 0;
        batcher(0)->addText3D(text, slm::mat4(1.0f));
        return batcher(0)->item;
    }
    // Vertex v's fixed-point position and texture coordinates.
    static std::vector<int> vertex(const render::BatcherItem& item, int v) {
        // Three ints per vertex: vertex 4 starts at index 12.
        const int* p = item.positions->data + 3 * v;
        return {p[0], p[1], p[2]};
    }
    static std::vector<short> uv(const render::BatcherItem& item, int v) {
        const short* t = item.texCoords->data + 2 * v;
        return {t[0], t[1]};
    }

    Font2DBitmap* font = nullptr;
    core::Ref<Text3D> text;
};

TEST_F(Font2DBitmapTest, TheBuiltInFontHasEachCharacterInItsCell) {
    struct Case {
        unsigned short ch;
        short x, y;
    };
    // Cells run left to right, ten to a row. 'N' at (16, 32) is column 2 of row 4, so cell 42, and
    // the space follows in cell 43. Character 0 has cell 80, the first one after the eight filled
    // rows.
    for (Case c :
         {Case{'A', 0, 0}, Case{'K', 0, 8}, Case{'N', 16, 32}, Case{' ', 24, 32}, Case{'n', 64, 56},
          Case{'=', 72, 56}, Case{0xC5, 40, 16}, Case{0xD6, 56, 16}, Case{0xF6, 56, 56}, Case{0, 0, 64}}) {
        short x = -1, y = -1, w = -1, h = -1;
        ASSERT_TRUE(font->getGlyph(c.ch, &x, &y, &w, &h)) << c.ch;
        EXPECT_EQ(x, c.x) << c.ch;
        EXPECT_EQ(y, c.y) << c.ch;
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 8);
    }
    short untouched = 99;
    // 'A' + 0x100 has the same low byte as 'A', so it would be found if the lookup cut the code to
    // 8 bits.
    const unsigned short missing[] = {'(', 'A' + 0x100, 0xE9};
    for (unsigned short ch : missing)
        EXPECT_FALSE(font->getGlyph(ch, &untouched, &untouched, &untouched, &untouched)) << ch;
    // A failed lookup must not write to its outputs.
    EXPECT_EQ(untouched, 99);
    EXPECT_EQ(font->texelSize, 1.0f / 80);
    EXPECT_EQ(font->sheetAspect, 1.0f);
}

TEST_F(Font2DBitmapTest, TheBuiltInSheetIsWhiteGlyphsOnTransparentCells) {
    // One entry in the log means the sheet was created once.
    EXPECT_EQ(graphics->callsOf("createNewTexture"),
              (std::vector<std::string>{"createNewTexture(1,100,0,0)"}));
    render::Texture2D* sheetTexture = font->getTexture();
    ASSERT_TRUE(sheetTexture && sheetTexture->image);
    render::Image2D* sheet = sheetTexture->image;
    ASSERT_EQ(sheet->format, render::Image2D::RGBA);
    ASSERT_EQ(sheet->width, 80);
    ASSERT_EQ(sheet->height, 80);
    const unsigned char* pixels = sheet->getPixels();
    int opaqueCells = 0;
    for (int cell = 0; cell < 100; ++cell) {
        // Cell 37, for example, is column 7 of row 3 and starts at pixel (56, 24).
        int cx = cell % 10 * 8, cy = cell / 10 * 8;
        int opaque = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Four bytes per pixel and 80 pixels per row, with alpha in the fourth byte.
                const unsigned char* p = pixels + ((cy + y) * 80 + cx + x) * 4;
                ASSERT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << cell;
                ASSERT_TRUE(p[3] == 0 || p[3] == 255) << cell;
                if (p[3] == 255) {
                    // The last column and row of a cell stay transparent, which keeps a gap
                    // between neighbouring glyphs.
                    ASSERT_TRUE(x < 7 && y < 7) << "cell " << cell << " outside its 7x7 glyph";
                    ++opaque;
                }
            }
        if (cell >= 80) {
            EXPECT_EQ(opaque, 0) << "rows 8 and 9 stay empty, cell " << cell;
        }
        opaqueCells += opaque > 0;
    }
    EXPECT_EQ(opaqueCells, 79); // every character but the space
    // The A's apex and its open bottom corner.
    EXPECT_EQ(pixels[(0 * 80 + 2) * 4 + 3], 255);
    EXPECT_EQ(pixels[(0 * 80 + 0) * 4 + 3], 0);
}

TEST_F(Font2DBitmapTest, ACharacterWithoutGlyphAddsNoQuadAndTheListsAreCutBack) {
    render::BatcherItem& item = layOut("A(B");
    // Two quads give 8 vertices, with 3 position values, 2 texture coordinates and 4 colour bytes
    // each, plus 6 indices per quad. Room for the missing '(' must not remain in any list.
    ASSERT_EQ(item.positions->size, 24);
    EXPECT_EQ(item.texCoords->size, 16);
    EXPECT_EQ(item.indices->size, 12);
    EXPECT_EQ(item.colors->size, 32);
    EXPECT_EQ(item.vertexCount, 8);
    // The B starts where the A ends.
    EXPECT_EQ(vertex(item, 4), vertex(item, 1));
    EXPECT_EQ(vertex(item, 5), (std::vector<int>{16384, 0, 0}));
    EXPECT_EQ(uv(item, 4), (std::vector<short>{8, 8}));
    // Each quad uses the pattern 1, 3, 0, 3, 1, 2 plus its first vertex, so the B's indices are
    // the A's plus 4.
    const core::Vector<unsigned short>& indices = *item.indices;
    EXPECT_EQ(std::vector<unsigned short>(indices.data, indices.data + 12),
              (std::vector<unsigned short>{1, 3, 0, 3, 1, 2, 5, 7, 4, 7, 5, 6}));
    EXPECT_EQ(batcher(0)->texture.ptr, font->getTexture());
    EXPECT_EQ(item.texCoordScale, 1.0f / 80);
}

TEST_F(Font2DBitmapTest, GlyphsSpanTheirCellInFixedPointAndNewlinesStepDown) {
    render::BatcherItem& item = layOut("A\nA");
    ASSERT_EQ(item.positions->size, 24);
    // Vertices go bottom left, bottom right, top right, top left.
    EXPECT_EQ(vertex(item, 0), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(vertex(item, 1), (std::vector<int>{8192, 0, 0}));
    EXPECT_EQ(vertex(item, 2), (std::vector<int>{8192, 8192, 0}));
    EXPECT_EQ(vertex(item, 3), (std::vector<int>{0, 8192, 0}));
    // Bottom vertices take the glyph's bottom row.
    EXPECT_EQ(uv(item, 0), (std::vector<short>{0, 8}));
    EXPECT_EQ(uv(item, 2), (std::vector<short>{8, 0}));
    EXPECT_EQ(vertex(item, 4), (std::vector<int>{0, -8192, 0}));
    // The first two corners are the left edge of the first glyph, bottom then top. The last two
    // are the right edge of the last glyph, top then bottom, here one line lower.
    EXPECT_EQ((std::vector<int>(text->corners, text->corners + 12)),
              (std::vector<int>{0, 0, 0, 0, 8192, 0, 8192, 0, 0, 8192, -8192, 0}));
}

TEST_F(Font2DBitmapTest, WithYDownTheTopRowComesFirstAndLinesStepUp) {
    // The flip leaves the vertex order alone and swaps the texture rows instead: vertex 0 now
    // takes row 0 rather than row 8. The second line moves by +8192 instead of -8192.
    render::BatcherItem& item = layOut("A\nA", true);
    EXPECT_EQ(uv(item, 0), (std::vector<short>{0, 0}));
    EXPECT_EQ(uv(item, 1), (std::vector<short>{8, 0}));
    EXPECT_EQ(uv(item, 2), (std::vector<short>{8, 8}));
    EXPECT_EQ(vertex(item, 4), (std::vector<int>{0, 8192, 0}));
}

TEST_F(Font2DBitmapTest, TopAlignmentPutsTheTextBelowTheOrigin) {
    text->verticalAlignment = Text3D::ALIGN_TOP;
    render::BatcherItem& item = layOut("AB");
    // One line is 8192 high, so its bottom lands at -8192 and its top at the origin.
    EXPECT_EQ(vertex(item, 0)[1], -8192);
    EXPECT_EQ(vertex(item, 3)[1], 0);
    EXPECT_EQ(vertex(item, 6)[1], 0);
}

TEST_F(Font2DBitmapTest, ATextWithoutGlyphsKeepsItsCorners) {
    // The value 7 is only a marker: the corners come from placed glyphs, and with none placed
    // nothing may write them.
    for (int& c : text->corners)
        c = 7;
    render::BatcherItem& item = layOut("((");
    EXPECT_EQ(item.positions->size, 0);
    EXPECT_EQ(item.indices->size, 0);
    EXPECT_EQ(item.colors->size, 0);
    for (int c : text->corners)
        EXPECT_EQ(c, 7);
}

TEST_F(Font2DBitmapTest, LetterSpacingWidensTheQuadButNotItsTexels) {
    font->letterSpacing = 2;
    text->setTextScale(2.0f, 1.0f);
    render::BatcherItem& item = layOut("AB");
    // (8 x 2 + 2) texels of advance.
    EXPECT_EQ(vertex(item, 1), (std::vector<int>{18432, 0, 0}));
    EXPECT_EQ(vertex(item, 5), (std::vector<int>{36864, 0, 0}));
    EXPECT_EQ(uv(item, 1), (std::vector<short>{8, 8}));
}

TEST_F(Font2DBitmapTest, ColoursAreTheTextColourBytes) {
    // The highest byte goes first in each vertex's four bytes. The casts below matter because a
    // plain char may be signed, and 0xAA would then compare as -86.
    text->color = 0xAABBCCDD;
    render::BatcherItem& item = layOut("A");
    ASSERT_EQ(item.colors->size, 16);
    for (int i = 0; i < 16; i += 4) {
        EXPECT_EQ(static_cast<unsigned char>((*item.colors)[i]), 0xAA);
        EXPECT_EQ(static_cast<unsigned char>((*item.colors)[i + 3]), 0xDD);
    }
}

TEST_F(Font2DBitmapTest, ATextLongerThanOneBatchIsDrawnInSeveral) {
    // A quad takes four vertices, so the text is three quads more than one batch can hold.
    const int quads = Batcher::MAX_VERTICES / 4;
    std::string longText(quads + 3, 'A');
    render::BatcherItem& item = layOut(longText.c_str());
    ASSERT_EQ(graphics->renders.size(), 1u);
    // Only the full batch has been drawn. The three quads left over, 12 vertices, still wait in
    // the item.
    EXPECT_EQ(graphics->indexCountAtDraw[0], 6 * quads);
    EXPECT_EQ(item.batchVertices(), 12);
    EXPECT_EQ(item.vertexCount, 12);
    EXPECT_EQ(batcher(0)->texture.ptr, font->getTexture());
    // The rest goes on where the first batch ended, with indices from 0.
    EXPECT_EQ(vertex(item, 0)[0], quads * 8192);
    EXPECT_EQ((*item.indices)[2], 0);
    // The last index of the third quad: its first vertex is 8, plus 2 from the pattern.
    EXPECT_EQ((*item.indices)[17], 10);
    // The corners cover the whole string, so the left edge from the first batch must survive the
    // draw in between.
    EXPECT_EQ(text->corners[0], 0);
    EXPECT_EQ(text->corners[9], (quads + 3) * 8192);
}

TEST_F(Font2DBitmapTest, SetGlyphOnlyChangesKnownCharacters) {
    // '(' is not in the font, so its height of 20 must not raise glyphHeight either.
    font->setGlyph('(', 1, 2, 3, 20);
    EXPECT_FALSE(font->getGlyph('(', nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(font->glyphHeight, 8);
    font->setGlyph('B', 1, 2, 3, 10);
    short x, y, w, h;
    ASSERT_TRUE(font->getGlyph('B', &x, &y, &w, &h));
    EXPECT_EQ((std::vector<short>{x, y, w, h}), (std::vector<short>{1, 2, 3, 10}));
    font->setGlyph('C', 5, 5, 5, 4);
    // glyphHeight is the largest height set so far: the B raised it from 8 to 10 and the C's 4
    // does not lower it.
    EXPECT_EQ(font->glyphHeight, 10);
}

TEST_F(Font2DBitmapTest, AGridWrapsAtTheSheetWidthAndARepeatEndsOnItsLastCell) {
    core::Ref<Font2DBitmap> grid = new Font2DBitmap();
    // 16 pixels hold two cells per row, so a, b, c, a go to (0, 0), (8, 0), (0, 8) and (8, 8).
    core::Ref<render::Image2D> narrow = new render::Image2D(render::Image2D::RGBA, 16, 32);
    core::Vector<char> list;
    for (char c : std::string("abca"))
        list.push_back(c);
    grid->buildGlyphGrid(list, narrow);
    short x, y;
    ASSERT_TRUE(grid->getGlyph('c', &x, &y, nullptr, nullptr));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 8);
    ASSERT_TRUE(grid->getGlyph('a', &x, &y, nullptr, nullptr));
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 8);
    // Three distinct characters with four values each. The second 'a' overwrites its entry instead
    // of adding one.
    EXPECT_EQ(grid->glyphs.size, 12);
    // Width over height, 16 / 32, while texelSize comes from the width alone.
    EXPECT_EQ(grid->sheetAspect, 0.5f);
    EXPECT_EQ(grid->texelSize, 1.0f / 16);
}

TEST_F(Font2DBitmapTest, ADuplicateHasTheGlyphsAndItsOwnTexture) {
    font->letterSpacing = 3;
    font->scaleX = 2.0f;
    core::Ref<Font2DBitmap> copy = static_cast<Font2DBitmap*>(font->duplicate());
    // Letter spacing starts again at 0 in the copy, but the scale is carried over.
    EXPECT_EQ(copy->letterSpacing, 0);
    EXPECT_EQ(copy->scaleX, 2.0f);
    EXPECT_EQ(copy->characters.elementCount, font->characters.elementCount);
    short x, y;
    ASSERT_TRUE(copy->getGlyph('n', &x, &y, nullptr, nullptr));
    EXPECT_EQ(x, 64);
    EXPECT_EQ(y, 56);
    ASSERT_TRUE(copy->getTexture());
    EXPECT_NE(copy->getTexture(), font->getTexture());
    EXPECT_EQ(copy->getTexture()->width, 80);
    EXPECT_EQ(copy->textBuffer, nullptr);
}

} // namespace
