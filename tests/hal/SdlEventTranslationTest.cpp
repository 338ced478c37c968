/*
 * Follows SDL events through the whole path: a test pushes them into SDL's queue, runs
 * processMessages() once, and looks at what reached the display's event list or the shared input
 * state. The display is 400 by 200, which fixes the normalised coordinates expected here: x is
 * divided by 400 and y by 200. The small builder methods make events addressed to that display's
 * window.
 */
#include "core/Ref.h"
#include "hal/Input.h"
#include "hal/winapi/Constants.h"
#include "hal/winapi/Window.h"
#include "hal/winapi/WindowRecord.h"
#include "support/DisplayFixture.h"

#include <SDL.h>

using namespace winapi;

namespace {

class SdlEventTranslationTest : public movra_test::DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        display = HAL::Display::createDisplayHandle(descriptor("SdlEventTranslationTest", 400, 200));
        settle(display);
        // SDL events name their window by this id, so the builders need it to reach the display.
        id = display->window->sdlWindowId;
    }
    void TearDown() override {
        // Released before the base class takes down what the display depends on.
        display = nullptr;
        DisplayFixture::TearDown();
    }

    // Pushes the events and runs the pump once; its result.
    bool pump(std::initializer_list<SDL_Event> events) {
        // Copied because SDL_PushEvent takes a non-const pointer and the list's elements are
        // const. SDL stores its own copy, so the local may go. One pump hands out at most ten
        // messages, so keep the lists short.
        for (SDL_Event event : events)
            SDL_PushEvent(&event);
        return HAL::processMessages();
    }
    SDL_Event windowEvent(Uint8 kind, int a = 0, int b = 0) {
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = id;
        event.window.event = kind;
        event.window.data1 = a;
        event.window.data2 = b;
        return event;
    }
    SDL_Event keyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = 0, Uint8 repeat = 0) {
        SDL_Event event = {};
        event.type = type;
        event.key.windowID = id;
        // SDL stores the direction twice, in the type and in the state, and both are kept in
        // agreement.
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.sym = key;
        event.key.keysym.mod = mod;
        return event;
    }
    SDL_Event buttonEvent(Uint32 type, Uint8 button, int x, int y) {
        SDL_Event event = {};
        event.type = type;
        event.button.windowID = id;
        event.button.button = button;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.x = x;
        event.button.y = y;
        return event;
    }
    // buttons is a mask of the buttons held during the move, such as SDL_BUTTON_LMASK, not a
    // button number.
    SDL_Event motionEvent(int x, int y, Uint32 buttons) {
        SDL_Event event = {};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = id;
        event.motion.x = x;
        event.motion.y = y;
        event.motion.state = buttons;
        return event;
    }
    float key(int keyId) { return state->keys[keyId] ? 1.0f : 0.0f; }
    float mouse(int axis) { return state->axis(HAL::Input::MOUSE, axis); }

    core::Ref<HAL::Display> display;
    Uint32 id = 0;
};

TEST_F(SdlEventTranslationTest, WindowEventsArriveAsOSEvents) {
    EXPECT_TRUE(
        pump({windowEvent(SDL_WINDOWEVENT_MOVED, 40, 60), windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 500, 300),
              windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
              windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_CLOSE)}));
    // Each row is type, a and b, in the order the events were pushed. Minimising arrives as type
    // 4, like the size change, but with a size of 0 by 0.
    const int expected[][3] = {{3, 40, 60}, {4, 500, 300}, {1, 0, 0}, {2, 0, 0}, {4, 0, 0}, {7, 0, 0}};
    ASSERT_EQ(6, display->events.size);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(expected[i][0], display->events[i].type) << i;
        EXPECT_EQ(expected[i][1], display->events[i].a) << i;
        EXPECT_EQ(expected[i][2], display->events[i].b) << i;
    }
    // The 0 by 0 size from minimising is kept as 1 by 1, so the display's size never becomes 0
    // here.
    EXPECT_EQ(1, display->width);
    EXPECT_EQ(1, display->height);
    // Closing is just reported as an event. The window stays until the display is destroyed.
    EXPECT_TRUE(IsWindow(display->window));
}

