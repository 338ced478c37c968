/*
 * Checks how Text derives its outline string, measures itself, answers hit tests, glides to a new
 * position and draws. Text works through the game font, so each test installs a handmade one
 * before creating a text. Measurements follow from the character widths given there, and draws are
 * read back from the font's recording sprite. Positions are given in pixels, hit tests in
 * fractions of the screen.
 */
#include "Text.h"

#include "GameSettings.h"
#include "TextFixture.h"
#include "slm/transform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class TextTest : public movra_test::TextFixture {};

TEST_F(TextTest, TheOutlineShiftsEveryCodeBut0SpaceLineFeedAndReturn) {
    useFont({});
    core::Ref<Text> text = new Text(core::String("PLAY"), false);
    EXPECT_EQ(codesOf(text->outline),
              (std::vector<unsigned short>{'P' + 128, 'L' + 128, 'A' + 128, 'Y' + 128}));
    // The text holds a zero in the middle, so this also shows that the outline does not end there.
    text->SetText(units({'A', ' ', 'B', '\n', 0, '\r', '~'}));
    EXPECT_EQ(codesOf(text->outline),
              (std::vector<unsigned short>{'A' + 128, ' ', 'B' + 128, '\n', 0, '\r', '~' + 128}));
    // Codes from 127 up have no outline glyph; their outline codes stay at 255 or above.
    text->SetText(units({127, 200, 0xFFF0}));
    // 127 and 200 simply gain 128. 0xFFF0 plus 128 does not fit 16 bits and is held at 0xFFFF;
    // wrapped round it would become 0x70, an ordinary letter.
    EXPECT_EQ(codesOf(text->outline), (std::vector<unsigned short>{255, 328, 0xFFFF}));
    text->BuildOutline("go");
    EXPECT_EQ(codesOf(text->outline), (std::vector<unsigned short>{'g' + 128, 'o' + 128}));
    // The cast picks the overload for C strings; a null pointer there counts as empty text.
    text->SetText(static_cast<const char*>(nullptr));
    EXPECT_EQ(text->text.length(), 0);
    EXPECT_EQ(text->outline.length(), 0);
}

TEST_F(TextTest, SetTextMeasuresWithTheCurrentScale) {
    useFont({{'A', 10}, {'B', 8}});
    core::Ref<Text> text = new Text(core::String("AB"), false);
    EXPECT_FLOAT_EQ(text->width, 0.0f);
    EXPECT_FLOAT_EQ(text->height, 0.0f);
    text->SetScale(2.0f);
    // A character advances by its width plus the letter spacing of -2.5 plus 1, so A takes 8.5 and
    // B 6.5. Their sum of 15 doubles to 30, and the 32-high cell to 64.
    EXPECT_FLOAT_EQ(text->width, 30.0f);
    EXPECT_FLOAT_EQ(text->height, 64.0f);
    text->SetText("A");
    EXPECT_FLOAT_EQ(text->width, 2.0f * (10 - 2.5f + 1));
    // The font keeps the unscaled width; the scale is applied by the text.
    EXPECT_FLOAT_EQ(font->measuredWidth, 10 - 2.5f + 1);
}

TEST_F(TextTest, ContainsIsStrictAndUnplacedTextContainsNothing) {
    useFont({{'A', 10}});
    core::Ref<Text> unplaced = new Text(core::String("AAAA"), false);
    EXPECT_FALSE(unplaced->Contains(0.0f, 0.0f));
    EXPECT_FALSE(unplaced->Contains(0.5f, 0.5f));

    core::Ref<Text> text = new Text(core::String("A"), false);
    text->SetText("A");
    text->SetPosition(640.0f, 360.0f);
    // The measured size is overwritten to give round edges: x from 590 to 690 and y from 340 to
    // 380. Points on an edge count as outside.
    text->width = 100.0f;
    text->height = 40.0f;
    struct Probe {
        float px, py;
        bool inside;
    };
    for (Probe p :
         {Probe{640, 360, true}, Probe{590.5f, 360, true}, Probe{689.5f, 360, true}, Probe{590, 360, false},
          Probe{690, 360, false}, Probe{640, 340, false}, Probe{640, 380, false}, Probe{640, 341, true}}) {
        EXPECT_EQ(text->Contains(p.px / GameSettings::screenWidth, p.py / GameSettings::screenHeight),
                  p.inside)
            << p.px << "," << p.py;
    }
}

