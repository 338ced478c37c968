/*
 * Feeds sequences of touch lists to buttons and checks the face and label scale, the clicks and
 * the sounds that result. The fixture replaces the two global click sounds with recorders that
 * write to one shared log, and puts the old pointers back afterwards. Each test builds its buttons
 * through makeButton, drives them with Update and Reset, then reads the public state. A click
 * needs three updates in order: one without touch, one on the face, one without touch again.
 */
#include "Button.h"

#include "Globals.h"
#include "TextFixture.h"
#include "audio/IAudioSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Remembers which source played, in order.
class RecordingSource : public audio::IAudioSource {
public:
    // The log is kept by reference, so it has to outlive the source.
    RecordingSource(const char* sourceName, std::vector<std::string>& log) : name(sourceName), played(log) {}
    bool play2d(bool toLoop) override {
        // The suffix makes a looping play differ from the plain name, so a click sound started as
        // a loop fails the comparison of the log.
        played.push_back(name + (toLoop ? " looping" : ""));
        return true;
    }
    void stop() override {}
    void loop(bool) override {}
    void setVolume(float) override {}
    bool isPlaying() const override { return false; }
    bool isLooping() const override { return false; }
    float getVolume() const override { return 1.0f; }
    const char* getName() const override { return name.c_str(); }

    std::string name;
    std::vector<std::string>& played;
};

class ButtonTest : public movra_test::TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        // The sounds are globals shared with other tests, so the old pointers are kept before the
        // recorders take their place.
        savedFirst = buttonPressedSound;
        savedSecond = buttonPressed2Sound;
        buttonPressedSound = &first;
        buttonPressed2Sound = &second;
        // This flag is static and survives from test to test; clearing it makes the first click of
        // each test play the first sound.
        Button::secondClickSoundNext = false;
        useFont({{'O', 20}, {'K', 20}});
    }
    void TearDown() override {
        // The recorders are members of this fixture and die with it, so the globals must stop
        // pointing at them here.
        buttonPressedSound = savedFirst;
        buttonPressed2Sound = savedSecond;
        TextFixture::TearDown();
    }

    // A 64 x 64 face at the screen's centre, base scale 1, with the child text "OK".
    core::Ref<Button> makeButton(const char* name) {
        core::Ref<Sprite> face = new Sprite(texture(256, 256), false, 0.0f, 0.0f, 64.0f, 64.0f);
        face->SetScale(1.0f);
        face->SetPosition(640.0f, 360.0f);
        core::Ref<Button> button = new Button(face);
        button->name = name;
        core::Ref<Text> label = new Text(core::String("OK"), false);
        label->SetText("OK");
        button->texts.push_back(label);
        // Reset comes after the label is added, so that it places the label along with the face.
        button->Reset();
        return button;
    }

    // Touch points: on the face, off it, or none.
    static core::Vector<Mouse> touches(const std::string& where) {
        core::Vector<Mouse> list;
        // An empty string gives an empty list, which stands for no touch; a character other than
        // 'o' gives a point off the face.
        for (char c : where) {
            Mouse m;
            // Touch points are fractions of the screen. With the centre at (640, 360), 0.5 lands
            // in the middle of the face and 0.1 lands at (128, 72), far outside its span of 608 to
            // 672 by 328 to 392.
            m.x = c == 'o' ? 0.5f : 0.1f;
            m.y = c == 'o' ? 0.5f : 0.1f;
            m.pressX = m.x;
            m.pressY = m.y;
            list.push_back(m);
        }
        return list;
    }

    // Declared before the two recorders because members are built in this order and both bind to
    // the log.
    std::vector<std::string> played;
    RecordingSource first{"button_pressed.ogg", played};
    RecordingSource second{"button_pressed2.ogg", played};
    audio::IAudioSource* savedFirst = nullptr;
    audio::IAudioSource* savedSecond = nullptr;
};

