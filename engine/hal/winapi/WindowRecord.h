#pragma once

// The record behind a window handle. The window code creates and fills it; the message
// queue reads the procedure from it.

#include "hal/winapi/Types.h"

struct SDL_Window;

namespace winapi {

struct WindowClassRecord; // defined by the window-class code

struct WindowRecord {
    WNDPROC wndproc = nullptr;                // procedure of the window's class
    WindowClassRecord* windowClass = nullptr; // the class the window was made from
    SDL_Window* sdlWindow = nullptr;          // null until the SDL window exists
    std::uint32_t sdlWindowId = 0;            // SDL's id of that window, 0 while none
    HINSTANCE instance = nullptr;
    HDC dc = nullptr; // the window's own device context
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0, y = 0;                      // position
    int width = 0, height = 0;             // outer size
    int clientWidth = 0, clientHeight = 0; // client area
    bool visible = false;
    bool destroyed = false;   // DestroyWindow has run; the record is dying
    void* userData = nullptr; // free for the window code
};

} // namespace winapi
