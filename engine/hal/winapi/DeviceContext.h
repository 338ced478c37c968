#pragma once

// The record behind a device context, shared by the window and the GL code.

#include "hal/winapi/Gl.h"

struct SDL_Window;

namespace winapi {

struct HDC__ {
    HWND window = nullptr; // null for the screen
    int pixelFormat = 0;   // 0 while none is set
    PIXELFORMATDESCRIPTOR pixelFormatDescriptor = {};
};

// The window's SDL window, or null for the screen or a destroyed window.
SDL_Window* sdlWindowOf(HDC dc);

// Called by the window code before a window and its device context go away: a context
// current on it stops being current.
void releaseContextsOn(HDC dc);

} // namespace winapi