TEST_F(ButtonTest, TouchSequences) {
    // Each step: "" no touch, "o" one touch on the face, "x" one off it, "ox" two
    // fingers, "R" Button::Reset. The expected face scale after the step and '!' for
    // a click.
    struct Step {
        const char* touch;
        float scale;
        bool click;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Every case but the last starts without touch, because a new or reset button accepts no press
    // until it has seen an empty list. In the last case "o" comes first, so the scale stays 1 and
    // the release does not click.
    const Case cases[] = {
        {"a tap on the face clicks at the release",
         {{"", 1, false}, {"o", 1.2f, false}, {"", 1, true}, {"", 1, false}}},
        {"a press off the face that slides on does nothing",
         {{"", 1, false}, {"x", 1, false}, {"o", 1, false}, {"", 1, false}}},
        {"on, off and a release off the face: no click, base scale",
         {{"", 1, false}, {"o", 1.2f, false}, {"x", 1, false}, {"", 1, false}}},
        {"on, off, on and a release clicks",
         {{"", 1, false}, {"o", 1.2f, false}, {"x", 1, false}, {"o", 1.2f, false}, {"", 1, true}}},
        {"a second finger freezes the state",
         {{"", 1, false}, {"o", 1.2f, false}, {"xx", 1.2f, false}, {"ox", 1.2f, false}, {"", 1, true}}},
        {"a second finger off the face keeps it unpressed",
         {{"", 1, false}, {"x", 1, false}, {"ox", 1, false}, {"o", 1, false}, {"", 1, false}}},
        {"a touch down at Reset cannot click",
         {{"", 1, false},
          {"o", 1.2f, false},
          {"R", 1, false},
          {"o", 1, false},
          {"o", 1, false},
          {"", 1, false}}},
        {"a release right after Reset cannot click",
         {{"", 1, false}, {"o", 1.2f, false}, {"R", 1, false}, {"", 1, false}}},
        {"a fresh button waits for a moment without touch", {{"o", 1, false}, {"", 1, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new button for each case keeps a press left over from one sequence out of the next.
        core::Ref<Button> button = makeButton("B");
        Text* label = button->texts[0];
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            bool clicked = false;
            if (std::string(step.touch) == "R")
                button->Reset();
            else
                clicked = button->Update(touches(step.touch));
            EXPECT_EQ(clicked, step.click) << "step " << i;
            EXPECT_FLOAT_EQ(button->image->scale, step.scale) << "step " << i;
            EXPECT_FLOAT_EQ(label->scale, step.scale) << "step " << i;
            if (clicked) {
                EXPECT_FLOAT_EQ(button->touchX, -1.0f);
                EXPECT_FLOAT_EQ(button->touchY, -1.0f);
            }
        }
    }
}

TEST_F(ButtonTest, ClicksPlayTheTwoSoundsInTurnAcrossButtons) {
    core::Ref<Button> play = makeButton("PLAY");
    core::Ref<Button> back = makeButton("BACK");
    // The first update readies the button, the second presses it and the third, the release,
    // returns the click.
    auto tap = [this](Button* b) {
        b->Update(touches(""));
        b->Update(touches("o"));
        return b->Update(touches(""));
    };
    EXPECT_TRUE(tap(play));
    EXPECT_TRUE(tap(play));
    EXPECT_TRUE(tap(back));
    EXPECT_EQ(played,
              (std::vector<std::string>{"button_pressed.ogg", "button_pressed2.ogg", "button_pressed.ogg"}));
}

TEST_F(ButtonTest, ResetPutsTheFaceAndTextsAtTheirBaseSizeAtOnce) {
    core::Ref<Button> button = makeButton("B");
    // Face and label get different base scales, so a reset to a fixed 1 or to the other's scale
    // would show.
    button->image->baseScale = 2.0f;
    Text* label = button->texts[0];
    label->baseScale = 0.5f;
    label->offsetX = 1.0f;
    button->Update(touches(""));
    button->Update(touches("o"));
    button->Reset();
    Sprite* face = button->image;
    EXPECT_FLOAT_EQ(face->scale, 2.0f);
    EXPECT_FLOAT_EQ(face->drawnWidth, 128.0f);
    // The drawn matrix already equals its target: Reset jumps there without easing.
    EXPECT_EQ(face->drawMatrix, face->targetMatrix);
    EXPECT_FLOAT_EQ(face->drawMatrix[0], 2.0f);
    EXPECT_FLOAT_EQ(label->scale, 0.5f);
    EXPECT_EQ(label->drawMatrix, label->targetMatrix);
    // Offsets count in the text's drawn width: "OK" measures 2 x (20 - 2.5 + 1).
    EXPECT_FLOAT_EQ(label->x, 640.0f + 0.5f * 37.0f);
    EXPECT_FLOAT_EQ(label->y, 360.0f);
    // Reset parks the touch point at -100, while a click leaves it at -1.
    EXPECT_FLOAT_EQ(button->touchX, -100.0f);
    EXPECT_FLOAT_EQ(button->touchY, -100.0f);
}

} // namespace
