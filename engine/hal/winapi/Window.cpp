/*
 * Implements window classes, windows, device contexts, focus, mouse capture and display modes on
 * top of SDL windows. A class has to be registered before CreateWindowExW can use it, and the
 * window record made there enters a registry that tells live handles from stale ones. The record
 * owns its device context and a private state block, and DestroyWindow frees them together. When
 * SDL stops, the SDL windows go but the records stay, so code that uses a window's SDL window must
 * first test it for null.
 */
#include "hal/winapi/Window.h"

#include "hal/winapi/Constants.h"
#include "hal/winapi/DeviceContext.h"
#include "hal/winapi/Errors.h"
#include "hal/winapi/Messages.h"
#include "hal/winapi/Sdl.h"
#include "hal/winapi/SdlEvents.h"
#include "hal/winapi/Utf8.h"
#include "hal/winapi/WindowEvents.h"
#include "hal/winapi/WindowRecord.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

namespace winapi {

const HWND HWND_TOP = nullptr;
// This and HWND_NOTOPMOST are marker values that SetWindowPos compares; no record lies behind
// them, so they must not be dereferenced.
const HWND HWND_TOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-2));

struct WindowClassRecord {
    // Owns the text that windowClass.lpszClassName points at, so it must not change after
    // registration.
    std::u16string name;
    WNDCLASSW windowClass;
    ATOM atom;
    int windows; // live windows of the class
};