TEST_F(SdlEventTranslationTest, KeysBecomeKeyIdsAndAltMakesSystemKeys) {
    pump({keyEvent(SDL_KEYDOWN, SDLK_ESCAPE), keyEvent(SDL_KEYDOWN, SDLK_a), keyEvent(SDL_KEYDOWN, SDLK_UP),
          keyEvent(SDL_KEYDOWN, SDLK_x, KMOD_LALT)});
    EXPECT_EQ(1.0f, key(0x10F));
    EXPECT_EQ(1.0f, key(0x41));
    EXPECT_EQ(1.0f, key(0x10D));
    // With Alt held the key arrives as a system key, which does not enter the key table.
    EXPECT_EQ(0.0f, key('X'));

    // The release comes first, so if the repeated press were taken as a new one, the key would
    // read as held again.
    pump({keyEvent(SDL_KEYUP, SDLK_a), keyEvent(SDL_KEYDOWN, SDLK_a, 0, 1)});
    EXPECT_EQ(0.0f, key(0x41)); // the repeat adds nothing
    EXPECT_EQ(0x41, state->lastKeyId);
    EXPECT_EQ(0.0f, state->lastKeyValue);
}

TEST_F(SdlEventTranslationTest, MouseEventsCarryTheKeyStateFlags) {
    pump({buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 200, 100)});
    ASSERT_EQ(1, state->touches.size);
    EXPECT_EQ(1.0f, state->touches[0].pressure);
    EXPECT_EQ(1.0f, mouse(HAL::Input::MOUSE_LEFT));

    pump({motionEvent(240, 100, SDL_BUTTON_LMASK)});
    EXPECT_EQ(1.0f, state->touches[0].pressure);
    // The press was at 200 / 400 = 0.5 and the move goes to 240 / 400 = 0.6, a delta of 0.1.
    EXPECT_FLOAT_EQ(0.1f, state->touches[0].dx);
    // The right button's move keeps the left button held.
    pump({buttonEvent(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 240, 100)});
    EXPECT_EQ(1.0f, mouse(HAL::Input::MOUSE_RIGHT));
    EXPECT_EQ(1.0f, state->touches[0].pressure);

    pump({buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 300, 50),
          buttonEvent(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 300, 50)});
    EXPECT_EQ(0.0f, state->touches[0].pressure);
    // The press point follows the left button's release: 300 / 400 = 0.75 and 50 / 200 = 0.25.
    EXPECT_FLOAT_EQ(0.75f, state->touches[0].pressX);
    EXPECT_FLOAT_EQ(0.25f, state->touches[0].pressY);

    // Shift held: a move without buttons is no touch.
    pump({keyEvent(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT), motionEvent(100, 100, 0)});
    EXPECT_EQ(1.0f, key(VK_SHIFT));
    // Shift travels in the same flags as the mouse buttons, so a check for any nonzero flag would
    // wrongly start a touch here.
    EXPECT_EQ(0.0f, state->touches[0].pressure);
    EXPECT_FLOAT_EQ(0.25f, mouse(HAL::Input::MOUSE_X));
}

TEST_F(SdlEventTranslationTest, AWheelNotchMovesTheWheelAxisAndThePointer) {
    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = id;
    wheel.wheel.y = 1;
    wheel.wheel.mouseX = 100;
    wheel.wheel.mouseY = 150;
    pump({wheel});
    // One notch is 120 units, divided by 32767 to give about 0.0037.
    EXPECT_EQ(static_cast<float>(120 / 32767.0), mouse(HAL::Input::MOUSE_WHEEL));
    // The wheel event's own pointer position is used as well: 100 / 400 and 150 / 200.
    EXPECT_FLOAT_EQ(0.25f, mouse(HAL::Input::MOUSE_X));
    EXPECT_FLOAT_EQ(0.75f, mouse(HAL::Input::MOUSE_Y));
}

TEST_F(SdlEventTranslationTest, SdlQuitEndsThePump) {
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    // SDL's quit event has the same effect as a posted quit message: the pump returns false.
    EXPECT_FALSE(pump({quit}));
}

} // namespace
