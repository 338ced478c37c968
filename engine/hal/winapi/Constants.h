/*
 * Lets the platform layer use Windows codes without the Windows headers. Each constant has the
 * type of the parameter it is compared with or passed as, so WindowProc.cpp can switch on messages
 * and keys without casts. Constants at namespace level are local to each source file, so several
 * files can include this header.
 */
#pragma once

// Message, key and system constants of the platform layer, with the Windows names and values.

#include "hal/winapi/Types.h"

namespace winapi {

// Window messages.
const UINT WM_NULL = 0x0000;
const UINT WM_CREATE = 0x0001;
// windowProc answers WM_DESTROY, WM_CLOSE and WM_QUIT alike, with a QUIT event.
const UINT WM_DESTROY = 0x0002;
const UINT WM_MOVE = 0x0003;
// lParam carries the client width in its low word and the height in its high word.
const UINT WM_SIZE = 0x0005;
const UINT WM_ACTIVATE = 0x0006;
const UINT WM_SETFOCUS = 0x0007;
const UINT WM_KILLFOCUS = 0x0008;
const UINT WM_PAINT = 0x000F;
const UINT WM_CLOSE = 0x0010;
const UINT WM_QUIT = 0x0012;
const UINT WM_SHOWWINDOW = 0x0018;
const UINT WM_NCLBUTTONDOWN = 0x00A1;
const UINT WM_KEYDOWN = 0x0100;
const UINT WM_KEYUP = 0x0101;
const UINT WM_CHAR = 0x0102;
// Keys pressed with Alt arrive as WM_SYSKEYDOWN instead of WM_KEYDOWN. windowProc has no case for
// them, so they go to default handling.
const UINT WM_SYSKEYDOWN = 0x0104;
const UINT WM_SYSKEYUP = 0x0105;
const UINT WM_MOUSEMOVE = 0x0200;
const UINT WM_LBUTTONDOWN = 0x0201;
const UINT WM_LBUTTONUP = 0x0202;
const UINT WM_RBUTTONDOWN = 0x0204;
const UINT WM_RBUTTONUP = 0x0205;
const UINT WM_MBUTTONDOWN = 0x0207;
const UINT WM_MBUTTONUP = 0x0208;
// wParam holds the signed delta in its high word. Unlike in the other mouse messages, lParam is a
// screen position.
const UINT WM_MOUSEWHEEL = 0x020A;
// Start of the range for an application's own messages.
const UINT WM_USER = 0x0400;

// PeekMessageW options.
const UINT PM_NOREMOVE = 0x0000;
// Takes the message out of the queue, where PM_NOREMOVE leaves it for the next call.
const UINT PM_REMOVE = 0x0001;

// Key-state flags in wParam of mouse messages.
const WPARAM MK_LBUTTON = 0x0001;
// The flags are single bits and can be combined: left button with Shift is 0x0005.
const WPARAM MK_RBUTTON = 0x0002;
const WPARAM MK_SHIFT = 0x0004;
const WPARAM MK_CONTROL = 0x0008;
const WPARAM MK_MBUTTON = 0x0010;

// Hit-test code in wParam of WM_NCLBUTTONDOWN.
const WPARAM HTCLIENT = 1;
// The title bar, where a press starts to move the window.
const WPARAM HTCAPTION = 2;

// One wheel notch.
const int WHEEL_DELTA = 120;

// Virtual-key codes; letters and digits are their upper-case ASCII codes.
const WPARAM VK_LBUTTON = 0x01;
const WPARAM VK_RBUTTON = 0x02;
const WPARAM VK_MBUTTON = 0x04;
const WPARAM VK_BACK = 0x08;
const WPARAM VK_TAB = 0x09;
const WPARAM VK_CLEAR = 0x0C;
const WPARAM VK_RETURN = 0x0D;
const WPARAM VK_SHIFT = 0x10;
const WPARAM VK_CONTROL = 0x11;
const WPARAM VK_MENU = 0x12;
const WPARAM VK_PAUSE = 0x13;
const WPARAM VK_CAPITAL = 0x14;
// keyIdOf in WindowProc.cpp translates this code and the four arrows; the others pass through as
// they are.
const WPARAM VK_ESCAPE = 0x1B;
const WPARAM VK_SPACE = 0x20;
const WPARAM VK_PRIOR = 0x21;
const WPARAM VK_NEXT = 0x22;
const WPARAM VK_END = 0x23;
const WPARAM VK_HOME = 0x24;
const WPARAM VK_LEFT = 0x25;
const WPARAM VK_UP = 0x26;
const WPARAM VK_RIGHT = 0x27;
const WPARAM VK_DOWN = 0x28;
const WPARAM VK_SNAPSHOT = 0x2C;
const WPARAM VK_INSERT = 0x2D;
const WPARAM VK_DELETE = 0x2E;
const WPARAM VK_LWIN = 0x5B;
const WPARAM VK_RWIN = 0x5C;
const WPARAM VK_APPS = 0x5D;
// The keypad digits follow one another, so digit n is 0x60 + n.
const WPARAM VK_NUMPAD0 = 0x60;
const WPARAM VK_NUMPAD1 = 0x61;
const WPARAM VK_NUMPAD2 = 0x62;
const WPARAM VK_NUMPAD3 = 0x63;
const WPARAM VK_NUMPAD4 = 0x64;
const WPARAM VK_NUMPAD5 = 0x65;
const WPARAM VK_NUMPAD6 = 0x66;
const WPARAM VK_NUMPAD7 = 0x67;
const WPARAM VK_NUMPAD8 = 0x68;
const WPARAM VK_NUMPAD9 = 0x69;
const WPARAM VK_MULTIPLY = 0x6A;
const WPARAM VK_ADD = 0x6B;
const WPARAM VK_SEPARATOR = 0x6C;
const WPARAM VK_SUBTRACT = 0x6D;
const WPARAM VK_DECIMAL = 0x6E;
const WPARAM VK_DIVIDE = 0x6F;
// Function key n is 0x70 + n - 1, so F10 is 0x79.
const WPARAM VK_F1 = 0x70;
const WPARAM VK_F2 = 0x71;
const WPARAM VK_F3 = 0x72;
const WPARAM VK_F4 = 0x73;
const WPARAM VK_F5 = 0x74;
const WPARAM VK_F6 = 0x75;
const WPARAM VK_F7 = 0x76;
const WPARAM VK_F8 = 0x77;
const WPARAM VK_F9 = 0x78;
const WPARAM VK_F10 = 0x79;
const WPARAM VK_F11 = 0x7A;
const WPARAM VK_F12 = 0x7B;
const WPARAM VK_NUMLOCK = 0x90;
const WPARAM VK_SCROLL = 0x91;
// WM_KEYDOWN reports VK_SHIFT, VK_CONTROL or VK_MENU for either side, not these codes.
const WPARAM VK_LSHIFT = 0xA0;
const WPARAM VK_RSHIFT = 0xA1;
const WPARAM VK_LCONTROL = 0xA2;
const WPARAM VK_RCONTROL = 0xA3;
const WPARAM VK_LMENU = 0xA4;
const WPARAM VK_RMENU = 0xA5;
// The characters noted here are those of the US layout; other layouts place other characters on
// these keys.
const WPARAM VK_OEM_1 = 0xBA;      // ;:
const WPARAM VK_OEM_PLUS = 0xBB;   // =+
const WPARAM VK_OEM_COMMA = 0xBC;  // ,<
const WPARAM VK_OEM_MINUS = 0xBD;  // -_
const WPARAM VK_OEM_PERIOD = 0xBE; // .>
const WPARAM VK_OEM_2 = 0xBF;      // /?
const WPARAM VK_OEM_3 = 0xC0;      // `~
const WPARAM VK_OEM_4 = 0xDB;      // [{
const WPARAM VK_OEM_5 = 0xDC;      // \|
const WPARAM VK_OEM_6 = 0xDD;      // ]}
const WPARAM VK_OEM_7 = 0xDE;      // '"
const WPARAM VK_OEM_102 = 0xE2;

// Error codes of GetLastError.
const DWORD ERROR_SUCCESS = 0;
const DWORD ERROR_FILE_NOT_FOUND = 2;
const DWORD ERROR_ACCESS_DENIED = 5;
const DWORD ERROR_INVALID_HANDLE = 6;
const DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
const DWORD ERROR_GEN_FAILURE = 31;
const DWORD ERROR_INVALID_PARAMETER = 87;

// Console.
const DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
// The negative ids wrap to large unsigned values: -11 becomes 0xFFFFFFF5.
const DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
const DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);
const DWORD ATTACH_PARENT_PROCESS = static_cast<DWORD>(-1);

// Multimedia joystick results.
const MMRESULT JOYERR_NOERROR = 0;
// readGamepad treats any result other than JOYERR_NOERROR as a failed read.
const MMRESULT JOYERR_PARMS = 165;
const MMRESULT JOYERR_NOCANDO = 166;
const MMRESULT JOYERR_UNPLUGGED = 167;

} // namespace winapi
