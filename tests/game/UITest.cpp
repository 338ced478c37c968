// The in-game HUD: target times and medals, the layout of its pictures and buttons,
// the loading frame, the running display and the finish panel, and the hints.

#include "UI.h"

#include "GameSettings.h"
#include "TextFixture.h"
#include "Tutorial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using movra_test::RecordingSprite;

// Fixture for a HUD built on the text fixture's recording graphics and font. The tests write to
// the global screen size and control scheme, so each test object keeps the old values and puts
// them back at the end.
class UITest : public movra_test::TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        useFont({});
        // Any picture of the atlas' size: the layout needs only its crops.
        writePng("Misc/buttons.png", 256, 128, 4, std::vector<unsigned char>(256 * 128 * 4, 255));
    }
    void TearDown() override {
        // The HUD is let go before the base fixture tears down what it was built on.
        ui = nullptr;
        GameSettings::screenWidth = savedWidth;
        GameSettings::screenHeight = savedHeight;
        GameSettings::controlScheme = savedScheme;
        TextFixture::TearDown();
    }

    // Builds the HUD at the screen size now in force, so a test sets the size first. The member
    // holds the HUD, and a second call replaces it: a reference from an earlier call must not be
    // used after that.
    UI& make() {
        ui = new UI();
        return *ui;
    }
    // H / C: the font's cells are 32 high.
    static float perCell() { return GameSettings::screenHeight / 32.0f; }

    static std::string textOf(const Text& text) { return text.text.c_str(); }

    core::Ref<UI> ui;
    // These initializers run when the test object is constructed, before SetUp, so they catch the
    // values from before the test.
    short savedWidth = GameSettings::screenWidth;
    short savedHeight = GameSettings::screenHeight;
    int savedScheme = GameSettings::controlScheme;
};

TEST_F(UITest, TargetTimesReadAsMinutesSecondsAndHundredths) {
    UI& hud = make();
    // Milliseconds are cut to hundredths, not rounded: 75430 is 1 minute, 15 seconds and 430 ms,
    // shown as 43, and 999 stays 0:00:99. Seconds and hundredths have two digits, minutes as many
    // as they need.
    const struct {
        int milliseconds;
        const char* text;
    } cases[] = {{75430, "1:15:43"}, {999, "0:00:99"}, {60000, "1:00:00"},
                 {59999, "0:59:99"}, {0, "0:00:00"},   {600000, "10:00:00"}};
    for (const auto& c : cases) {
        hud.SetTargetTime(c.milliseconds, 1);
        EXPECT_EQ(textOf(*hud.targetText), c.text) << c.milliseconds;
    }
}

TEST_F(UITest, EachMedalShowsItsIconAndColour) {
    UI& hud = make();
    // Bronze's icon at first, opaque white; the target text in its own yellow.
    EXPECT_EQ(hud.medalIcon->sprite->cropX, 0);
    EXPECT_EQ(hud.medalIcon->sprite->cropY, 64);
    EXPECT_EQ(hud.medalIcon->sprite->color, 0xffffffffu);
    EXPECT_EQ(hud.targetText->color, 0xffdd00ffu);
    // The icons lie side by side, 64 pixels apart, in the row at 64: cropX is (3 - medal) * 64.
    // Medal 3 comes last because the loop after this one expects its icon and colour to be still
    // there.
    const struct {
        int medal, cropX;
        unsigned int color;
    } cases[] = {{1, 128, 0xffd800ffu}, {2, 64, 0x758ab5ffu}, {3, 0, 0xd97f3bffu}};
    for (const auto& c : cases) {
        hud.SetTargetTime(1000, c.medal);
        EXPECT_EQ(hud.medalIcon->sprite->cropX, c.cropX) << "medal " << c.medal;
        EXPECT_EQ(hud.medalIcon->sprite->cropY, 64) << "medal " << c.medal;
        EXPECT_EQ(hud.medalIcon->sprite->cropWidth, 64) << "medal " << c.medal;
        EXPECT_EQ(hud.targetText->color, c.color) << "medal " << c.medal;
    }
    // Another medal sets the time only.
    for (int other : {0, 4, -1}) {
        hud.SetTargetTime(2500, other);
        EXPECT_EQ(textOf(*hud.targetText), "0:02:50");
        EXPECT_EQ(hud.medalIcon->sprite->cropX, 0);
        // The colour tells a kept medal from a reset one: cropX is 0 at the start too, but the
        // starting colour is 0xffdd00ff.
        EXPECT_EQ(hud.targetText->color, 0xd97f3bffu);
    }
}

