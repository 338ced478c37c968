/*
 * Opens a window for a display, or adopts the one already set from the descriptor, and switches
 * the screen in and out of full screen. The constructor widens the title first, because
 * createWindow uses it as both class name and caption. It then creates the window, which also
 * fills dc, and sets the pixel format on that dc before any switch to full screen. closeOwnWindow
 * takes these steps back and serves both the destructor and a constructor that fails late. An
 * adopted window is not destroyed here.
 */
#include "hal/Win32Display.h"

#include "core/Debug.h"
#include "core/MemoryManager.h"
#include "core/MemoryManagerException.h"
#include "hal/HALException.h"
#include "hal/WindowProc.h"
#include "hal/winapi/Gl.h"
#include "hal/winapi/Window.h"

#include <cstring>

using namespace winapi;

namespace HAL {

namespace {

const char* const CONSTRUCTOR_TAG = "HAL::Win32Display::Win32Display";
const char* const DESTRUCTOR_TAG = "HAL::Win32Display::~Win32Display";

// Marked noreturn, so the code after a call runs only when the check before it passed.
[[noreturn]] void fail(const char* message) {
    throw HALException(message);
}

} // namespace

Win32Display::Win32Display(const DisplayDescriptor& descriptor)
    : Display(descriptor), wideTitle(nullptr), externalWindow(false), fullscreen(false) {
    // An adopted window is moved and resized, and SWP_NOZORDER keeps its place in the stacking
    // order. It gets no title, class or pixel format here.
    if (window) {
        externalWindow = true;
        dc = GetDC(window);
        SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER);
    } else {
        if (!title) {
            core::Debug::log(core::Debug::LEVEL_ERROR, "Display constructor failed (title error)\n");
            fail("Display constructor can not init a display");
        }
        size_t length = std::strlen(title);
        if (length == 0)
            fail("Display constructor can not init a display because title length is 0");
        try {
            // Two bytes for each unit and two for the terminator: a title of 4 characters takes 2
            // * 4 + 2 = 10 bytes.
            wideTitle = static_cast<WCHAR*>(core::MemoryManager::get()->hwMemAlloc(
                2 * static_cast<long long>(length) + 2, CONSTRUCTOR_TAG, 42));
        } catch (const core::MemoryManagerException&) {
            // An exception is turned into null, so both ways of running out of memory end in the
            // check below.
            wideTitle = nullptr;
        }
        if (!wideTitle) {
            core::Debug::log(core::Debug::LEVEL_ERROR, "Display constructor failed (title error)\n");
            fail("Display constructor can not init a display");
        }
        // The cast keeps bytes from 0x80 up positive: 0xE9 becomes 0x00E9, while a signed char
        // would give 0xFFE9.
        for (size_t i = 0; i < length; ++i)
            wideTitle[i] = static_cast<unsigned char>(title[i]);
        wideTitle[length] = 0;

        // Zero asks for the depth of the desktop, which is bits per pixel times planes, such as 32
        // * 1 = 32. The screen's device context is only borrowed and must be released.
        if (bitsPerPixel == 0) {
            HDC screen = GetDC(nullptr);
            bitsPerPixel =
                static_cast<unsigned char>(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES));
            ReleaseDC(nullptr, screen);
        }

        window = createWindow(x, y, width, height, windowedMode);
        if (!window) {
            // The title has to go before the throw, since no destructor runs. The 79 makes
            // freeWideTitle use the constructor's tag.
            freeWideTitle(79);
            fail("Display constructor can not create a window");
        }
        core::Debug::log(core::Debug::LEVEL_PLATFORM, "Display constructor ok (%d,%d,%d,%d (%dbit))\n", x, y,
                         width, height, bitsPerPixel);
        setPixelFormat();
    }

    try {
        // Mode 0 is full screen. setFullscreen sets the cursor itself, so only the windowed branch
        // calls ShowCursor.
        if (windowedMode == 0)
            setFullscreen(true, bitsPerPixel);
        else
            ShowCursor(showCursor);
    } catch (...) {
        // The destructor does not run for a failed constructor: leave no window behind.
        if (!externalWindow)
            closeOwnWindow();
        throw;
    }
    ShowWindow(window, SW_SHOWNORMAL);
}

Win32Display::~Win32Display() {
    if (externalWindow)
        return;
    // A destructor must not let an exception out, as that would end the program.
    try {
        closeOwnWindow();
    } catch (...) {
        core::Debug::log(core::Debug::LEVEL_ERROR, "HAL::deinitDisplay failed\n");
    }
}

bool Win32Display::closeOwnWindow() {
    // Full screen is left while the window still exists, because setFullscreen minimises it. When
    // full screen was not on, the call returns at once.
    if (windowedMode == 0) {
        try {
            setFullscreen(false, 0);
        } catch (const HALException&) {
            // Logged by setFullscreen; the window still goes.
        }
    }
    if (window && !DestroyWindow(window)) {
        freeWideTitle(135);
        core::Debug::log(core::Debug::LEVEL_ERROR, "HAL::deinitDisplay failed\n");
        core::Debug::log(core::Debug::LEVEL_ERROR, "HAL: can not close the window\n");
        return false;
    }
    window = nullptr;
    // A class can be unregistered only after its windows are gone, and the title is its name, so
    // the title is freed last.
    if (!UnregisterClassW(wideTitle, GetModuleHandleW(nullptr)))
        core::Debug::log(core::Debug::LEVEL_ERROR, "HAL::deinitDisplay UnregisterClass failed\n");
    core::Debug::log(core::Debug::LEVEL_PLATFORM, "HAL::deinitDisplay ok\n");
    freeWideTitle(139);
    return true;
}

