/*
 * Feeds hand-made keys and touches into the input state and checks what Input makes of them after
 * an Update. Keys turn into held and first-frame answers, and touches into a list without the
 * lifted ones. On top of that list, GetSteering drags the knob and FindFreeTouch looks for a jump
 * touch. Both tell touches apart by the x of their press point, so whichever is called first can
 * claim a touch and keep it from the other.
 */
#include "Input.h"

#include "GameSettings.h"
#include "TextFixture.h"
#include "hal/InputState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class InputTest : public movra_test::TextFixture {
protected:
    void SetUp() override {
        TextFixture::SetUp();
        state = HAL::createInputState();
        savedHeight = GameSettings::screenHeight;
        savedScheme = GameSettings::controlScheme;
    }
    void TearDown() override {
        // The settings are global and outlive the fixture, so they are put back for the tests that
        // follow.
        GameSettings::screenHeight = savedHeight;
        GameSettings::controlScheme = savedScheme;
        input = nullptr;
        knob = nullptr;
        pause = nullptr;
        // Input and its sprites are let go before the state is deleted, and the global pointer is
        // cleared so that nothing finds the deleted state through it.
        delete state;
        globals->inputState = nullptr;
        TextFixture::TearDown();
    }

    // The HUD's knob: 64 x 64 at scale 3.3, at (316.8, 614.4); a pause face at (66, 66).
    void useKnob(float scale = 3.3f) {
        knob = new Sprite(texture(256, 256), true, 0.0f, 0.0f, 64.0f, 64.0f);
        knob->SetScale(scale);
        // The drawn width is 64 * 3.3 = 211.2, so the knob rests one and a half widths from the
        // left edge and half a width above the bottom of a 720 pixel screen.
        knob->SetPosition(64.0f * scale * 1.5f, 720.0f - 64.0f * scale * 0.5f);
        core::Ref<Sprite> face = new Sprite(texture(256, 256), true, 64.0f, 0.0f, 64.0f, 64.0f);
        face->SetScale(1.65f);
        face->SetPosition(66.0f, 66.0f);
        pause = new Button(face);
        input = new Input();
        input->Init(knob, pause);
    }

    // One touch record per point, pressed; its press point is where it is now unless given.
    void touch(std::vector<HAL::Input::TouchScreenData> points) {
        // The list is replaced, not added to, so a touch absent from the points counts as let go.
        // An empty list lifts every finger.
        state->touches.resize(0);
        for (const auto& p : points)
            state->touches.push_back(p);
        input->Update();
    }
    static HAL::Input::TouchScreenData at(float px, float py, float pressX = -1.0f) {
        HAL::Input::TouchScreenData t;
        t.x = px / 1280.0f;
        t.y = py / 720.0f;
        t.pressure = 1.0f;
        // The press x is already a fraction of the width, unlike px and py, which are pixels. A
        // negative value means that the touch began where it is now.
        t.pressX = pressX < 0.0f ? t.x : pressX;
        t.pressY = t.y;
        return t;
    }

    HAL::InputState* state = nullptr;
    core::Ref<Input> input;
    core::Ref<Sprite> knob;
    core::Ref<Button> pause;
    short savedHeight = 0;
    int savedScheme = 0;
};

TEST_F(InputTest, AKeyHasAnEdgeOnlyInItsFirstFrameAndSlotZeroIsNeverDown) {
    input = new Input();
    input->Init();
    struct Frame {
        bool wDown;
        bool down, edge;
    };
    // The edge appears in the second and the last frame, where W goes from up to down, and not in
    // the two frames that merely keep it down.
    const Frame frames[] = {{false, false, false}, {true, true, true},    {true, true, false},
                            {true, true, false},   {false, false, false}, {true, true, true}};
    // Slot 0 is held down in the state throughout, yet Input must report it as up: in the key list
    // 0 stands for a key that is not down.
    state->setKey(0, true);
    for (const Frame& f : frames) {
        state->setKey('W', f.wDown);
        input->Update();
        EXPECT_EQ(input->IsKeyDown('W'), f.down);
        EXPECT_EQ(input->IsKeyPressed('W'), f.edge);
        EXPECT_EQ(input->keys['W'], f.down ? 'W' : 0);
        EXPECT_FALSE(input->IsKeyDown(0));
        EXPECT_FALSE(input->IsKeyPressed(0));
        EXPECT_EQ(input->keys[0], 0);
        EXPECT_FALSE(input->IsKeyDown('N'));
    }
    // Codes just outside the range 0 to 127 are answered with false.
    EXPECT_FALSE(input->IsKeyDown(-1));
    EXPECT_FALSE(input->IsKeyDown(128));
}

TEST_F(InputTest, TouchesWithoutPressureAreDropped) {
    input = new Input();
    input->Init();
    HAL::Input::TouchScreenData held;
    held.dx = 0.01f;
    held.dy = 0.02f;
    held.x = 0.3f;
    held.y = 0.4f;
    held.pressure = 1.0f;
    held.pressX = 0.25f;
    held.pressY = 0.35f;
    HAL::Input::TouchScreenData lifted = held;
    lifted.pressure = 0.0f;
    // The lifted touch comes first, so the held one must move up from index 1 to index 0 in the
    // list of Input.
    state->touches.push_back(lifted);
    state->touches.push_back(held);
    input->Update();
    ASSERT_EQ(input->touches.size, 1);
    const Mouse& m = input->touches[0];
    EXPECT_FLOAT_EQ(m.x, 0.3f);
    EXPECT_FLOAT_EQ(m.y, 0.4f);
    EXPECT_FLOAT_EQ(m.pressX, 0.25f);
    EXPECT_FLOAT_EQ(m.pressY, 0.35f);
    EXPECT_FLOAT_EQ(m.dx, 0.01f);
    EXPECT_FLOAT_EQ(m.dy, 0.02f);
    state->touches[1].pressure = 0.0f;
    input->Update();
    EXPECT_EQ(input->touches.size, 0);
}