TEST_F(UITest, TheLayoutAt1280By720) {
    GameSettings::screenWidth = 1280;
    GameSettings::screenHeight = 720;
    UI& hud = make();
    EXPECT_EQ(hud.buttonsTexture->wrappingS, render::Texture2D::WRAP_CLAMP);
    EXPECT_EQ(hud.buttonsTexture->wrappingT, render::Texture2D::WRAP_CLAMP);

    const Sprite& pause = *hud.pauseButton->image;
    EXPECT_FLOAT_EQ(pause.baseScale, 1.65f);
    EXPECT_FLOAT_EQ(pause.scale, 1.65f);
    EXPECT_FLOAT_EQ(pause.x, 66.0f);
    EXPECT_FLOAT_EQ(pause.y, 66.0f);
    EXPECT_EQ(pause.sprite->cropX, 64);
    // Colours are RGBA, so this is white at an alpha of 136 out of 255.
    EXPECT_EQ(pause.sprite->color, 0xffffff88u);
    EXPECT_EQ(hud.pauseButton->name.length(), 0);

    const Sprite& knob = *hud.steeringKnob;
    EXPECT_FLOAT_EQ(knob.scale, 3.3f);
    EXPECT_FLOAT_EQ(knob.x, 316.8f);
    // 720 - 32 * 3.3 = 614.4, half of a 64-pixel picture above the bottom edge.
    EXPECT_FLOAT_EQ(knob.y, 614.4f);
    EXPECT_EQ(knob.sprite->cropX, 0);
    EXPECT_EQ(knob.sprite->cropY, 0);
    EXPECT_EQ(knob.sprite->color, 0xffffff88u);

    // An assertion, not an expectation: the loop below indexes both buttons and must not run with
    // fewer.
    ASSERT_EQ(hud.buttons.size, 2);
    const struct {
        const char* name;
        int cropX;
        float x;
    } panel[] = {{"RETRY", 192, 496.0f}, {"PLAY", 128, 784.0f}};
    for (int i = 0; i < 2; ++i) {
        const Button& button = *hud.buttons[i];
        EXPECT_EQ(button.name.compare(panel[i].name), 0) << i;
        EXPECT_EQ(button.image->sprite->cropX, panel[i].cropX) << panel[i].name;
        EXPECT_EQ(button.image->sprite->color, 0xffffffffu) << panel[i].name;
        EXPECT_FLOAT_EQ(button.image->baseScale, 2.25f) << panel[i].name;
        EXPECT_FLOAT_EQ(button.image->x, panel[i].x) << panel[i].name;
        EXPECT_FLOAT_EQ(button.image->y, 600.0f) << panel[i].name;
    }

    // The congratulations sit one text height above the middle, outlined.
    EXPECT_FLOAT_EQ(hud.congratsText->scale, 0.16f * perCell());
    EXPECT_FLOAT_EQ(hud.congratsText->x, 640.0f);
    // One text height is 32 * 0.16 * 720 / 32 = 115.2, which puts y at 244.8.
    EXPECT_FLOAT_EQ(hud.congratsText->y, 360.0f - 0.16f * 720.0f);
    EXPECT_FALSE(hud.congratsText->noOutline);
    EXPECT_TRUE(hud.timeText->noOutline);
    EXPECT_TRUE(hud.targetText->noOutline);
    EXPECT_FLOAT_EQ(hud.targetText->scale, 0.08f * perCell());
}