// The line number goes to the memory manager and also picks the tag. A null title returns early,
// so a second call does nothing.
void Win32Display::freeWideTitle(int line) {
    if (!wideTitle)
        return;
    const char* tag = line == 79 ? CONSTRUCTOR_TAG : DESTRUCTOR_TAG;
    core::MemoryManager::get()->free(&wideTitle, tag, line);
    wideTitle = nullptr;
}

HWND Win32Display::createWindow(int x, int y, int width, int height, int windowedMode) {
    core::Debug::log(core::Debug::LEVEL_PLATFORM, "createWindow %d %d %d %d\n", x, y, width, height);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass;
    // The class is looked up first, so a title whose class is already registered does not register
    // it again.
    if (!GetClassInfoW(instance, wideTitle, &windowClass)) {
        std::memset(&windowClass, 0, sizeof windowClass);
        // CS_OWNDC gives the window a device context of its own, which lets dc be kept and used
        // after this method returns.
        windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
        windowClass.lpfnWndProc = &windowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = wideTitle;
        if (!RegisterClassW(&windowClass)) {
            core::Debug::log(core::Debug::LEVEL_ERROR, "Display constructor failed (window class error)\n");
            return nullptr;
        }
    }
    // Modes other than 0 and 1 give null, which the constructor turns into an exception.
    DWORD style;
    if (windowedMode == 1)
        style = WS_OVERLAPPEDWINDOW;
    else if (windowedMode == 0)
        style = WS_POPUP;
    else
        return nullptr;
    // The width grows by a frame on either side: 800 with a frame of 4 asks for 808.
    HWND created =
        CreateWindowExW(0, wideTitle, wideTitle, style, x, y, width + 2 * GetSystemMetrics(SM_CXSIZEFRAME),
                        height + GetSystemMetrics(SM_CYMIN), nullptr, nullptr, instance, nullptr);
    if (!created)
        return nullptr;
    SetFocus(created);
    dc = GetDC(created);
    core::Debug::log(core::Debug::LEVEL_PLATFORM, "createWindow ok\n");
    return created;
}

void Win32Display::setPixelFormat() {
    PIXELFORMATDESCRIPTOR descriptor;
    std::memset(&descriptor, 0, sizeof descriptor);
    // 40 is the size in bytes of a PIXELFORMATDESCRIPTOR.
    descriptor.nSize = 40;
    descriptor.nVersion = 1;
    descriptor.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    descriptor.iPixelType = PFD_TYPE_RGBA;
    descriptor.cRedBits = 8;
    descriptor.cGreenBits = 8;
    descriptor.cBlueBits = 8;
    descriptor.cAlphaBits = 8;
    descriptor.cDepthBits = bitsPerPixel;
    descriptor.cStencilBits = 8;
    descriptor.iLayerType = PFD_MAIN_PLANE;
    int format = ChoosePixelFormat(dc, &descriptor);
    SetPixelFormat(dc, format, &descriptor);
}

void Win32Display::setFullscreen(bool on, int bitsPerPixel) {
    if (fullscreen == on)
        return;
    // The flag is set before the mode changes because minimising can send WM_KILLFOCUS, and the
    // window procedure then calls this method again. That inner call finds the flag already equal
    // and returns.
    fullscreen = on;
    if (on) {
        core::Debug::log(core::Debug::LEVEL_PLATFORM, "setFullscreen ON\n");
        DEVMODEW mode;
        std::memset(&mode, 0, sizeof mode);
        mode.dmSize = sizeof mode;
        mode.dmBitsPerPel = static_cast<DWORD>(bitsPerPixel);
        mode.dmPelsWidth = static_cast<DWORD>(width);
        mode.dmPelsHeight = static_cast<DWORD>(height);
        // Names the members of mode that count; the others are ignored.
        mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        if (ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) {
            core::Debug::log(core::Debug::LEVEL_ERROR, "setFullscreen failed (check display resolution)!\n");
            fail("HAL: can not set fullscreen mode");
        }
        SetWindowPos(window, HWND_TOPMOST, 0, 0, width, height, SWP_SHOWWINDOW);
        ShowCursor(showCursor);
    } else {
        ShowWindow(window, SW_MINIMIZE);
        core::Debug::log(core::Debug::LEVEL_PLATFORM, "setFullscreen OFF\n");
        // A null mode returns the screen to the settings stored in the registry.
        if (ChangeDisplaySettingsW(nullptr, 0) != DISP_CHANGE_SUCCESSFUL) {
            core::Debug::log(core::Debug::LEVEL_ERROR, "setFullscreen OFF failed!\n");
            fail("HAL: can not set fullscreen OFF");
        }
        ShowCursor(TRUE);
    }
}

} // namespace HAL
