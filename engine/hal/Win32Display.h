#pragma once

#include "hal/Display.h"

namespace HAL {

// A display on its own window (class and window named after the title) or on a window that
// came with the descriptor.
class Win32Display : public Display {
public:
    // Opens or adopts the window; throws HAL::HALException, leaving nothing behind.
    explicit Win32Display(const DisplayDescriptor& descriptor);
    // Leaves full screen and closes its own window; failures are logged.
    ~Win32Display() override;

    // Switches the screen mode to the display's size; throws HAL::HALException on failure.
    void setFullscreen(bool on, int bitsPerPixel) override;

    // Registers the class when needed and creates the window; null on failure.
    winapi::HWND createWindow(int x, int y, int width, int height, int windowedMode);
    // An OpenGL pixel format with the display's bits per pixel as depth.
    void setPixelFormat();

    winapi::WCHAR* wideTitle;
    bool externalWindow;
    bool fullscreen;

private:
    // Undoes the own window: full screen, window, class, title. False when the window
    // could not be destroyed.
    bool closeOwnWindow();
    void freeWideTitle(int line);
};

} // namespace HAL
