/*
 * Checks the input layer from both ends: tests write keys, axes and touches into the shared
 * InputState and read them back through Input handles. SetUp creates that state, which also
 * becomes globals->inputState, and TearDown deletes it and clears the pointer. Handles carry a
 * device id while the values stay in the state, so a fresh handle sees what was written earlier.
 * Gamepads are the exception: their tests plug in a virtual SDL pad and read from it.
 */
#include "hal/Input.h"
#include "core/Ref.h"
#include "hal/HALException.h"
#include "hal/InputState.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"
#include "support/VirtualGamepad.h"

#include "core/EngineGlobals.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using HAL::Input;

class InputTest : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The call both returns the state and stores it in the engine globals, so this pointer and
        // globals->inputState are the same object.
        state = HAL::createInputState();
        // The first handle of the process clears the state; have it made before a test writes.
        core::Ref<Input> first(Input::createInputHandle(Input::KEYBOARD));
    }
    void TearDown() override {
        delete state;
        // Cleared with the delete above, so that nothing can reach the freed state through the
        // globals.
        globals->inputState = nullptr;
        EngineFixture::TearDown();
    }
    float read(int device, int id) {
        // A new handle per read is enough, since the values live in the shared state.
        core::Ref<Input> handle(Input::createInputHandle(device));
        return handle->readInput(id);
    }
    HAL::InputState* state = nullptr;
};

TEST_F(InputTest, StateIsCreatedClearedIntoTheEngineGlobals) {
    EXPECT_EQ(state, globals->inputState);
    EXPECT_EQ(0, state->touches.size);
    for (unsigned char key : state->keys)
        ASSERT_EQ(0, key);
    for (float axis : state->axes)
        ASSERT_EQ(0.0f, axis);
    core::Ref<Input> handle(Input::createInputHandle(Input::TOUCH));
    EXPECT_EQ(Input::TOUCH, handle->deviceId);
}

TEST_F(InputTest, KeyboardReadsKeyBytesWithLettersUpperCaseAndOwnIdsForArrowsAndEscape) {
    state->keys[0x41] = 1;
    state->keys[Input::KEY_LEFT] = 1;
    state->keys[Input::KEY_ESCAPE] = 1;
    // A lower-case letter reads the byte of its capital: 0x61 gives the value set at 0x41. Arrows
    // and Escape have ids of their own, 0x10B for left and 0x10F for Escape, while their Windows
    // key codes 0x25 and 0x1B stay 0. The highest id here, 0x116, still reads without an
    // exception.
    struct Case {
        int id;
        float value;
    } cases[] = {
        {0x41, 1.0f}, {0x61, 1.0f},  {0x42, 0.0f}, {0x62, 0.0f},  {0x7A, 0.0f}, {0x10B, 1.0f},
        {0x25, 0.0f}, {0x10F, 1.0f}, {0x1B, 0.0f}, {0x116, 0.0f}, {0, 0.0f},
    };
    core::Ref<Input> keyboard(Input::createInputHandle(Input::KEYBOARD));
    for (const Case& c : cases)
        EXPECT_EQ(c.value, keyboard->readInput(c.id)) << std::hex << c.id;
}

TEST_F(InputTest, KeyboardIdsOutsideTheKeyTableThrow) {
    core::Ref<Input> keyboard(Input::createInputHandle(Input::KEYBOARD));
    // 0x117 is 279, one past the last id that can be read.
    for (int id : {0x117, 280, -1, 100000}) {
        try {
            keyboard->readInput(id);
            // ADD_FAILURE lets the loop go on to the remaining ids, where FAIL would leave the
            // test.
            ADD_FAILURE() << "no throw for " << id;
        } catch (const HAL::HALException& e) {
            EXPECT_STREQ("HAL : getAxisState failed because parameter is invalid", e.message);
        }
    }
}

TEST_F(InputTest, StateWritersCheckIdsBeforeWriting) {
    EXPECT_TRUE(state->setKey(0x41, true));
    EXPECT_EQ(0x41, state->lastKeyId);
    EXPECT_EQ(1.0f, state->lastKeyValue);
    EXPECT_FALSE(state->setKey(280, true));
    EXPECT_FALSE(state->setKey(-1, true));
    // The refused ids changed nothing, so the last key on record is still the one accepted before
    // them.
    EXPECT_EQ(0x41, state->lastKeyId);

    // 0x117 is the last axis id a device accepts. 0x118 and 0xFE are refused, and so is device 8
    // even with an id that is valid elsewhere.
    EXPECT_TRUE(state->setAxis(Input::MOUSE, 0x117, 0.25f));
    EXPECT_FALSE(state->setAxis(Input::MOUSE, 0x118, 1.0f));
    EXPECT_FALSE(state->setAxis(Input::MOUSE, 0xFE, 1.0f));
    EXPECT_FALSE(state->setAxis(8, 0xFF, 1.0f));
    EXPECT_EQ(0x117, state->lastId[Input::MOUSE]);
    EXPECT_EQ(0.25f, state->lastValue[Input::MOUSE]);
    // Neighbouring devices' axes are untouched.
    EXPECT_EQ(0.0f, state->axis(Input::MOUSE + 1, 0xFF));
    // Reading an unknown mouse axis gives 0, where an unknown keyboard id throws.
    EXPECT_EQ(0.0f, read(Input::MOUSE, 0x118));
    EXPECT_EQ(0.0f, read(Input::MOUSE, 0));
}

