/*
 * Defines the integers, handles and records that the platform layer shares, with helpers that pack
 * two 16-bit halves into a message parameter and take them out again. A handle is a pointer to a
 * struct type of its own, so the compiler refuses a device context where a GL context is expected;
 * HMODULE and HCURSOR are only second names.
 */
#pragma once

// Basic types, handles and records of the platform layer, with the Windows names.

#include <cstdint>

namespace winapi {

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned int UINT;
// DWORD and LONG have a fixed width of 32 bits, even where the platform's long has 64.
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::int16_t SHORT;
typedef unsigned short WCHAR; // one UTF-16 unit
typedef unsigned short ATOM;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t UINT_PTR;
// Message parameters are as wide as a pointer, so they can carry one.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef UINT MMRESULT;

typedef void* HANDLE;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;

const BOOL FALSE = 0;
const BOOL TRUE = 1;

// A window handle points at the window's record (WindowRecord.h).
struct WindowRecord;
typedef WindowRecord* HWND;

// Handles whose records belong to the window, class and GL code.
struct HDC__;
struct HGLRC__;
struct HINSTANCE__;
struct HMENU__;
struct HICON__;
struct HBRUSH__;
typedef HDC__* HDC;
typedef HGLRC__* HGLRC;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef HMENU__* HMENU;
typedef HICON__* HICON;
typedef HICON HCURSOR;
typedef HBRUSH__* HBRUSH;

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct POINT {
    LONG x;
    LONG y;
};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

// QuadPart overlays both halves; on a little-endian machine LowPart is its low half.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    std::int64_t QuadPart;
};

// Word access to message parameters.
inline WORD LOWORD(UINT_PTR value) {
    return static_cast<WORD>(value & 0xFFFF);
}
inline WORD HIWORD(UINT_PTR value) {
    return static_cast<WORD>((value >> 16) & 0xFFFF);
}
// The cast to SHORT restores the sign: a low word of 0xFFF6 gives -10, not 65526.
inline int GET_X_LPARAM(LPARAM value) {
    return static_cast<SHORT>(LOWORD(static_cast<UINT_PTR>(value)));
}
inline int GET_Y_LPARAM(LPARAM value) {
    return static_cast<SHORT>(HIWORD(static_cast<UINT_PTR>(value)));
}
inline SHORT GET_WHEEL_DELTA_WPARAM(WPARAM value) {
    return static_cast<SHORT>(HIWORD(value));
}
// Both halves become unsigned 32-bit values before the shift, so a high word of 0x8000 or more
// does not overflow int. Low 5 and high 0xFFFF give 0xFFFF0005, with zeros above bit 31.
inline LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}
inline WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

} // namespace winapi
