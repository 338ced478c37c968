#pragma once

// The thread's message queue and the calls into window procedures.

#include "hal/winapi/Types.h"

namespace winapi {

// Takes the first queued message for the window (null: any window, and also messages
// without a window) whose number lies in [filterMin, filterMax] (both 0: any number).
// Pending SDL events are translated into messages first. PM_REMOVE takes it off the queue.
BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);

// Key messages produce no character messages here: always FALSE.
BOOL TranslateMessage(const MSG* msg);

// Runs the procedure of the message's window; 0 for a message without a window.
LRESULT DispatchMessageW(const MSG* msg);

// Appends a message to the queue. A null window gives a thread message.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Queues WM_QUIT with the exit code in wParam.
void PostQuitMessage(int exitCode);

// Calls the window's procedure at once, re-entrantly; 0 without a window or procedure.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The default processing: nothing to do on this platform, result 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Drops every queued message of the window (the window is being destroyed).
void removeMessagesFor(HWND window);

} // namespace winapi
