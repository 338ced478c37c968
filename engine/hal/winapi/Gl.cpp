/*
 * Runs WGL-style rendering contexts on SDL's GL contexts. A pixel format is first recorded on a
 * window's device context, then a context is created from it and made current, and only then can
 * entry points be looked up. Context handles are heap records in one registry, which tells live
 * handles from stale ones, and the current pair is tracked here beside SDL's own. A stop handler
 * deletes the SDL contexts before SDL stops, so a record can outlive its context: it can no longer
 * be made current, but it can still be deleted.
 */
#include "hal/winapi/Gl.h"

#include "hal/winapi/Constants.h"
#include "hal/winapi/DeviceContext.h"
#include "hal/winapi/Errors.h"
#include "hal/winapi/Sdl.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace winapi {

struct HGLRC__ {
    SDL_GLContext context = nullptr; // null once SDL has stopped
    SDL_Window* window = nullptr;    // the window it was made for
};

namespace {

const DWORD ERROR_INVALID_PIXEL_FORMAT = 2000;

// Lives until the process ends, after every static destructor.
std::vector<HGLRC>& contexts = *new std::vector<HGLRC>();
// Set and cleared together with currentContext; both are null while nothing is current.
HDC currentDC = nullptr;
HGLRC currentContext = nullptr;

// Where an entry point comes from: the core version that has it (major * 10 + minor, 0 for
// none) or an extension that offers it under this name.
struct EntryPoint {
    const char* name;
    int coreVersion;
    // Either one is enough; null marks a free slot.
    const char* extensions[2];
};

const char* const FRAMEBUFFER_ARB = "GL_ARB_framebuffer_object";
const char* const FRAMEBUFFER_EXT = "GL_EXT_framebuffer_object";
const char* const BUFFER_ARB = "GL_ARB_vertex_buffer_object";

// A core name and its suffixed twin have separate rows because they come from different places:
// glBufferSubData needs version 1.5, while glBufferSubDataARB needs the extension, whatever the
// version. The framebuffer names without a suffix come with version 3.0 or with the ARB extension.
const EntryPoint entryPoints[] = {
    {"glActiveTexture", 13, {nullptr, nullptr}},
    {"glClientActiveTexture", 13, {nullptr, nullptr}},
    {"glBindBuffer", 15, {nullptr, nullptr}},
    {"glBufferData", 15, {nullptr, nullptr}},
    {"glBufferSubData", 15, {nullptr, nullptr}},
    {"glGenBuffers", 15, {nullptr, nullptr}},
    {"glDeleteBuffers", 15, {nullptr, nullptr}},
    {"glMapBuffer", 15, {nullptr, nullptr}},
    {"glUnmapBuffer", 15, {nullptr, nullptr}},
    {"glBufferSubDataARB", 0, {BUFFER_ARB, nullptr}},
    {"glMapBufferARB", 0, {BUFFER_ARB, nullptr}},
    {"glUnmapBufferARB", 0, {BUFFER_ARB, nullptr}},
    {"glUseProgram", 20, {nullptr, nullptr}},
    {"glGetUniformLocation", 20, {nullptr, nullptr}},
    {"glGetAttribLocation", 20, {nullptr, nullptr}},
    {"glCreateProgram", 20, {nullptr, nullptr}},
    {"glUniform1iv", 20, {nullptr, nullptr}},
    {"glUniform1i", 20, {nullptr, nullptr}},
    {"glUniform1fv", 20, {nullptr, nullptr}},
    {"glUniform1f", 20, {nullptr, nullptr}},
    {"glUniform2f", 20, {nullptr, nullptr}},
    {"glUniform3f", 20, {nullptr, nullptr}},
    {"glUniform4f", 20, {nullptr, nullptr}},
    {"glUniformMatrix4fv", 20, {nullptr, nullptr}},
    {"glEnableVertexAttribArray", 20, {nullptr, nullptr}},
    {"glVertexAttribPointer", 20, {nullptr, nullptr}},
    {"glDisableVertexAttribArray", 20, {nullptr, nullptr}},
    {"glDeleteProgram", 20, {nullptr, nullptr}},
    {"glDetachShader", 20, {nullptr, nullptr}},
    {"glGetProgramInfoLog", 20, {nullptr, nullptr}},
    {"glGetProgramiv", 20, {nullptr, nullptr}},
    {"glLinkProgram", 20, {nullptr, nullptr}},
    {"glValidateProgram", 20, {nullptr, nullptr}},
    {"glIsProgram", 20, {nullptr, nullptr}},
    {"glAttachShader", 20, {nullptr, nullptr}},
    {"glIsShader", 20, {nullptr, nullptr}},
    {"glCreateShader", 20, {nullptr, nullptr}},
    {"glDeleteShader", 20, {nullptr, nullptr}},
    {"glShaderSource", 20, {nullptr, nullptr}},
    {"glGetShaderiv", 20, {nullptr, nullptr}},
    {"glGetShaderInfoLog", 20, {nullptr, nullptr}},
    {"glCompileShader", 20, {nullptr, nullptr}},
    {"glGenerateMipmap", 30, {FRAMEBUFFER_ARB, nullptr}},
    {"glCheckFramebufferStatus", 30, {FRAMEBUFFER_ARB, nullptr}},
    {"glGenRenderbuffers", 30, {FRAMEBUFFER_ARB, nullptr}},
    {"glBindRenderbuffer", 30, {FRAMEBUFFER_ARB, nullptr}},
    {"glRenderbufferStorage", 30, {FRAMEBUFFER_ARB, nullptr}},
    {"glFramebufferRenderbuffer", 30, {FRAMEBUFFER_ARB, nullptr}},
    {"glDeleteFramebuffers", 30, {FRAMEBUFFER_ARB, nullptr}},
    {"glGenFramebuffers", 30, {FRAMEBUFFER_ARB, nullptr}},
    {"glBindFramebuffer", 30, {FRAMEBUFFER_ARB, nullptr}},
    {"glFramebufferTexture2D", 30, {FRAMEBUFFER_ARB, nullptr}},
    {"glDeleteFramebuffersEXT", 0, {FRAMEBUFFER_EXT, nullptr}},
    {"glGenFramebuffersEXT", 0, {FRAMEBUFFER_EXT, nullptr}},
    {"glBindFramebufferEXT", 0, {FRAMEBUFFER_EXT, nullptr}},
    {"glFramebufferTexture2DEXT", 0, {FRAMEBUFFER_EXT, nullptr}},
};

// Parses the start of the current context's version string: "2.1 ..." gives 21 and "4.6 ..." gives
// 46. A null string or one that does not start with two numbers gives 0, which is below each core
// version in the table.
int contextVersion() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2)
        return 0;
    return major * 10 + minor;
}