TEST_F(UITest, TheKnobScalesByWholeCellsOfTheScreenHeight) {
    // The scale is 0.3 for each whole 64 pixels of height: 720 / 64 = 11.25 gives 11 and 3.3, 800
    // gives 12 and 3.6, 1080 gives 16 and 4.8. A height of 768 is an exception: its 12 cells would
    // give 3.6, but 2.4 is expected.
    const struct {
        short height;
        float scale;
    } cases[] = {{720, 3.3f}, {768, 2.4f}, {800, 3.6f}, {1080, 4.8f}};
    for (const auto& c : cases) {
        GameSettings::screenHeight = c.height;
        UI& hud = make();
        EXPECT_FLOAT_EQ(hud.steeringKnob->scale, c.scale) << c.height;
        EXPECT_FLOAT_EQ(hud.steeringKnob->y, c.height - 32.0f * c.scale) << c.height;
    }
}

TEST_F(UITest, ShowLoadingPresentsAFrameAndLaysOutTheRunningDisplay) {
    UI& hud = make();
    const int swaps = graphics->count("swapBuffers");
    // Earlier draws are dropped so that the count below covers ShowLoading alone.
    recorder->draws.clear();
    hud.ShowLoading();
    EXPECT_EQ(graphics->count("swapBuffers"), swaps + 1);
    EXPECT_EQ(recorder->draws.size(), 7u) << "the seven glyphs of Loading";

    const Text& time = *hud.timeText;
    EXPECT_EQ(textOf(time), "0:00:00");
    EXPECT_FLOAT_EQ(time.scale, 0.1f * perCell());
    EXPECT_FLOAT_EQ(time.x, 1280.0f - 1.05f * time.width);
    EXPECT_FLOAT_EQ(time.y, 0.5f * time.height);
    // The target below it, as wide as the time at its own scale.
    const float w = font->measuredWidth * hud.targetText->scale, h = 32.0f * hud.targetText->scale;
    // w rests on the font's last measurement, so nothing else may be measured between ShowLoading
    // and reading it. For a text centred on x, this leaves a quarter of its height to the screen's
    // right edge.
    EXPECT_FLOAT_EQ(hud.targetText->x, 1280.0f - 0.5f * w - 0.25f * h);
    EXPECT_FLOAT_EQ(hud.targetText->y, 1.2f * h + 0.5f * time.height);
    EXPECT_FLOAT_EQ(hud.medalIcon->x, hud.targetText->x - (32.0f + w / 2.4f));
    EXPECT_FLOAT_EQ(hud.medalIcon->y, hud.targetText->y);
}

TEST_F(UITest, TheRunningDisplayShowsTheClockTheKnobOnlyInSchemeZero) {
    UI& hud = make();
    hud.ShowLoading();
    // Recording sprites take the place of the real ones, so the counts below tell which pictures
    // Render drew. They go in after ShowLoading, and the local references keep them readable here.
    core::Ref<RecordingSprite> knob = new RecordingSprite(hud.buttonsTexture);
    core::Ref<RecordingSprite> pause = new RecordingSprite(hud.buttonsTexture);
    core::Ref<RecordingSprite> medal = new RecordingSprite(hud.buttonsTexture);
    hud.steeringKnob->sprite = knob.get();
    hud.pauseButton->image->sprite = pause.get();
    hud.medalIcon->sprite = medal.get();
    hud.minutes = 1;
    hud.seconds = 5;
    hud.hundredths = 7;

    GameSettings::controlScheme = 0;
    hud.Render(false);
    // Seconds and hundredths below ten are padded with a zero, the minutes are not.
    EXPECT_EQ(textOf(*hud.timeText), "1:05:07");
    EXPECT_EQ(hud.timeText->color, 0xff8800ffu);
    EXPECT_EQ(knob->draws.size(), 1u);
    EXPECT_EQ(pause->draws.size(), 1u);
    EXPECT_EQ(medal->draws.size(), 1u);
    EXPECT_FLOAT_EQ(hud.medalIcon->scale, 0.88f);

    GameSettings::controlScheme = 1;
    hud.Render(false);
    // The counts add up over both frames: the knob stays at 1 because scheme 1 skips it, while the
    // pause button goes on to 2.
    EXPECT_EQ(knob->draws.size(), 1u);
    EXPECT_EQ(pause->draws.size(), 2u);
}

