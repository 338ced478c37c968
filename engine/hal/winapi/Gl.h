#pragma once

// Pixel formats, WGL rendering contexts and buffer swaps over SDL's OpenGL calls.

#include "hal/winapi/Types.h"

namespace winapi {

typedef void (*PROC)();

// Pixel-format flags and kinds.
const DWORD PFD_DOUBLEBUFFER = 0x00000001;
const DWORD PFD_DRAW_TO_WINDOW = 0x00000004;
const DWORD PFD_SUPPORT_OPENGL = 0x00000020;
const BYTE PFD_TYPE_RGBA = 0;
const BYTE PFD_MAIN_PLANE = 0;

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};

// The one format a window offers: 8-bit RGBA, depth 24, stencil 8, double buffered.
// 1 for a window's device context that asks for OpenGL, else 0.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor);
// Records the format on the device context; a depth above 24 is recorded as 24.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor);
// 0 while none is set.
int GetPixelFormat(HDC dc);
// The recorded descriptor; FALSE while none is set.
BOOL getRecordedPixelFormat(HDC dc, PIXELFORMATDESCRIPTOR* descriptor);

BOOL SwapBuffers(HDC dc);

// A compatibility-profile context for the device context's window, which must carry a pixel
// format. Unlike SDL's call it leaves the current context as it was.
HGLRC wglCreateContext(HDC dc);
// Null, null makes no context current.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
HDC wglGetCurrentDC();
HGLRC wglGetCurrentContext();
BOOL wglDeleteContext(HGLRC context);
// Null unless the current context's version or extension string offers the name.
PROC wglGetProcAddress(const char* name);

} // namespace winapi