TEST_F(TextTest, SetPositionJumpsAndMoveToGlidesAFifthOfTheWayEachRender) {
    useFont({});
    core::Ref<Text> text = new Text(core::String("A"), true);
    text->SetPosition(100.0f, 200.0f);
    text->Render(false);
    ASSERT_EQ(recorder->draws.size(), 1u);
    EXPECT_FLOAT_EQ(text->drawMatrix[12], 100.0f);
    EXPECT_FLOAT_EQ(text->drawMatrix[13], -200.0f);
    EXPECT_FLOAT_EQ(text->drawMatrix[14], -1.0f);

    text->MoveTo(200.0f, 100.0f);
    // MoveTo changes only the target; the drawn position waits for the next Render.
    EXPECT_FLOAT_EQ(text->drawMatrix[12], 100.0f);
    text->Render(false);
    // A fifth of the remaining 100 gives 120, then a fifth of the remaining 80 gives 136. On the y
    // axis -200 moves towards -100 and reaches -180.
    EXPECT_FLOAT_EQ(text->drawMatrix[12], 120.0f);
    EXPECT_FLOAT_EQ(text->drawMatrix[13], -180.0f);
    text->Render(false);
    EXPECT_FLOAT_EQ(text->drawMatrix[12], 136.0f);

    // A text never placed draws at the origin.
    core::Ref<Text> unplaced = new Text(core::String("A"), true);
    recorder->draws.clear();
    unplaced->Render(true);
    ASSERT_EQ(recorder->draws.size(), 1u);
    EXPECT_EQ(unplaced->drawMatrix, slm::mat4(1.0f));
}

TEST_F(TextTest, RenderDrawsTheOutlineBehindTheTextInTheirColours) {
    // The outline glyph gets the same width as its letter, so both passes advance equally and
    // their positions can be compared below.
    useFont({{'O', 12}, {'O' + 128, 12}});
    core::Ref<Text> text = new Text(core::String("O O"), false);
    text->SetText("O O");
    text->SetScale(2.0f);
    text->SetPosition(50.0f, 60.0f);
    text->color = 0x11223344u;
    text->outlineColor = 0x55667788u;
    text->Render(false);
    // Two passes of three glyphs, the outline first. The space is drawn too, and as its code is
    // not shifted it uses the same cell in both passes.
    ASSERT_EQ(recorder->draws.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const auto& d = recorder->draws[static_cast<size_t>(i)];
        bool outline = i < 3;
        bool space = i % 3 == 1;
        int code = space ? ' ' : (outline ? 'O' + 128 : 'O');
        // The sheet has 16 cells of 32 pixels to a row. O is code 79, column 15 of row 4, so its
        // crop starts at (480, 128); its outline code 207 is in row 12, at (480, 384).
        EXPECT_EQ(d.cropX, code % 16 * 32) << i;
        EXPECT_EQ(d.cropY, code / 16 * 32) << i;
        EXPECT_EQ(d.color, outline ? 0x55667788u : 0x11223344u) << i;
        EXPECT_FLOAT_EQ(d.transform[14], outline ? -11.0f : -1.0f) << i;
        EXPECT_FLOAT_EQ(d.transform[0], 2.0f) << i;
    }
    // Both passes put each glyph at the same place.
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(recorder->draws[static_cast<size_t>(i)].transform[12],
                        recorder->draws[static_cast<size_t>(i) + 3].transform[12]);
    // The text pass runs last, so its string and not the outline's is left in the font.
    EXPECT_EQ(font->currentString, text->text);

    core::Ref<Text> plain = new Text(core::String("O"), true);
    recorder->draws.clear();
    plain->Render(false);
    // Built with true, the text skips the outline pass and leaves a single draw, here in the
    // default colour.
    ASSERT_EQ(recorder->draws.size(), 1u);
    EXPECT_EQ(recorder->draws[0].color, 0xff8800ffu);
}

} // namespace
