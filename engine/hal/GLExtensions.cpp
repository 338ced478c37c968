/*
 * Fills the shared OpenGL table in two stages. The version 1.1 functions are set by address when
 * the table is initialized; the later ones are looked up by name in loadGLExtensions, once a
 * context is current. The macro lists in the header generate both the table's members and the
 * loading code, so the two stay in step.
 */
#include "hal/GLExtensions.h"

#include "core/Debug.h"
#include "hal/Display.h"
#include "hal/HALException.h"

namespace HAL {

namespace {

GLFunctions coreFunctions() {
    GLFunctions table = {};
#define MOVRA_GL_SET(name) table.name = &::name;
    MOVRA_GL_CORE_FUNCTIONS(MOVRA_GL_SET)
#undef MOVRA_GL_SET
    return table;
}

// Each instantiation knows one member and its type, so entries of differing function types fit one
// array behind the same signature.
template <class F, F GLFunctions::*member> void assign(GLFunctions& table, winapi::PROC function) {
    table.*member = reinterpret_cast<F>(function);
}

struct EntryPoint {
    const char* loadedName;
    const char* messageName;
    bool calledByRenderer;
    void (*assign)(GLFunctions& table, winapi::PROC function);
};

#define MOVRA_GL_ENTRY(member, type, loaded, called)                                                         \
    {loaded, #member, called, &assign<type, &GLFunctions::member>},

const EntryPoint entryPoints[] = {MOVRA_GL_LOADED_FUNCTIONS(MOVRA_GL_ENTRY)};

#undef MOVRA_GL_ENTRY

static_assert(sizeof entryPoints / sizeof entryPoints[0] == 49, "49 entry points beyond 1.1");

GLProcResolver resolver = nullptr;

} // namespace

GLFunctions gl = coreFunctions();

void setGLProcResolver(GLProcResolver replacement) {
    resolver = replacement;
}

void loadGLExtensions(Display* display) {
    using namespace winapi;
    HGLRC context = wglCreateContext(display->dc);
    if (!context) {
        core::Debug::log(core::Debug::LEVEL_ERROR, "loadGLExtensions failed (wglCreateContext)\n");
        throw HALException("HAL: can not create OpenGL context");
    }
    // Releases whatever context was current, so the check below compares against a clean start.
    wglMakeCurrent(nullptr, nullptr);
    display->glDC = display->dc;
    display->glWindow = display->window;
    display->glContext = context;
    if (wglGetCurrentDC() != display->glDC || wglGetCurrentContext() != display->glContext) {
        if (!wglMakeCurrent(display->glDC, display->glContext)) {
            // The display's fields are emptied along with the context, so it never keeps a deleted
            // handle.
            wglDeleteContext(context);
            display->glDC = nullptr;
            display->glWindow = nullptr;
            display->glContext = nullptr;
            core::Debug::log(core::Debug::LEVEL_ERROR, "loadGLExtensions failed (wglMakeCurrent)\n");
            throw HALException("HAL: can not make OpenGL context current");
        }
    }

    // The look-up has to follow wglMakeCurrent, because wglGetProcAddress works on the current
    // context.
    GLProcResolver lookUp = resolver ? resolver : &wglGetProcAddress;
    const char* missingCalled = nullptr;
    for (const EntryPoint& entry : entryPoints) {
        PROC function = lookUp(entry.loadedName);
        // Stored even when null, so a second load leaves no pointer from an earlier context.
        entry.assign(gl, function);
        if (!function) {
            core::Debug::log(core::Debug::LEVEL_WARNING, " can not load %s function\n", entry.messageName);
            // Keeps the first missing name for the final error; the loop goes on so that each
            // missing entry is logged.
            if (entry.calledByRenderer && !missingCalled)
                missingCalled = entry.messageName;
        }
    }
    if (missingCalled) {
        core::Debug::log(core::Debug::LEVEL_ERROR, "loadGLExtensions failed (%s is missing)\n",
                         missingCalled);
        throw HALException("HAL: missing OpenGL function");
    }
}

} // namespace HAL
