#pragma once

// Window classes, windows, device contexts, screen metrics and modes, and the cursor.
// Windows are hidden SDL windows with an OpenGL attribute set; the client area is the
// requested size, because the window manager frames outside it.

#include "hal/winapi/Types.h"

namespace winapi {

// Class styles.
const UINT CS_VREDRAW = 0x0001;
const UINT CS_HREDRAW = 0x0002;
const UINT CS_OWNDC = 0x0020;

// Window styles.
const DWORD WS_OVERLAPPED = 0x00000000;
const DWORD WS_MAXIMIZEBOX = 0x00010000;
const DWORD WS_MINIMIZEBOX = 0x00020000;
const DWORD WS_THICKFRAME = 0x00040000;
const DWORD WS_SYSMENU = 0x00080000;
const DWORD WS_CAPTION = 0x00C00000;
const DWORD WS_VISIBLE = 0x10000000;
const DWORD WS_POPUP = 0x80000000;
const DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

const int CW_USEDEFAULT = static_cast<int>(0x80000000);

// ShowWindow commands.
const int SW_HIDE = 0;
const int SW_SHOWNORMAL = 1;
const int SW_SHOWMINIMIZED = 2;
const int SW_SHOW = 5;
const int SW_MINIMIZE = 6;
const int SW_RESTORE = 9;

// SetWindowPos.
const UINT SWP_NOSIZE = 0x0001;
const UINT SWP_NOMOVE = 0x0002;
const UINT SWP_NOZORDER = 0x0004;
const UINT SWP_SHOWWINDOW = 0x0040;
const UINT SWP_HIDEWINDOW = 0x0080;
extern const HWND HWND_TOP;
extern const HWND HWND_TOPMOST;
extern const HWND HWND_NOTOPMOST;

// WM_SIZE kinds in wParam.
const WPARAM SIZE_RESTORED = 0;
const WPARAM SIZE_MINIMIZED = 1;
const WPARAM SIZE_MAXIMIZED = 2;

// GetSystemMetrics indices.
const int SM_CXSCREEN = 0;
const int SM_CYSCREEN = 1;
const int SM_CYMIN = 29;
const int SM_CXSIZEFRAME = 32;
const int SM_CYSIZEFRAME = 33;

// GetDeviceCaps indices.
const int HORZRES = 8;
const int VERTRES = 10;
const int BITSPIXEL = 12;
const int PLANES = 14;

// Display modes.
const DWORD DM_BITSPERPEL = 0x00040000;
const DWORD DM_PELSWIDTH = 0x00080000;
const DWORD DM_PELSHEIGHT = 0x00100000;
const DWORD CDS_FULLSCREEN = 0x00000004;
const LONG DISP_CHANGE_SUCCESSFUL = 0;
const LONG DISP_CHANGE_FAILED = -1;
const LONG DISP_CHANGE_BADMODE = -2;

// Errors of the window calls.
const DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
const DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
const DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
const DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};

// A display mode record of 220 bytes; the fields this layer reads are named.
struct DEVMODEW {
    WCHAR dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    BYTE dmPositionAndOrientation[16];
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    WCHAR dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmReserved[8];
};

HMODULE GetModuleHandleW(LPCWSTR moduleName);

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* windowClass);
ATOM RegisterClassW(const WNDCLASSW* windowClass);
// Fails with ERROR_CLASS_HAS_WINDOWS while a window of the class exists.
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);

// Creates a hidden SDL window of the class. The outer size is the client size; a popup is
// borderless, a sizing frame makes it resizable. Null on failure.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Sends WM_DESTROY, then frees the window and drops its queued messages.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// Returns whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
HWND SetFocus(HWND window);
HWND GetFocus();
BOOL SetForegroundWindow(HWND window);
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();
// The client area; 0 x 0 while the window is minimised.
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ScreenToClient(HWND window, POINT* point);

// A window's own device context, or the screen's for a null window.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
HWND WindowFromDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);

// Screen size from SDL; frame metrics are 0.
int GetSystemMetrics(int index);

// CDS_FULLSCREEN with a mode: every popup window goes full screen in that mode when the
// screen offers it, else DISP_CHANGE_BADMODE. A null mode returns every window to the
// desktop.
LONG ChangeDisplaySettingsW(DEVMODEW* mode, DWORD flags);

// Raises or lowers the display counter; the cursor shows while it is 0 or more.
int ShowCursor(BOOL show);

} // namespace winapi
