#pragma once

#include "hal/winapi/Types.h"

namespace HAL {

// Finds the display of the window, applies the event to it and queues the event.
void postOSEvent(winapi::HWND window, int type, int a, int b);

// The window procedure of a display's class: OS events and the shared input state.
winapi::LRESULT windowProc(winapi::HWND window, winapi::UINT message, winapi::WPARAM wParam,
                           winapi::LPARAM lParam);

} // namespace HAL
