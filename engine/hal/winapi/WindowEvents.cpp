/*
 * Turns SDL window, key and mouse events into window messages. translateWindowEvent dispatches on
 * the event type; the code for that type finds the target window, updates any stored state it
 * affects, then posts. Some state outlives an event: the button and modifier flags, which mouse
 * messages carry in wParam, and the window's record, focus and minimised state. Changes come
 * before the post, so a button message's flags already include the event behind it.
 */
#include "hal/winapi/WindowEvents.h"

#include "hal/winapi/Constants.h"
#include "hal/winapi/Messages.h"
#include "hal/winapi/Window.h"
#include "hal/winapi/WindowRecord.h"

namespace winapi {

namespace {

// Buttons and modifier keys as the translated events left them.
WPARAM buttonFlags = 0;
// SDL modifier bits, replaced only by key events; mouse messages reuse what the last key event
// left.
Uint16 keyModifiers = 0;

WPARAM buttonFlagsOf(Uint32 sdlButtons) {
    WPARAM flags = 0;
    if (sdlButtons & SDL_BUTTON_LMASK)
        flags |= MK_LBUTTON;
    if (sdlButtons & SDL_BUTTON_RMASK)
        flags |= MK_RBUTTON;
    if (sdlButtons & SDL_BUTTON_MMASK)
        flags |= MK_MBUTTON;
    return flags;
}

// Packs x into the low word and y into the high word, each cut to 16 bits. Negative positions
// survive if the reader sign-extends each half: (-5, 10) becomes 0x000AFFFB.
LPARAM pointParam(int x, int y) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y)));
}

// Events without a window id go to the focus window, as key messages do.
HWND targetOf(Uint32 windowId) {
    HWND window = windowFromSdlId(windowId);
    // An id that is set but unknown gives null, so the event is dropped instead of reaching the
    // focus window.
    return window ? window : (windowId == 0 ? focusedWindow() : nullptr);
}

