/*
 * Sends window messages to a real 400 by 200 window and checks what the window procedure leaves in
 * the display, its event list and the input state. The fixture makes the keyboard handle first,
 * then the display, and lets the window settle. Almost every message goes through SendMessageW, so
 * its effects are complete when the call returns; one close is posted and needs the message pump.
 * Expected mouse and touch positions are pixels divided by the client size, so they hold only for
 * this window size.
 */
#include "hal/WindowProc.h"
#include "core/Ref.h"
#include "hal/Input.h"
#include "hal/winapi/Constants.h"
#include "hal/winapi/Window.h"
#include "support/DisplayFixture.h"

#include <cmath>

using namespace winapi;

namespace {

class WindowProcTest : public movra_test::DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        // The first handle of the process clears the input state: make it before any message.
        keyboard = HAL::Input::createInputHandle(HAL::Input::KEYBOARD);
        display = HAL::Display::createDisplayHandle(descriptor("WindowProcTest", 400, 200));
        // The tests count events from index 0, so nothing from the window's creation may be left
        // in the list after this.
        settle(display);
    }
    void TearDown() override {
        keyboard = nullptr;
        display = nullptr;
        DisplayFixture::TearDown();
    }

    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam) {
        return SendMessageW(display->window, message, wParam, lParam);
    }
    // The casts keep the low 16 bits, so a negative coordinate travels as its two's complement
    // word: -30 becomes 0xFFE2. The receiver has to read the word as signed to get -30 back.
    static LPARAM at(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }
    float mouse(int axis) { return state->axis(HAL::Input::MOUSE, axis); }
    float key(int id) { return keyboard->readInput(id); }
    const HAL::Input::TouchScreenData& touch() { return state->touches[0]; }
    int eventCount() { return display->events.size; }
    HAL::OSEvent event(int index) { return display->events[index]; }

    core::Ref<HAL::Input> keyboard;
    core::Ref<HAL::Display> display;
};

void expectEvent(const HAL::OSEvent& event, int type, int a, int b) {
    EXPECT_EQ(type, event.type);
    EXPECT_EQ(a, event.a);
    EXPECT_EQ(b, event.b);
}

TEST_F(WindowProcTest, CloseQueuesOneQuitEventAndTheWindowStays) {
    EXPECT_EQ(0, send(WM_CLOSE, 0, 0));
    ASSERT_EQ(1, eventCount());
    expectEvent(event(0), HAL::OSEvent::QUIT, 0, 0);
    EXPECT_TRUE(IsWindow(display->window));

    // Posted through the queue, it arrives the same way.
    PostMessageW(display->window, WM_CLOSE, 0, 0);
    // The posted close waits in the queue until this call dispatches it. The result stays true, so
    // a close request alone does not end message processing.
    EXPECT_TRUE(HAL::processMessages());
    ASSERT_EQ(2, eventCount());
    expectEvent(event(1), HAL::OSEvent::QUIT, 0, 0);
}

TEST_F(WindowProcTest, MinimisingKeepsTheDisplayAtOneByOneAndQueuesTheZeroSize) {
    send(WM_SIZE, SIZE_MINIMIZED, 0);
    // The display's own size stops at 1 by 1, while the event carries the real 0 by 0, so a reader
    // of the events can still recognise the minimised window.
    EXPECT_EQ(1, display->width);
    EXPECT_EQ(1, display->height);
    ASSERT_EQ(1, eventCount());
    expectEvent(event(0), HAL::OSEvent::RESIZE, 0, 0);

    send(WM_SIZE, SIZE_RESTORED, at(640, 480));
    EXPECT_EQ(640, display->width);
    EXPECT_EQ(480, display->height);
    expectEvent(event(1), HAL::OSEvent::RESIZE, 640, 480);
}