TEST_F(InputTest, MouseDeltasReadOnceOtherAxesStay) {
    state->setAxis(Input::MOUSE, Input::MOUSE_X, 0.5f);
    state->setAxis(Input::MOUSE, Input::MOUSE_DX, 0.1f);
    state->setAxis(Input::MOUSE, Input::MOUSE_DY, -0.2f);
    core::Ref<Input> mouse(Input::createInputHandle(Input::MOUSE));
    EXPECT_EQ(0.1f, mouse->readInput(Input::MOUSE_DX));
    // Reading a delta sets it back to 0, so one movement is not counted twice.
    EXPECT_EQ(0.0f, mouse->readInput(Input::MOUSE_DX));
    // Clearing the delta counts as a write. MOUSE_DY was written last, so MOUSE_DX can stand here
    // only because the read above recorded it.
    EXPECT_EQ(Input::MOUSE_DX, state->lastId[Input::MOUSE]);
    EXPECT_EQ(-0.2f, mouse->readInput(Input::MOUSE_DY));
    EXPECT_EQ(0.0f, mouse->readInput(Input::MOUSE_DY));
    EXPECT_EQ(0.5f, mouse->readInput(Input::MOUSE_X));
    EXPECT_EQ(0.5f, mouse->readInput(Input::MOUSE_X));
    // The value left is the 0 from clearing MOUSE_DY. Reading MOUSE_X, which returned 0.5, records
    // nothing.
    EXPECT_EQ(0.0f, state->lastValue[Input::MOUSE]);
}

TEST_F(InputTest, ResetClearsHeldKeysAndAxesButKeepsTheTouch) {
    state->setKey(Input::KEY_LEFT, true);
    state->setAxis(Input::MOUSE, Input::MOUSE_LEFT, 1.0f);
    HAL::updateTouchRecord(0.5f, 0.5f, 1.0f);
    HAL::resetInput();
    EXPECT_EQ(0.0f, read(Input::KEYBOARD, Input::KEY_LEFT));
    EXPECT_EQ(0.0f, read(Input::MOUSE, Input::MOUSE_LEFT));
    EXPECT_EQ(0, state->lastKeyId);
    EXPECT_EQ(0, state->lastId[Input::MOUSE]);
    // Reset drops held keys, axes and the last-input records, but the touch stays pressed until a
    // record with pressure 0 arrives.
    ASSERT_EQ(1, state->touches.size);
    EXPECT_EQ(1.0f, state->touches[0].pressure);
}

TEST_F(InputTest, TouchPressDragRelease) {
    HAL::updateTouchRecord(0.5f, 0.5f, 1.0f);
    ASSERT_EQ(1, state->touches.size);
    // Held by reference, so the checks below see each later update. This relies on updates
    // changing the one record in place.
    const Input::TouchScreenData& touch = state->touches[0];
    EXPECT_EQ(0.0f, touch.dx);
    EXPECT_EQ(0.0f, touch.dy);
    EXPECT_EQ(0.5f, touch.x);
    EXPECT_EQ(0.5f, touch.y);
    EXPECT_EQ(1.0f, touch.pressure);
    EXPECT_EQ(0.5f, touch.pressX);
    EXPECT_EQ(0.5f, touch.pressY);

    HAL::updateTouchRecord(0.6f, 0.5f, 1.0f);
    // The delta is the new position minus the previous one, 0.6 - 0.5. The subtraction rounds,
    // hence the tolerant comparison.
    EXPECT_FLOAT_EQ(0.1f, touch.dx);
    EXPECT_EQ(0.0f, touch.dy);
    EXPECT_EQ(0.6f, touch.x);
    EXPECT_EQ(1.0f, touch.pressure);
    // Dragging moves x and y but leaves the press point where the touch began.
    EXPECT_EQ(0.5f, touch.pressX);
    EXPECT_EQ(0.5f, touch.pressY);

    // Pressure 0 releases the touch. The record stays in the list, its deltas are 0 although y
    // went from 0.5 to 0.4, and the press point moves to where the release happened.
    HAL::updateTouchRecord(0.6f, 0.4f, 0.0f);
    ASSERT_EQ(1, state->touches.size);
    EXPECT_EQ(0.0f, touch.dx);
    EXPECT_EQ(0.0f, touch.dy);
    EXPECT_EQ(0.0f, touch.pressure);
    EXPECT_EQ(0.6f, touch.pressX);
    EXPECT_EQ(0.4f, touch.pressY);

    // The touch device's own axes are never written.
    EXPECT_EQ(0.0f, read(Input::TOUCH, 0xFF));
}