namespace {

// What the window code keeps per window beyond the shared record.
struct WindowState {
    bool minimised = false;
    bool fullscreen = false;
};

// The registries live until the process ends, after every static destructor.
std::vector<WindowClassRecord*>& classes = *new std::vector<WindowClassRecord*>();
std::vector<HWND>& windows = *new std::vector<HWND>();
// The first class gets 0xC000 and the next 0xC001; unregistering a class does not give its number
// back.
ATOM nextAtom = 0xC000;
HWND focusWindow = nullptr;
HWND captureWindow = nullptr;
// The cursor is shown while this is 0 or more.
int cursorCounter = 0;
// Only its address is used, as a module handle that is not null.
char moduleToken;
bool glLibraryHeld = false;
// Its window stays null, so sdlWindowOf gives null for it and the GL code refuses to swap or to
// create a context on it.
HDC__ screenDC;

std::u16string toU16(LPCWSTR text) {
    std::u16string result;
    if (text)
        for (; *text; ++text)
            result.push_back(static_cast<char16_t>(*text));
    return result;
}

// Class names compare without regard to ASCII case, as the system does.
bool sameName(const std::u16string& a, LPCWSTR b) {
    std::u16string other = toU16(b);
    if (a.size() != other.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = other[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char16_t>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char16_t>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

WindowClassRecord* findClass(LPCWSTR name) {
    if (!name)
        return nullptr;
    for (WindowClassRecord* record : classes)
        if (sameName(record->name, name))
            return record;
    return nullptr;
}

// Only for a live window: CreateWindowExW allocates the state behind userData and DestroyWindow
// deletes it.
WindowState& stateOf(HWND window) {
    return *static_cast<WindowState*>(window->userData);
}

// The registry is searched before the record is read, so a stale handle is compared only as an
// address. The flag covers the time inside DestroyWindow when the record is still registered but
// no longer usable.
bool liveWindow(HWND window) {
    return window && std::find(windows.begin(), windows.end(), window) != windows.end() && !window->destroyed;
}

bool checkWindow(HWND window) {
    if (liveWindow(window))
        return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

// Starts SDL video if needed, so the screen can be measured before a window exists. Only display 0
// is asked.
bool desktopMode(SDL_DisplayMode* mode) {
    return requireSdl(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, mode) == 0;
}

// Bits per pixel as the system counts them: 32 for 8-bit RGB in four bytes.
int bitsOf(std::uint32_t format) {
    return SDL_BYTESPERPIXEL(format) * 8;
}

// SDL windows go before SDL stops; the records stay valid handles without them.
void releaseSdlWindows() {
    glLibraryHeld = false; // SDL unloads it when it stops
    for (HWND window : windows) {
        if (window->sdlWindow) {
            // Has to run while the SDL window still exists, since a context may be current on it.
            releaseContextsOn(window->dc);
            SDL_DestroyWindow(window->sdlWindow);
            window->sdlWindow = nullptr;
            // windowFromSdlId refuses id 0, so an SDL event can no longer lead to this record.
            window->sdlWindowId = 0;
        }
    }
}

// Reads the size back from SDL, which may differ from what was asked for. The outer size is set
// equal to the client size because the frame is not counted. Without an SDL window the last known
// size stays.
void syncClientSize(HWND window) {
    if (!window->sdlWindow)
        return;
    SDL_GetWindowSize(window->sdlWindow, &window->clientWidth, &window->clientHeight);
    window->width = window->clientWidth;
    window->height = window->clientHeight;
}

} // namespace

HWND windowFromSdlId(std::uint32_t id) {
    if (id == 0)
        return nullptr;
    for (HWND window : windows)
        if (window->sdlWindowId == id && !window->destroyed)
            return window;
    return nullptr;
}

void setWindowMinimised(HWND window, bool minimised) {
    if (liveWindow(window))
        stateOf(window).minimised = minimised;
}

bool isWindowMinimised(HWND window) {
    return liveWindow(window) && stateOf(window).minimised;
}

HWND focusedWindow() {
    return focusWindow;
}

// Only records the window. Unlike SetFocus it neither checks the handle nor raises the window.
void setFocusedWindow(HWND window) {
    focusWindow = window;
}

// Also null once SDL has stopped, although the window's handle is still valid then. The device
// context is read directly, so it must not be used after its window has been destroyed.
SDL_Window* sdlWindowOf(HDC dc) {
    if (!dc || !liveWindow(dc->window))
        return nullptr;
    return dc->window->sdlWindow;
}

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
    if (moduleName)
        return nullptr;
    return reinterpret_cast<HMODULE>(&moduleToken);
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* windowClass) {
    WindowClassRecord* record = findClass(className);
    if (!record) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (windowClass)
        *windowClass = record->windowClass;
    return TRUE;
}

ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpszClassName[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Names that differ only in ASCII case clash here.
    if (findClass(windowClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClassRecord* record = new WindowClassRecord();
    record->name = toU16(windowClass->lpszClassName);
    record->windowClass = *windowClass;
    record->atom = nextAtom++;
    record->windows = 0;
    classes.push_back(record);
    // The stored name must outlive the caller's text.
    record->windowClass.lpszClassName = reinterpret_cast<LPCWSTR>(record->name.c_str());
    return record->atom;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    WindowClassRecord* record = findClass(className);
    if (!record) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Window records point at their class record, so it may be freed only when no window uses it.
    if (record->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    classes.erase(std::find(classes.begin(), classes.end(), record));
    delete record;
    return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND, HMENU, HINSTANCE instance, LPVOID) {
    WindowClassRecord* windowClass = findClass(className);
    if (!windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return nullptr;
    }
    if (!requireSdl(SDL_INIT_VIDEO)) {
        SetLastError(ERROR_GEN_FAILURE);
        return nullptr;
    }
    // Repeated for each window; setting the same translator or registering the same handler again
    // changes nothing.
    setEventTranslator(&translateWindowEvent);
    addSdlStopHandler(&releaseSdlWindows);
    // SDL unloads the GL library with its last GL window; hold it for as long as SDL runs,
    // so contexts come and go without reloading the driver.
    if (!glLibraryHeld)
        glLibraryHeld = SDL_GL_LoadLibrary(nullptr) == 0;

    // SDL reads these attributes when it creates the window and its contexts, so they must be set
    // before SDL_CreateWindow. The reset clears values left from elsewhere. They describe the one
    // format that ChoosePixelFormat offers, and wglCreateContext relies on them.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // The window starts hidden, as its record does, and ShowWindow below shows it when the style
    // asks for that.
    std::uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (style & WS_POPUP)
        flags |= SDL_WINDOW_BORDERLESS;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    int sdlX = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x;
    int sdlY = y == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y;
    // SDL gets at least 1 by 1: a width of 0 or -5 becomes 1, and the default size is 640 by 480.
    int w = std::max(width == CW_USEDEFAULT ? 640 : width, 1);
    int h = std::max(height == CW_USEDEFAULT ? 480 : height, 1);
    SDL_Window* sdlWindow = SDL_CreateWindow(utf16ToUtf8(windowName).c_str(), sdlX, sdlY, w, h, flags);
    if (!sdlWindow) {
        SetLastError(ERROR_GEN_FAILURE);
        return nullptr;
    }

    HWND window = new WindowRecord();
    window->wndproc = windowClass->windowClass.lpfnWndProc;
    window->windowClass = windowClass;
    window->sdlWindow = sdlWindow;
    window->sdlWindowId = SDL_GetWindowID(sdlWindow);
    window->instance = instance;
    window->style = style;
    window->exStyle = exStyle;
    // The position is read back because SDL or the window manager may have chosen another one,
    // above all for the default.
    SDL_GetWindowPosition(sdlWindow, &window->x, &window->y);
    syncClientSize(window);
    // The state, the device context and the registry entry must all be in place before ShowWindow,
    // which refuses an unregistered window and reads the state.
    window->userData = new WindowState();
    window->dc = new HDC__();
    window->dc->window = window;
    windows.push_back(window);
    ++windowClass->windows;

    // Brings SDL in line with ShowCursor calls made before video was running, when only the
    // counter changed.
    SDL_ShowCursor(cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    if (style & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    return window;
}

BOOL DestroyWindow(HWND window) {
    if (!checkWindow(window))
        return FALSE;
    // Sent while the window is still live, so that the procedure can use its handle and device
    // context.
    SendMessageW(window, WM_DESTROY, 0, 0);
    // From here on the handle fails each liveness check, though the record stays in memory until
    // the end of this method.
    window->destroyed = true;
    if (focusWindow == window)
        focusWindow = nullptr;
    if (captureWindow == window)
        ReleaseCapture();
    // Comes after WM_DESTROY, so that messages the procedure posted to its own window are dropped
    // as well. A queued message would otherwise keep a pointer to the freed record.
    removeMessagesFor(window);
    // The GL code may hold this device context as the current one, so it must let go before the
    // SDL window and the device context are destroyed.
    releaseContextsOn(window->dc);
    if (window->sdlWindow)
        SDL_DestroyWindow(window->sdlWindow);
    --window->windowClass->windows;
    windows.erase(std::find(windows.begin(), windows.end(), window));
    delete window->dc;
    delete static_cast<WindowState*>(window->userData);
    delete window;
    return TRUE;
}

BOOL IsWindow(HWND window) {
    return liveWindow(window) ? TRUE : FALSE;
}

// Returns whether the window was visible before the call, not whether the command worked. The
// record is updated even when SDL has stopped and no SDL window is left.
BOOL ShowWindow(HWND window, int command) {
    if (!checkWindow(window))
        return FALSE;
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    SDL_Window* sdlWindow = window->sdlWindow;
    WindowState& state = stateOf(window);
    switch (command) {
    case SW_HIDE:
        if (sdlWindow)
            SDL_HideWindow(sdlWindow);
        window->visible = false;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (sdlWindow) {
            // SW_MINIMIZE leaves the visible flag alone; only SW_SHOWMINIMIZED also shows a hidden
            // window.
            if (command == SW_SHOWMINIMIZED)
                SDL_ShowWindow(sdlWindow);
            SDL_MinimizeWindow(sdlWindow);
        }
        if (command == SW_SHOWMINIMIZED)
            window->visible = true;
        state.minimised = true;
        break;
    // Any other command shows the window. SW_SHOW leaves a minimised window minimised, while the
    // rest also restore it.
    default:
        if (sdlWindow) {
            SDL_ShowWindow(sdlWindow);
            if (state.minimised && command != SW_SHOW)
                SDL_RestoreWindow(sdlWindow);
        }
        if (command != SW_SHOW)
            state.minimised = false;
        window->visible = true;
        break;
    }
    return wasVisible;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    if (!checkWindow(window))
        return FALSE;
    SDL_Window* sdlWindow = window->sdlWindow;
    if (sdlWindow) {
        if (!(flags & SWP_NOMOVE)) {
            SDL_SetWindowPosition(sdlWindow, x, y);
            window->x = x;
            window->y = y;
        }
        if (!(flags & SWP_NOSIZE)) {
            SDL_SetWindowSize(sdlWindow, std::max(width, 1), std::max(height, 1));
            // SDL may have settled on another size than the one asked for, so the record takes
            // SDL's.
            syncClientSize(window);
        }
        // Only the two topmost markers have an effect. HWND_TOP or another window's handle leaves
        // the stacking order as it is.
        if (!(flags & SWP_NOZORDER)) {
            if (insertAfter == HWND_TOPMOST)
                SDL_SetWindowAlwaysOnTop(sdlWindow, SDL_TRUE);
            else if (insertAfter == HWND_NOTOPMOST)
                SDL_SetWindowAlwaysOnTop(sdlWindow, SDL_FALSE);
        }
    }
    // Runs after the move and resize, so a hidden window appears in its new place. If both flags
    // are given, showing wins.
    if (flags & SWP_SHOWWINDOW) {
        if (sdlWindow)
            SDL_ShowWindow(sdlWindow);
        window->visible = true;
    } else if (flags & SWP_HIDEWINDOW) {
        if (sdlWindow)
            SDL_HideWindow(sdlWindow);
        window->visible = false;
    }
    return TRUE;
}

// The focus follows SDL's focus events; a visible window is raised towards it.
HWND SetFocus(HWND window) {
    HWND previous = focusWindow;
    if (!window) {
        focusWindow = nullptr;
        return previous;
    }
    if (!checkWindow(window))
        return nullptr;
    focusWindow = window;
    // A window that already has the input focus is not raised again. A hidden one is only
    // recorded, because raising it has to wait until it is shown.
    if (window->visible && window->sdlWindow &&
        !(SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_INPUT_FOCUS))
        SDL_RaiseWindow(window->sdlWindow);
    return previous;
}

HWND GetFocus() {
    return focusWindow;
}

// Raises the window under the same conditions as SetFocus but leaves focusWindow as it is.
BOOL SetForegroundWindow(HWND window) {
    if (!checkWindow(window))
        return FALSE;
    if (window->visible && window->sdlWindow &&
        !(SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_INPUT_FOCUS))
        SDL_RaiseWindow(window->sdlWindow);
    return TRUE;
}

HWND SetCapture(HWND window) {
    HWND previous = captureWindow;
    // A null or dead handle changes nothing; only ReleaseCapture ends a capture.
    if (!liveWindow(window))
        return previous;
    captureWindow = window;
    // SDL captures only for a window with the input focus; otherwise the record is enough.
    SDL_CaptureMouse(SDL_TRUE);
    return previous;
}

BOOL ReleaseCapture() {
    // When video is not running only the record is cleared. DestroyWindow also comes here for the
    // window that holds the capture.
    if (captureWindow && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
    captureWindow = nullptr;
    return TRUE;
}

HWND GetCapture() {
    return captureWindow;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    if (!checkWindow(window) || !rect)
        return FALSE;
    rect->left = 0;
    rect->top = 0;
    // A minimised window reports an empty area, whatever size SDL still keeps for it.
    if (stateOf(window).minimised) {
        rect->right = 0;
        rect->bottom = 0;
        return TRUE;
    }
    syncClientSize(window);
    rect->right = window->clientWidth;
    rect->bottom = window->clientHeight;
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    if (!checkWindow(window) || !rect)
        return FALSE;
    if (window->sdlWindow)
        SDL_GetWindowPosition(window->sdlWindow, &window->x, &window->y);
    syncClientSize(window);
    rect->left = window->x;
    rect->top = window->y;
    // Right and bottom lie just outside the window: x 100 and width 640 give 740.
    rect->right = window->x + window->width;
    rect->bottom = window->y + window->height;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (!checkWindow(window) || !point)
        return FALSE;
    // The window may have been moved since the last call, so its position is refreshed first. With
    // the window at x 100, a screen x of 150 becomes 50.
    if (window->sdlWindow)
        SDL_GetWindowPosition(window->sdlWindow, &window->x, &window->y);
    point->x -= window->x;
    point->y -= window->y;
    return TRUE;
}

HDC GetDC(HWND window) {
    if (!window)
        return &screenDC;
    if (!checkWindow(window))
        return nullptr;
    // A window has one device context for its whole life, so a pixel format set on it is still
    // there at the next GetDC. For the same reason ReleaseDC frees nothing.
    return window->dc;
}

int ReleaseDC(HWND, HDC dc) {
    return dc ? 1 : 0;
}

HWND WindowFromDC(HDC dc) {
    if (!dc || !liveWindow(dc->window))
        return nullptr;
    return dc->window;
}

// The device context is ignored: the answers describe the desktop mode of display 0, and are 0
// when SDL cannot give it.
int GetDeviceCaps(HDC, int index) {
    SDL_DisplayMode mode;
    switch (index) {
    case PLANES:
        return 1;
    case BITSPIXEL:
        return desktopMode(&mode) ? bitsOf(mode.format) : 0;
    case HORZRES:
        return desktopMode(&mode) ? mode.w : 0;
    case VERTRES:
        return desktopMode(&mode) ? mode.h : 0;
    default:
        return 0;
    }
}

int GetSystemMetrics(int index) {
    SDL_DisplayMode mode;
    switch (index) {
    case SM_CXSCREEN:
        return desktopMode(&mode) ? mode.w : 0;
    case SM_CYSCREEN:
        return desktopMode(&mode) ? mode.h : 0;
    default:
        return 0; // frame metrics: the window manager frames outside the client area
    }
}

// A null mode takes the windows out of fullscreen. Otherwise the wanted size and depth are matched
// against the modes of display 0, and the popup windows are switched to the match.
LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD) {
    if (!mode) {
        for (HWND window : windows) {
            WindowState& state = stateOf(window);
            if (state.fullscreen && window->sdlWindow)
                SDL_SetWindowFullscreen(window->sdlWindow, 0);
            state.fullscreen = false;
        }
        return DISP_CHANGE_SUCCESSFUL;
    }
    SDL_DisplayMode desktop;
    if (!desktopMode(&desktop))
        return DISP_CHANGE_FAILED;
    // A value whose flag is missing from dmFields falls back to the desktop's. On a 1920 by 1080
    // desktop, a width of 1280 without a height asks for 1280 by 1080.
    int width = (mode->dmFields & DM_PELSWIDTH) ? static_cast<int>(mode->dmPelsWidth) : desktop.w;
    int height = (mode->dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode->dmPelsHeight) : desktop.h;
    int bits =
        (mode->dmFields & DM_BITSPERPEL) ? static_cast<int>(mode->dmBitsPerPel) : bitsOf(desktop.format);
    SDL_DisplayMode chosen;
    bool found = false;
    // The desktop's own mode is tried first, so a request for the same size and depth also keeps
    // its refresh rate. Otherwise the first match in SDL's list is taken.
    if (desktop.w == width && desktop.h == height && bitsOf(desktop.format) == bits) {
        chosen = desktop;
        found = true;
    }
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count && !found; ++i) {
        SDL_DisplayMode candidate;
        if (SDL_GetDisplayMode(0, i, &candidate) == 0 && candidate.w == width && candidate.h == height &&
            bitsOf(candidate.format) == bits) {
            chosen = candidate;
            found = true;
        }
    }
    if (!found)
        return DISP_CHANGE_BADMODE;
    for (HWND window : windows) {
        // Windows without the popup style stay as they are. With no popup window the call still
        // succeeds, so it then only tells whether the mode exists.
        if (!(window->style & WS_POPUP) || !window->sdlWindow)
            continue;
        // The mode is set first because SDL uses it on entering fullscreen. After a failure,
        // windows switched earlier in the loop keep their fullscreen flag, and a call with a null
        // mode takes them back.
        if (SDL_SetWindowDisplayMode(window->sdlWindow, &chosen) != 0 ||
            SDL_SetWindowFullscreen(window->sdlWindow, SDL_WINDOW_FULLSCREEN) != 0)
            return DISP_CHANGE_FAILED;
        stateOf(window).fullscreen = true;
    }
    return DISP_CHANGE_SUCCESSFUL;
}

// Calls are counted, so two hides need two shows: from 0 the counter goes to -1, -2, -1 and 0, and
// only the last step shows the cursor again.
int ShowCursor(BOOL show) {
    cursorCounter += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursorCounter;
}

} // namespace winapi