bool offered(const EntryPoint& entry) {
    // Without the first test a row with core version 0 would match any context, since even an
    // unknown version is not below 0.
    if (entry.coreVersion > 0 && contextVersion() >= entry.coreVersion)
        return true;
    for (const char* extension : entry.extensions)
        if (extension && SDL_GL_ExtensionSupported(extension))
            return true;
    return false;
}

// Compares the handle only as an address, so a deleted one can be tested without being read.
bool known(HGLRC context) {
    return context && std::find(contexts.begin(), contexts.end(), context) != contexts.end();
}

void makeNoneCurrent() {
    // DestroyWindow marks the window destroyed before it comes here, so sdlWindowOf can give null;
    // SDL needs no window when the context is null too. Once video has stopped, only the two
    // variables are cleared.
    if (currentContext && currentContext->context && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GL_MakeCurrent(sdlWindowOf(currentDC), nullptr);
    currentDC = nullptr;
    currentContext = nullptr;
}

// SDL's contexts go before SDL stops; the records stay valid handles without them.
void releaseSdlContexts() {
    // Comes first so that no context is deleted while it is current.
    makeNoneCurrent();
    for (HGLRC context : contexts) {
        if (context->context)
            SDL_GL_DeleteContext(context->context);
        // The null makes wglMakeCurrent refuse the record and keeps a later stop or
        // wglDeleteContext from deleting the SDL context twice.
        context->context = nullptr;
    }
}

} // namespace

// The context is only unbound. Its record stays registered until wglDeleteContext.
void releaseContextsOn(HDC dc) {
    if (dc && currentDC == dc)
        makeNoneCurrent();
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* descriptor) {
    if (!dc || !dc->window || !descriptor) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!(descriptor->dwFlags & PFD_SUPPORT_OPENGL) || descriptor->iPixelType != PFD_TYPE_RGBA)
        return 0;
    return 1;
}