TEST_F(InputTest, TheKnobIsClampedBetweenOneAndTwoWidthsAndSteersByItsDistanceFromHome) {
    struct Case {
        short height;
        float factor;
    };
    for (Case c : {Case{720, 1.0f}, Case{768, 1.5f}}) {
        SCOPED_TRACE(c.height);
        GameSettings::screenHeight = c.height;
        useKnob();
        // The knob can travel from k = 211.2 to 2k = 422.4, with its home of 316.8 in the middle.
        const float k = knob->drawnWidth;
        const float home = knob->x;
        ASSERT_FLOAT_EQ(k, 211.2f);
        ASSERT_FLOAT_EQ(home, 316.8f);
        const float press = home / 1280.0f;
        struct Drag {
            float px;    // the finger, screen pixels
            float knobX; // where the knob is then
        };
        // The first touch grabs the knob where it is; the finger 10 pixels right of
        // the knob's centre keeps that offset while dragging.
        touch({at(home + 10.0f, 614.4f, press)});
        // Grabbing alone does not steer, since the knob has not left its home yet.
        EXPECT_FLOAT_EQ(input->GetSteering(), 0.0f);
        EXPECT_TRUE(input->knobHeld);
        EXPECT_EQ(knob->sprite->color, 0xFFFFFFFFu);
        for (Drag d : {Drag{400.0f, 390.0f}, Drag{1200.0f, 2 * k}, Drag{0.0f, k}, Drag{300.0f, k + 78.8f}}) {
            // The finger is now far above the knob, but the press x is unchanged, and that is
            // enough to keep the hold.
            touch({at(d.px, 100.0f, press)});
            float value = input->GetSteering();
            EXPECT_NEAR(knob->x, d.knobX, 1e-3f) << d.px;
            EXPECT_FLOAT_EQ(knob->y, 614.4f);
            // Right of home is negative. With the finger at 400 the knob is at 390: (316.8 - 390)
            // / 1280 * 10.5 = -0.6005, and at height 768 half as much again.
            EXPECT_NEAR(value, (home - d.knobX) / 1280.0f * 10.5f * c.factor, 1e-6f) << d.px;
        }
        touch({at(1200.0f, 100.0f, press)});
        EXPECT_NEAR(input->GetSteering(), (home - 2 * k) / 1280.0f * 10.5f * c.factor, 1e-6f);
        // Let go: the knob drifts a fifth of the way home at each call and steers 0.
        touch({});
        // The way home shrinks by a fifth at each call: 422.4, 401.28, 384.384, 370.867.
        float x = 2 * k;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(input->GetSteering(), 0.0f);
            x += (home - x) * 0.2f;
            EXPECT_NEAR(knob->x, x, 1e-3f);
        }
        EXPECT_FALSE(input->knobHeld);
        EXPECT_FLOAT_EQ(input->heldTouchId, -1.0f);
        EXPECT_EQ(knob->sprite->color, 0xFFFFFF88u);
    }
}

TEST_F(InputTest, AFreeTouchIsNeitherTheKnobsNorOnThePauseButton) {
    useKnob();
    // A touch is known by its press x, so this value marks the one that holds the knob; -1 stands
    // for no touch.
    const float onKnob = 316.8f / 1280.0f;
    struct Case {
        int scheme;
        std::vector<HAL::Input::TouchScreenData> points;
        bool free;
        float jumpId;
    };
    const Case cases[] = {
        {0, {}, false, -1.0f},
        {0, {at(900, 300)}, true, 900 / 1280.0f},
        {0, {at(66, 66)}, false, -1.0f},
        {0, {at(316.8f, 614.4f, onKnob)}, false, -1.0f},
        {0, {at(316.8f, 614.4f, onKnob), at(66, 66), at(800, 200)}, true, 800 / 1280.0f},
        {1, {at(316.8f, 614.4f, onKnob)}, true, onKnob},
    };
    for (const Case& c : cases) {
        GameSettings::controlScheme = c.scheme;
        // A fresh Input carries no held or jump touch over from the case before.
        input = new Input();
        input->Init(knob, pause);
        touch(c.points);
        // The knob has to claim its touch before the free one is sought. Scheme 1 skips this, and
        // there the same touch counts as free.
        if (c.scheme == 0)
            input->GetSteering();
        EXPECT_EQ(input->FindFreeTouch(), c.free);
        EXPECT_FLOAT_EQ(input->jumpTouchId, c.jumpId);
        knob->SetPosition(316.8f, 614.4f);
    }
}

TEST_F(InputTest, TheJumpTouchCannotGrabTheKnob) {
    useKnob();
    touch({at(316.8f, 614.4f)});
    // The reverse order: the touch on the knob is claimed for the jump first, so the steering must
    // leave it alone.
    ASSERT_TRUE(input->FindFreeTouch());
    EXPECT_FLOAT_EQ(input->GetSteering(), 0.0f);
    EXPECT_FALSE(input->knobHeld);
}

} // namespace
