#pragma once

#include "hal/winapi/Types.h"

namespace HAL {

// The window a display opens or adopts; the display copies it whole.
struct DisplayDescriptor {
    winapi::HWND window; // null: the display creates its own window
    winapi::HDC dc;      // replaced by the display
    int x;
    int y;
    int width;
    int height;
    unsigned char bitsPerPixel; // 0: the screen's
    const char* title;          // stored, not copied; names the window class and the window
    int windowedMode;           // 1 a framed window, 0 a full-screen popup, else fails
    bool showCursor;
};

} // namespace HAL