void translateWindowChange(HWND window, const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
        PostMessageW(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_MOVED:
        window->x = event.data1;
        window->y = event.data2;
        PostMessageW(window, WM_MOVE, 0, pointParam(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        window->clientWidth = window->width = event.data1;
        window->clientHeight = window->height = event.data2;
        // While minimised, the new size is recorded but not announced, since SIZE_RESTORED would
        // tell the handler the window is back.
        if (!isWindowMinimised(window))
            PostMessageW(window, WM_SIZE, SIZE_RESTORED, pointParam(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        setWindowMinimised(window, true);
        PostMessageW(window, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
        // Must precede GetClientRect, which gives 0 x 0 for a minimised window; otherwise a
        // restore would report an empty size.
        setWindowMinimised(window, false);
        RECT rect;
        GetClientRect(window, &rect);
        WPARAM kind = event.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED;
        PostMessageW(window, WM_SIZE, kind, pointParam(rect.right, rect.bottom));
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        setFocusedWindow(window);
        PostMessageW(window, WM_SETFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // If another window has gained focus first, its claim stays.
        if (focusedWindow() == window)
            setFocusedWindow(nullptr);
        PostMessageW(window, WM_KILLFOCUS, 0, 0);
        break;
    default:
        break;
    }
}

void translateKey(const SDL_KeyboardEvent& event) {
    // Stored before the early return, so modifiers stay current even when the key has no window or
    // no virtual-key code.
    keyModifiers = event.keysym.mod;
    HWND window = targetOf(event.windowID);
    WPARAM key = virtualKeyFromSdl(event.keysym.sym);
    if (!window || key == 0)
        return;
    bool down = event.type == SDL_KEYDOWN;
    // The key test covers Alt itself, whose release may arrive with the Alt modifier already
    // cleared but still has to be a WM_SYSKEYUP.
    bool alt = (event.keysym.mod & KMOD_ALT) != 0 || key == VK_MENU;
    UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, scan code, context (Alt), previous state, transition.
    DWORD bits = 1u | ((static_cast<DWORD>(event.keysym.scancode) & 0xFF) << 16);
    if (alt)
        bits |= 1u << 29;
    // A release implies the key was held, so it sets the previous-state bit just as an auto-repeat
    // does. For SDL scancode 4 without Alt, the first press gives 0x00040001, a repeat 0x40040001
    // and the release 0xC0040001.
    if (!down || event.repeat)
        bits |= 1u << 30;
    if (!down)
        bits |= 1u << 31;
    PostMessageW(window, message, key, static_cast<LPARAM>(bits));
}

void translateButton(const SDL_MouseButtonEvent& event) {
    WPARAM flag;
    UINT downMessage, upMessage;
    switch (event.button) {
    case SDL_BUTTON_LEFT:
        flag = MK_LBUTTON, downMessage = WM_LBUTTONDOWN, upMessage = WM_LBUTTONUP;
        break;
    case SDL_BUTTON_RIGHT:
        flag = MK_RBUTTON, downMessage = WM_RBUTTONDOWN, upMessage = WM_RBUTTONUP;
        break;
    case SDL_BUTTON_MIDDLE:
        flag = MK_MBUTTON, downMessage = WM_MBUTTONDOWN, upMessage = WM_MBUTTONUP;
        break;
    default:
        return;
    }
    bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // Done before the window lookup and the post: a press carries its own flag, a release no
    // longer does, and the state stays right when no window takes the message.
    if (down)
        buttonFlags |= flag;
    else
        buttonFlags &= ~flag;
    HWND window = targetOf(event.windowID);
    if (window)
        PostMessageW(window, down ? downMessage : upMessage, currentKeyStateFlags(),
                     pointParam(event.x, event.y));
}

void translateWheel(const SDL_MouseWheelEvent& event) {
    HWND window = targetOf(event.windowID);
    if (!window || event.y == 0)
        return;
    int steps = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.y : event.y;
    int delta = steps * WHEEL_DELTA;
    // The clamp keeps the sign when the value is cut to 16 bits. With WHEEL_DELTA at 120, 300
    // steps make 36000, which would wrap to -29536 but is held at 32767.
    delta = delta > 32767 ? 32767 : (delta < -32768 ? -32768 : delta);
    // The wheel message carries the cursor position in screen coordinates.
    int x = event.mouseX, y = event.mouseY;
    // SDL gives the cursor relative to the window, so the window's position is added: 40 in a
    // window at 100 becomes 140.
    if (window->sdlWindow) {
        int left, top;
        SDL_GetWindowPosition(window->sdlWindow, &left, &top);
        x += left;
        y += top;
    }
    WPARAM wParam =
        MAKEWPARAM(static_cast<WORD>(currentKeyStateFlags()), static_cast<WORD>(static_cast<SHORT>(delta)));
    PostMessageW(window, WM_MOUSEWHEEL, wParam, pointParam(x, y));
}

} // namespace

WPARAM currentKeyStateFlags() {
    WPARAM flags = buttonFlags;
    if (keyModifiers & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (keyModifiers & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

WPARAM virtualKeyFromSdl(SDL_Keycode key) {
    // Letters, digits, F1 to F12 and keypad 1 to 9 are contiguous in both numberings, so an offset
    // is enough: SDLK_c is 2 past SDLK_a and gives 'C'. Keypad 0 follows 9 in SDL's order, so the
    // switch handles it.
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<WPARAM>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<WPARAM>('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + static_cast<WPARAM>(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD1 + static_cast<WPARAM>(key - SDLK_KP_1);
    switch (key) {
    case SDLK_BACKSPACE:
        return VK_BACK;
    case SDLK_TAB:
        return VK_TAB;
    case SDLK_CLEAR:
        return VK_CLEAR;
    case SDLK_RETURN:
        return VK_RETURN;
    case SDLK_KP_ENTER:
        return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
        return VK_MENU;
    case SDLK_PAUSE:
        return VK_PAUSE;
    case SDLK_CAPSLOCK:
        return VK_CAPITAL;
    case SDLK_ESCAPE:
        return VK_ESCAPE;
    case SDLK_SPACE:
        return VK_SPACE;
    case SDLK_PAGEUP:
        return VK_PRIOR;
    case SDLK_PAGEDOWN:
        return VK_NEXT;
    case SDLK_END:
        return VK_END;
    case SDLK_HOME:
        return VK_HOME;
    case SDLK_LEFT:
        return VK_LEFT;
    case SDLK_UP:
        return VK_UP;
    case SDLK_RIGHT:
        return VK_RIGHT;
    case SDLK_DOWN:
        return VK_DOWN;
    case SDLK_PRINTSCREEN:
        return VK_SNAPSHOT;
    case SDLK_INSERT:
        return VK_INSERT;
    case SDLK_DELETE:
        return VK_DELETE;
    case SDLK_LGUI:
        return VK_LWIN;
    case SDLK_RGUI:
        return VK_RWIN;
    case SDLK_APPLICATION:
        return VK_APPS;
    case SDLK_KP_0:
        return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY:
        return VK_MULTIPLY;
    case SDLK_KP_PLUS:
        return VK_ADD;
    case SDLK_KP_MINUS:
        return VK_SUBTRACT;
    case SDLK_KP_PERIOD:
        return VK_DECIMAL;
    case SDLK_KP_DIVIDE:
        return VK_DIVIDE;
    case SDLK_NUMLOCKCLEAR:
        return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
        return VK_SCROLL;
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_QUOTE:
        return VK_OEM_7;
    default:
        return 0;
    }
}

bool translateWindowEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_WINDOWEVENT: {
        // Looked up directly, not through targetOf: a close or resize with no known window must
        // not hit the focus window. The event still counts as handled.
        HWND window = windowFromSdlId(event.window.windowID);
        if (window)
            translateWindowChange(window, event.window);
        return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translateKey(event.key);
        return true;
    case SDL_MOUSEMOTION: {
        // Replaces the flags outright, so a press or release that was never seen is put right by
        // the next motion.
        buttonFlags = buttonFlagsOf(event.motion.state);
        HWND window = targetOf(event.motion.windowID);
        if (window)
            PostMessageW(window, WM_MOUSEMOVE, currentKeyStateFlags(),
                         pointParam(event.motion.x, event.motion.y));
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        translateButton(event.button);
        return true;
    case SDL_MOUSEWHEEL:
        translateWheel(event.wheel);
        return true;
    default:
        return false;
    }
}

} // namespace winapi
