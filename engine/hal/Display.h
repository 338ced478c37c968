#pragma once

#include "core/Object.h"
#include "core/Vector.h"
#include "hal/DisplayDescriptor.h"
#include "hal/OSEvent.h"

namespace HAL {

// The engine's window: collects what happens to it as a queue of OS events. Every display
// is in the engine globals' display list from construction to destruction.
class Display : public core::Object {
public:
    // Copies the descriptor, clears the OpenGL fields and joins the display list.
    explicit Display(const DisplayDescriptor& descriptor);
    // Leaves the display list.
    ~Display() override;

    // Nothing in the base class.
    virtual void setFullscreen(bool on, int bitsPerPixel);

    // A HAL::Win32Display from the memory manager.
    static Display* createDisplayHandle(const DisplayDescriptor& descriptor);

    // The display whose window this is; null when none.
    static Display* find(winapi::HWND window);

    winapi::HWND window;
    winapi::HDC dc;
    int x;
    int y;
    int width;
    int height;
    unsigned char bitsPerPixel;
    const char* title;
    int windowedMode;
    bool showCursor;
    // The current OpenGL context: filled by loadGLExtensions, emptied by the renderer.
    winapi::HDC glDC;
    winapi::HWND glWindow;
    winapi::HGLRC glContext;
    core::Vector<OSEvent> events;

private:
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;
};

} // namespace HAL
