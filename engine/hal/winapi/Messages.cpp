/*
 * Keeps a queue that is filled by posted messages and SDL events and emptied by PeekMessageW. Each
 * peek first polls SDL until no event is left and hands the events to the installed translator,
 * which posts messages for them. SendMessageW and DispatchMessageW do not touch the queue: they
 * call the window procedure directly.
 */
#include "hal/winapi/Messages.h"

#include "hal/winapi/Clock.h"
#include "hal/winapi/Constants.h"
#include "hal/winapi/Sdl.h"
#include "hal/winapi/SdlEvents.h"
#include "hal/winapi/WindowRecord.h"

#include <deque>

namespace winapi {

namespace {

std::deque<MSG>& queue() {
    static std::deque<MSG> messages;
    return messages;
}

EventTranslator eventTranslator = nullptr;

void translatePendingEvents() {
    // When SDL's events cannot start, messages posted by the program are still delivered.
    if (!requireSdl(SDL_INIT_EVENTS))
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        bool handled = eventTranslator && eventTranslator(event);
        if (!handled && event.type == SDL_QUIT)
            PostQuitMessage(0);
    }
}

bool matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    // A peek for one window therefore passes over a WM_QUIT, which is posted without a window.
    if (window && msg.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

} // namespace

void setEventTranslator(EventTranslator translator) {
    eventTranslator = translator;
}

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
    translatePendingEvents();
    std::deque<MSG>& messages = queue();
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        if (!matches(*it, window, filterMin, filterMax))
            continue;
        if (msg)
            *msg = *it;
        // Without PM_REMOVE the next peek finds the same message again. The return below follows
        // at once because erase invalidates the iterator.
        if (removeFlags & PM_REMOVE)
            messages.erase(it);
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    if (!msg || !msg->hwnd || !msg->hwnd->wndproc)
        return 0;
    return msg->hwnd->wndproc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg = {};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // The cursor position in pt is left at 0, 0.
    msg.time = GetTickCount();
    queue().push_back(msg);
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    PostMessageW(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!window || !window->wndproc)
        return 0;
    return window->wndproc(window, message, wParam, lParam);
}

LRESULT DefWindowProcW(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

void removeMessagesFor(HWND window) {
    if (!window)
        return;
    std::deque<MSG>& messages = queue();
    for (auto it = messages.begin(); it != messages.end();) {
        // erase returns the element after the removed one, so the loop must not advance as well.
        if (it->hwnd == window)
            it = messages.erase(it);
        else
            ++it;
    }
}

} // namespace winapi