TEST_F(UITest, TheTimeStaysWhiteAfterTheFirstFinish) {
    UI& hud = make();
    hud.ShowLoading();
    hud.minutes = 0;
    hud.seconds = 42;
    hud.hundredths = 10;
    // A running frame first, so that the finish has an orange time to turn white.
    hud.Render(false);
    EXPECT_EQ(hud.timeText->color, 0xff8800ffu);

    hud.Render(true);
    const Text& time = *hud.timeText;
    EXPECT_EQ(time.color, 0xffffffffu);
    EXPECT_EQ(textOf(time), "0:42:10") << "the last time set";
    EXPECT_FLOAT_EQ(time.scale, 0.15f * perCell());
    EXPECT_FLOAT_EQ(time.x, 640.0f);
    EXPECT_FLOAT_EQ(time.y, 360.0f + 0.5f * time.height);
    // Measured as itself, not as the text drawn before it.
    font->SetString(time.text);
    EXPECT_FLOAT_EQ(time.width, font->measuredWidth * time.scale);
    // The medal beside it, at the panel's scale.
    EXPECT_FLOAT_EQ(hud.medalIcon->scale, 720.0f / 64.0f * 0.15f);
    // The icon's scale is 11.25 * 0.15 = 1.6875, which makes 64 pixels 108 high, the same as the
    // text: 0.15 * 720. Dividing the width by 1.8 gives about 0.556 of it, a little over half, so
    // a small gap stays between icon and time.
    EXPECT_FLOAT_EQ(hud.medalIcon->x, 640.0f - time.width / 1.8f - hud.medalIcon->drawnWidth * 0.5f);
    EXPECT_FLOAT_EQ(hud.medalIcon->y, time.y);

    // A second run on the same HUD: neither ShowLoading nor a running frame brings the orange
    // back.
    hud.ShowLoading();
    hud.Render(false);
    EXPECT_EQ(hud.timeText->color, 0xffffffffu);
}

TEST_F(UITest, AHintLineGrowsFor24Frames) {
    UI& hud = make();
    core::Ref<Tutorial> hint = new Tutorial();
    for (const char* words : {"Tap to jump", "Hold to run"}) {
        core::Ref<Text> line = new Text(core::String(words), true);
        line->SetText(words);
        // The hint starts at a sixth of the size at which it stops growing.
        line->SetScale(0.01f * perCell());
        hint->lines.push_back(line);
    }
    int grew = 0;
    // 40 frames run well past the 24 of growth, so the last 16 show that the scale then holds
    // still.
    for (int frame = 0; frame < 40; ++frame) {
        const float before = hint->lines[0]->scale;
        hud.DrawTutorialText(*hint);
        if (hint->lines[0]->scale > before)
            ++grew;
    }
    EXPECT_EQ(grew, 24);
    for (int i = 0; i < 2; ++i) {
        const Text& line = *hint->lines[i];
        EXPECT_GE(line.scale, 0.06f * perCell());
        // The last step may overshoot 0.06 but not reach 0.065. Growth of 8 % a frame would fit:
        // 1.08 to the power 23 is 5.87, short of the sixfold, and to the power 24 it is 6.34.
        EXPECT_LT(line.scale, 0.065f * perCell());
        EXPECT_EQ(line.color, 0xffffffffu);
        EXPECT_FLOAT_EQ(line.x, 640.0f);
        // The lines are one text height apart, starting at 0.8 of a height, and follow the current
        // scale: at 1.4 a height is 44.8, so y is 35.84 and 80.64.
        EXPECT_FLOAT_EQ(line.y, line.scale * 32.0f * (i + 0.8f));
    }
}

} // namespace
