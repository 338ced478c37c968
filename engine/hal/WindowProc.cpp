/*
 * Turns window messages into two kinds of result: events queued on the display that owns the
 * window, and values in the shared input state. windowProc sorts the messages, postOSEvent applies
 * an event to its display before queuing it, and mouseMove does the arithmetic for positions.
 * Button and wheel messages send themselves on as a WM_MOUSEMOVE, so position, deltas and touch
 * are updated in one place.
 */
#include "hal/WindowProc.h"

#include "hal/Display.h"
#include "hal/Input.h"
#include "hal/InputState.h"
#include "hal/winapi/Constants.h"
#include "hal/winapi/Messages.h"
#include "hal/winapi/Window.h"

using namespace winapi;

namespace HAL {

namespace {

void setMouseAxis(InputState* state, int axis, float value) {
    if (state)
        state->setAxis(Input::MOUSE, axis, value);
}

// Escape and the arrows have ids of their own in Input; other keys keep their virtual-key code, so
// 'A' stays 65.
int keyIdOf(WPARAM key) {
    switch (key) {
    case VK_ESCAPE:
        return Input::KEY_ESCAPE;
    case VK_LEFT:
        return Input::KEY_LEFT;
    case VK_UP:
        return Input::KEY_UP;
    case VK_RIGHT:
        return Input::KEY_RIGHT;
    case VK_DOWN:
        return Input::KEY_DOWN;
    default:
        return static_cast<int>(key);
    }
}

void setKey(WPARAM key, bool down) {
    InputState* state = getInputState();
    // An id outside the key bytes changes nothing.
    if (state && key < InputState::KEY_BYTES)
        state->setKey(keyIdOf(key), down);
}

// Needed because a captured mouse also reports positions outside the client area: x = -20 becomes
// 0.
float clamp01(float value) {
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

void mouseMove(HWND window, WPARAM flags, LPARAM lParam) {
    InputState* state = getInputState();
    if (!state)
        return;
    RECT client;
    if (!GetClientRect(window, &client))
        return;
    LONG width = client.right - client.left;
    LONG height = client.bottom - client.top;
    // A window without a client area (minimised) has no position to report.
    if (width <= 0 || height <= 0)
        return;
    // The old position is read before it is overwritten, since the deltas need it. At width 800, a
    // move from 160 to 200 goes from 0.2 to 0.25 and gives a dx of 0.05.
    float previousX = state->axis(Input::MOUSE, Input::MOUSE_X);
    float previousY = state->axis(Input::MOUSE, Input::MOUSE_Y);
    float x = clamp01(static_cast<float>(GET_X_LPARAM(lParam)) / static_cast<float>(width));
    float y = clamp01(static_cast<float>(GET_Y_LPARAM(lParam)) / static_cast<float>(height));
    setMouseAxis(state, Input::MOUSE_X, x);
    setMouseAxis(state, Input::MOUSE_Y, y);
    setMouseAxis(state, Input::MOUSE_DX, x - previousX);
    setMouseAxis(state, Input::MOUSE_DY, y - previousY);
    // A touch is the left button alone of the key-state flags.
    updateTouchRecord(x, y, (flags & MK_LBUTTON) ? 1.0f : 0.0f);
}

} // namespace

void postOSEvent(HWND window, int type, int a, int b) {
    // Events for a window without a display are dropped.
    Display* display = Display::find(window);
    if (!display)
        return;
    switch (type) {
    case OSEvent::SLEEP:
        // Only a full-screen display gives the screen back when it loses focus, and takes it again
        // on WAKE.
        if (display->windowedMode == 0)
            display->setFullscreen(false, 0);
        break;
    case OSEvent::WAKE:
        if (display->windowedMode == 0)
            display->setFullscreen(true, display->bitsPerPixel);
        break;
    case OSEvent::MOVE:
        display->x = a;
        display->y = b;
        break;
    case OSEvent::RESIZE:
        // A size of 0, as for a minimised window, is stored as 1. The queued event still carries
        // the original numbers.
        display->width = a != 0 ? a : 1;
        display->height = b != 0 ? b : 1;
        break;
    default:
        break;
    }
    // Queued last, so whoever reads the event finds the display already changed.
    display->events.push_back(OSEvent(type, a, b));
}

// Cases that break go on to DefWindowProcW; those that return 0 end here.
LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    InputState* state = getInputState();
    switch (message) {
    case WM_DESTROY:
    case WM_CLOSE:
    case WM_QUIT:
        // Default handling of WM_CLOSE would destroy the window. Returning 0 leaves it open, and
        // the QUIT event tells the program.
        postOSEvent(window, OSEvent::QUIT, 0, 0);
        return 0;
    case WM_MOVE:
        postOSEvent(window, OSEvent::MOVE, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_SIZE:
        postOSEvent(window, OSEvent::RESIZE, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_SETFOCUS:
        SetForegroundWindow(window);
        postOSEvent(window, OSEvent::WAKE, 0, 0);
        break;
    case WM_KILLFOCUS:
        // Once focus is gone, the key-up messages go elsewhere, and keys held at that moment would
        // stay down.
        resetInput();
        postOSEvent(window, OSEvent::SLEEP, 0, 0);
        break;
    case WM_NCLBUTTONDOWN:
        postOSEvent(window, OSEvent::SKIP_FRAME, 0, 0);
        break;
    case WM_KEYDOWN:
        // Bit 30 holds the key's previous state and is set when it was already down.
        if (lParam & (LPARAM(1) << 30))
            return 0; // auto-repeat
        setKey(wParam, true);
        break;
    case WM_KEYUP:
        setKey(wParam, false);
        break;
    case WM_MOUSEMOVE:
        mouseMove(window, wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
        // Capture brings the button's release here even when the cursor has left the window.
        SetCapture(window);
        setMouseAxis(state, Input::MOUSE_LEFT, 1.0f);
        // The flag is forced on so that mouseMove records a touch; the release below clears it in
        // the same way.
        SendMessageW(window, WM_MOUSEMOVE, wParam | MK_LBUTTON, lParam);
        break;
    case WM_LBUTTONUP:
        ReleaseCapture();
        setMouseAxis(state, Input::MOUSE_LEFT, 0.0f);
        SendMessageW(window, WM_MOUSEMOVE, wParam & ~MK_LBUTTON, lParam);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        setMouseAxis(state, Input::MOUSE_RIGHT, message == WM_RBUTTONDOWN ? 1.0f : 0.0f);
        SendMessageW(window, WM_MOUSEMOVE, wParam, lParam);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        setMouseAxis(state, Input::MOUSE_MIDDLE, message == WM_MBUTTONDOWN ? 1.0f : 0.0f);
        SendMessageW(window, WM_MOUSEMOVE, wParam, lParam);
        break;
    case WM_MOUSEWHEEL: {
        if (state) {
            // A notch of 120 adds about 0.0037. Steps add up in the axis, which is held between -1
            // and 1.
            float step = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam) / 32767.0);
            float wheel = state->axis(Input::MOUSE, Input::MOUSE_WHEEL) + step;
            wheel = wheel < -1.0f ? -1.0f : (wheel > 1.0f ? 1.0f : wheel);
            setMouseAxis(state, Input::MOUSE_WHEEL, wheel);
        }
        // The wheel reports the cursor on the screen; a move reads client coordinates.
        POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(window, &point);
        // The low word of wParam holds the key-state flags; the high word is the wheel delta and
        // must not be passed on.
        SendMessageW(window, WM_MOUSEMOVE, LOWORD(wParam),
                     MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
        break;
    }
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace HAL