// Nothing reaches SDL here, because CreateWindowExW already fixed the window's GL attributes.
// Setting pixelFormat to a value other than 0 is what lets wglCreateContext go on, and the
// descriptor is kept for getRecordedPixelFormat. A null descriptor is recorded as zeros.
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* descriptor) {
    if (!dc || !dc->window || format != 1) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return FALSE;
    }
    PIXELFORMATDESCRIPTOR recorded = {};
    if (descriptor)
        recorded = *descriptor;
    // A request for 32 is recorded as 24, and one for 16 stays 16.
    recorded.cDepthBits = std::min<BYTE>(recorded.cDepthBits, 24);
    dc->pixelFormat = format;
    dc->pixelFormatDescriptor = recorded;
    return TRUE;
}

int GetPixelFormat(HDC dc) {
    return dc ? dc->pixelFormat : 0;
}

BOOL getRecordedPixelFormat(HDC dc, PIXELFORMATDESCRIPTOR* descriptor) {
    if (!dc || dc->pixelFormat == 0 || !descriptor)
        return FALSE;
    *descriptor = dc->pixelFormatDescriptor;
    return TRUE;
}

BOOL SwapBuffers(HDC dc) {
    SDL_Window* window = sdlWindowOf(dc);
    if (!window) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    SDL_GL_SwapWindow(window);
    return TRUE;
}

HGLRC wglCreateContext(HDC dc) {
    SDL_Window* window = sdlWindowOf(dc);
    if (!window) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (dc->pixelFormat == 0) {
        SetLastError(ERROR_INVALID_PIXEL_FORMAT);
        return nullptr;
    }
    // The window's stop handler was registered earlier, by CreateWindowExW. Handlers run last
    // registered first, so contexts are deleted before their windows.
    addSdlStopHandler(&releaseSdlContexts);
    // Both must be read before SDL_GL_CreateContext replaces them.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        SetLastError(ERROR_GEN_FAILURE);
        return nullptr;
    }
    // SDL makes the new context current; WGL does not.
    if (previous)
        SDL_GL_MakeCurrent(previousWindow, previous);
    else
        SDL_GL_MakeCurrent(window, nullptr);
    HGLRC record = new HGLRC__();
    record->context = context;
    record->window = window;
    // From here on known() accepts the handle.
    contexts.push_back(record);
    return record;
}

BOOL wglMakeCurrent(HDC dc, HGLRC context) {
    if (!context) {
        makeNoneCurrent();
        return TRUE;
    }
    SDL_Window* window = sdlWindowOf(dc);
    // The registry check stands first so that a deleted handle is refused before its record is
    // read. A null SDL context means that SDL has stopped since the context was made.
    if (!known(context) || !context->context || !window) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (SDL_GL_MakeCurrent(window, context->context) != 0) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    // Updated only after SDL has succeeded, so a failed call leaves the former pair in place.
    currentDC = dc;
    currentContext = context;
    return TRUE;
}

HDC wglGetCurrentDC() {
    return currentDC;
}

HGLRC wglGetCurrentContext() {
    return currentContext;
}

BOOL wglDeleteContext(HGLRC context) {
    if (!known(context)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Must precede the delete below, or currentContext would point at a freed record.
    if (context == currentContext)
        makeNoneCurrent();
    if (context->context && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GL_DeleteContext(context->context);
    contexts.erase(std::find(contexts.begin(), contexts.end(), context));
    delete context;
    return TRUE;
}

// Mesa hands out a pointer for any name, so the name must be one that the engine knows and
// that the current context's version or extensions offer.
PROC wglGetProcAddress(const char* name) {
    if (!name || !currentContext)
        return nullptr;
    for (const EntryPoint& entry : entryPoints) {
        if (std::strcmp(entry.name, name) != 0)
            continue;
        // Each name has one row, so the first match decides and the search need not go on.
        if (!offered(entry))
            return nullptr;
        return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(name));
    }
    // A name outside the table gives null even if the driver has it, so a newly used GL function
    // needs a row first.
    return nullptr;
}

} // namespace winapi