TEST_F(WindowProcTest, MoveAndFocusQueueTheirEvents) {
    send(WM_MOVE, 0, at(30, static_cast<WORD>(-20)));
    EXPECT_EQ(30, display->x);
    // The high word holds 65516 here; only a signed reading gives -20.
    EXPECT_EQ(-20, display->y);
    send(WM_KEYDOWN, 'W', 0);
    send(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(0.0f, key('W')); // focus loss releases held keys
    send(WM_SETFOCUS, 0, 0);
    send(WM_NCLBUTTONDOWN, HTCAPTION, 0);
    // Five messages were sent but only four events are queued: the key press goes to the input
    // state alone.
    ASSERT_EQ(4, eventCount());
    expectEvent(event(0), HAL::OSEvent::MOVE, 30, -20);
    expectEvent(event(1), HAL::OSEvent::SLEEP, 0, 0);
    expectEvent(event(2), HAL::OSEvent::WAKE, 0, 0);
    expectEvent(event(3), HAL::OSEvent::SKIP_FRAME, 0, 0);
}

TEST_F(WindowProcTest, KeysUseTheirOwnIdsAndRepeatsAddNothing) {
    send(WM_KEYDOWN, VK_ESCAPE, 1);
    send(WM_KEYDOWN, 'A', 1);
    // Escape has the virtual key code 0x1B but is stored under 0x10F, and the slot at 0x1B stays
    // 0. Letters keep their code, so 'A' is 0x41 in both numberings.
    EXPECT_EQ(1.0f, key(0x10F));
    EXPECT_EQ(1.0f, key(0x41));
    EXPECT_EQ(0.0f, key(VK_ESCAPE));
    EXPECT_EQ(0x41, state->lastKeyId);

    // A key release carries bits 30 and 31 set, for "was down before" and "is going up"; 3 shifted
    // by 30 sets both.
    send(WM_KEYUP, 'A', LPARAM(3) << 30);
    EXPECT_EQ(0.0f, key(0x41));
    EXPECT_EQ(0.0f, state->lastKeyValue);
    // An auto-repeat of a key that went up meanwhile changes nothing.
    EXPECT_EQ(0, send(WM_KEYDOWN, 'A', (LPARAM(1) << 30) | 1));
    // Bit 30 of the key-down just sent marks it as a repeat, so it is dropped even though the
    // stored state says the key is up.
    EXPECT_EQ(0.0f, key(0x41));
    EXPECT_EQ(0x41, state->lastKeyId);
    EXPECT_EQ(0.0f, state->lastKeyValue);

    send(WM_KEYDOWN, VK_LEFT, 1);
    EXPECT_EQ(1.0f, key(0x10B));
    EXPECT_EQ(0.0f, key(0x25));
}

TEST_F(WindowProcTest, KeyIdsOutsideTheKeyArrayChangeNothing) {
    // A valid press first gives the last-key fields known values, so a stray write by the ids
    // below would show.
    send(WM_KEYDOWN, 'B', 1);
    // The last id has all bits set and would turn into -1 if narrowed to a signed int, so an upper
    // bound checked after such a cast would not stop it.
    for (WPARAM id : {WPARAM(280), WPARAM(0x1000), ~WPARAM(0)}) {
        send(WM_KEYDOWN, id, 1);
        send(WM_KEYUP, id, LPARAM(3) << 30);
    }
    EXPECT_EQ('B', state->lastKeyId);
    EXPECT_EQ(1.0f, state->lastKeyValue);
    EXPECT_EQ(1.0f, key('B'));
}

TEST_F(WindowProcTest, SystemKeysOnlyGetTheDefaultProcessing) {
    // Bit 29 says that Alt is held, as in a real system key message.
    send(WM_SYSKEYDOWN, 'F', LPARAM(1) << 29);
    EXPECT_EQ(0.0f, key('F'));
}

TEST_F(WindowProcTest, MouseMovesNormaliseToTheClientArea) {
    send(WM_MOUSEMOVE, 0, at(100, 150));
    // 100 / 400 is 0.25 and 150 / 200 is 0.75. The next move gives the differences (200 - 100) /
    // 400 = 0.25 and (50 - 150) / 200 = -0.5.
    EXPECT_FLOAT_EQ(0.25f, mouse(HAL::Input::MOUSE_X));
    EXPECT_FLOAT_EQ(0.75f, mouse(HAL::Input::MOUSE_Y));
    send(WM_MOUSEMOVE, 0, at(200, 50));
    EXPECT_FLOAT_EQ(0.25f, mouse(HAL::Input::MOUSE_DX));
    EXPECT_FLOAT_EQ(-0.5f, mouse(HAL::Input::MOUSE_DY));
    // One move writes several axes, and the vertical difference is the last of them, so its id is
    // the one remembered.
    EXPECT_EQ(HAL::Input::MOUSE_DY, state->lastId[HAL::Input::MOUSE]);
    // Outside the client area (negative words included) the position is clamped.
    send(WM_MOUSEMOVE, 0, at(-30, 900));
    EXPECT_EQ(0.0f, mouse(HAL::Input::MOUSE_X));
    EXPECT_EQ(1.0f, mouse(HAL::Input::MOUSE_Y));
}

TEST_F(WindowProcTest, AMoveWithoutClientAreaChangesNoAxis) {
    send(WM_MOUSEMOVE, 0, at(100, 100));
    // Minimising makes the client area empty, so normalising the next move would divide by zero.
    // The move has to be dropped whole: the axes keep 0.25 and 0.5, and no touch begins although
    // the left button flag is set.
    ShowWindow(display->window, SW_MINIMIZE);
    RECT client;
    GetClientRect(display->window, &client);
    ASSERT_EQ(0, client.right);
    send(WM_MOUSEMOVE, MK_LBUTTON, at(300, 20));
    EXPECT_FLOAT_EQ(0.25f, mouse(HAL::Input::MOUSE_X));
    EXPECT_FLOAT_EQ(0.5f, mouse(HAL::Input::MOUSE_Y));
    EXPECT_FALSE(std::isnan(touch().x));
    EXPECT_EQ(0.0f, touch().pressure);
}

TEST_F(WindowProcTest, TheLeftButtonAloneIsATouch) {
    send(WM_LBUTTONDOWN, MK_LBUTTON, at(200, 100));
    EXPECT_EQ(1.0f, mouse(HAL::Input::MOUSE_LEFT));
    // The capture keeps mouse messages coming to this window while the button is held, even when
    // the pointer leaves it.
    EXPECT_EQ(display->window, GetCapture());
    EXPECT_EQ(1.0f, touch().pressure);
    EXPECT_FLOAT_EQ(0.5f, touch().pressX);
    EXPECT_FLOAT_EQ(0.5f, touch().pressY);

    send(WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, at(240, 100));
    EXPECT_EQ(1.0f, touch().pressure);
    // The pointer went from 200 to 240, and 40 / 400 is 0.1.
    EXPECT_FLOAT_EQ(0.1f, touch().dx);
    // The right button while the left is held goes on touching.
    send(WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, at(240, 100));
    EXPECT_EQ(1.0f, mouse(HAL::Input::MOUSE_RIGHT));
    EXPECT_EQ(1.0f, touch().pressure);
    // The press point stays where the touch began, at 200 / 400, although the pointer is now at
    // 240.
    EXPECT_FLOAT_EQ(0.5f, touch().pressX);

    send(WM_LBUTTONUP, MK_RBUTTON, at(300, 100));
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_EQ(0.0f, touch().pressure);
    // The release stores its own position, 300 / 400, as the press point and clears the
    // difference, although the pointer jumped 60 pixels since the last message.
    EXPECT_FLOAT_EQ(0.75f, touch().pressX);
    EXPECT_EQ(0.0f, touch().dx);

    // Shift or Ctrl alone while moving is no touch.
    send(WM_MOUSEMOVE, MK_SHIFT, at(100, 100));
    EXPECT_EQ(0.0f, touch().pressure);
    send(WM_MOUSEMOVE, MK_CONTROL, at(100, 100));
    EXPECT_EQ(0.0f, touch().pressure);
    send(WM_MBUTTONDOWN, MK_MBUTTON | MK_SHIFT, at(100, 100));
    EXPECT_EQ(1.0f, mouse(HAL::Input::MOUSE_MIDDLE));
    EXPECT_EQ(0.0f, touch().pressure);
    send(WM_MBUTTONUP, 0, at(100, 100));
    EXPECT_EQ(0.0f, mouse(HAL::Input::MOUSE_MIDDLE));
}

TEST_F(WindowProcTest, WheelNotchesAddTheirStepAndStayWithinOne) {
    RECT window;
    // Client offsets are added to the window's corner below, which works only while the client
    // area starts at that corner.
    GetWindowRect(display->window, &window);
    WPARAM notch = MAKEWPARAM(0, WHEEL_DELTA);
    // The wheel's screen position reaches the move as the client position.
    send(WM_MOUSEWHEEL, notch, at(window.left + 100, window.top + 50));
    EXPECT_EQ(static_cast<float>(120 / 32767.0), mouse(HAL::Input::MOUSE_WHEEL));
    EXPECT_FLOAT_EQ(0.25f, mouse(HAL::Input::MOUSE_X));
    EXPECT_FLOAT_EQ(0.25f, mouse(HAL::Input::MOUSE_Y));

    // One notch adds 120 / 32767, about 0.00366, so 400 notches would reach about 1.46 without the
    // limit. Going from 1 down to -1 takes about 547 notches, which the 800 below exceed.
    for (int i = 0; i < 400; ++i)
        send(WM_MOUSEWHEEL, notch, at(window.left, window.top));
    EXPECT_EQ(1.0f, mouse(HAL::Input::MOUSE_WHEEL));
    WPARAM back = MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA));
    for (int i = 0; i < 800; ++i)
        send(WM_MOUSEWHEEL, back, at(window.left, window.top));
    EXPECT_EQ(-1.0f, mouse(HAL::Input::MOUSE_WHEEL));

    // The forwarded move keeps the key-state flags.
    send(WM_MOUSEWHEEL, MAKEWPARAM(MK_LBUTTON, WHEEL_DELTA), at(window.left, window.top));
    EXPECT_EQ(1.0f, touch().pressure);
}

TEST_F(WindowProcTest, MessagesForAWindowWithoutDisplayOnlyChangeTheInput) {
    LPCWSTR className = reinterpret_cast<LPCWSTR>(u"WindowProcTest");
    // No class is registered here, so the call relies on the class of this name already existing
    // from the fixture's display.
    HWND other = CreateWindowExW(0, className, className, WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, other);
    SendMessageW(other, WM_CLOSE, 0, 0);
    SendMessageW(other, WM_KEYDOWN, 'Q', 1);
    // The close finds no display whose list could take an event, while the key still reaches the
    // input state, which does not belong to a window.
    EXPECT_EQ(0, eventCount());
    EXPECT_EQ(1.0f, key('Q'));
    DestroyWindow(other);
}

} // namespace