TEST_F(InputTest, UnknownDevicesLogAnErrorAndReadZero) {
    for (int device : {2, 8, -1}) {
        // A new capture for each device, so each one must log exactly this one line.
        movra_test::LogCapture log;
        EXPECT_EQ(0.0f, read(device, 0xFF));
        EXPECT_EQ(" ERROR  |HAL:readInput : unknown input_dev_id\n", log.text()) << device;
    }
}

class GamepadTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        pad.reset(new movra_test::VirtualGamepad());
        ASSERT_TRUE(pad->attached()) << SDL_GetError();
        // The tests read this pad as GAMEPAD1, which is the first joystick, so it must get index
        // 0.
        ASSERT_EQ(0, pad->index());
    }
    void TearDown() override {
        // The pad goes before the engine state, in the reverse order of SetUp.
        pad.reset();
        InputTest::TearDown();
    }
    std::unique_ptr<movra_test::VirtualGamepad> pad;
};

TEST_F(GamepadTest, AxesAtTheRawExtremesAndButtons) {
    // SDL's -32768..32767 are the raw positions 0..65535.
    struct Case {
        Sint16 sdl;
        float value;
    } cases[] = {{-32768, -1.0f}, {-1, -1.0f / 65535.0f}, {0, 1.0f / 65535.0f}, {32767, 1.0f}};
    // The value is raw * 2 / 65535 - 1. SDL's 0 is raw 32768, giving 65536 / 65535 - 1 = 1 /
    // 65535, and -1 is raw 32767, giving the same with a minus sign. No raw position lies exactly
    // on 0.
    core::Ref<Input> input(Input::createInputHandle(Input::GAMEPAD1));
    for (const Case& c : cases) {
        for (int axis = 0; axis < 3; ++axis)
            pad->setAxis(axis, c.sdl);
        for (int axis : {int(Input::PAD_X), int(Input::PAD_Y), int(Input::PAD_Z)})
            EXPECT_NEAR(c.value, input->readInput(axis), 1e-7) << c.sdl << " axis " << axis;
    }
    pad->setButton(0, true);
    pad->setButton(7, true);
    EXPECT_EQ(1.0f, input->readInput(Input::PAD_BUTTON1));
    // Button n of the pad reads at PAD_BUTTON1 + n, and the unpressed neighbour shows that a press
    // does not spill over.
    EXPECT_EQ(0.0f, input->readInput(Input::PAD_BUTTON1 + 1));
    EXPECT_EQ(1.0f, input->readInput(Input::PAD_BUTTON8));

    movra_test::LogCapture log;
    // An attached pad answers an id it doesn't support with 0 and a warning, which prints 0x104 in
    // decimal as 260.
    EXPECT_EQ(0.0f, input->readInput(0x104));
    EXPECT_EQ("WARNING |unsupported gamepad ID = 3 axis id = 260\n", log.text());
}

TEST_F(GamepadTest, UnpluggedPadThrowsForEveryId) {
    core::Ref<Input> second(Input::createInputHandle(Input::GAMEPAD1 + 1));
    // A pad that isn't there throws whatever the id, 0x200 included. The casts give the list a
    // single element type.
    for (int id : {int(Input::PAD_X), int(Input::PAD_BUTTON1), 0x200}) {
        try {
            second->readInput(id);
            ADD_FAILURE() << "no throw for " << id;
        } catch (const HAL::HALException& e) {
            EXPECT_STREQ("HAL: gamepad reading error", e.message);
        }
    }
    // Pulling the first pad out makes it fail too.
    core::Ref<Input> first(Input::createInputHandle(Input::GAMEPAD1));
    // Reading once while attached shows that the later exception comes from the detach.
    EXPECT_NO_THROW(first->readInput(Input::PAD_X));
    pad->detach();
    EXPECT_THROW(first->readInput(Input::PAD_X), HAL::HALException);
}

} // namespace
