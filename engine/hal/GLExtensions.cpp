#include "hal/GLExtensions.h"

#include "core/Debug.h"
#include "hal/Display.h"
#include "hal/HALException.h"

namespace HAL {

namespace {

GLFunctions coreFunctions() {
    GLFunctions table = {};
#define MOVRA_GL_SET(name) table.name = &::name
    MOVRA_GL_SET(glAlphaFunc);
    MOVRA_GL_SET(glBindTexture);
    MOVRA_GL_SET(glBlendFunc);
    MOVRA_GL_SET(glClear);
    MOVRA_GL_SET(glClearColor);
    MOVRA_GL_SET(glClearDepth);
    MOVRA_GL_SET(glColor4f);
    MOVRA_GL_SET(glColorMask);
    MOVRA_GL_SET(glColorPointer);
    MOVRA_GL_SET(glCopyTexImage2D);
    MOVRA_GL_SET(glCopyTexSubImage2D);
    MOVRA_GL_SET(glCullFace);
    MOVRA_GL_SET(glDeleteTextures);
    MOVRA_GL_SET(glDepthFunc);
    MOVRA_GL_SET(glDepthMask);
    MOVRA_GL_SET(glDepthRange);
    MOVRA_GL_SET(glDisable);
    MOVRA_GL_SET(glDisableClientState);
    MOVRA_GL_SET(glDrawElements);
    MOVRA_GL_SET(glEnable);
    MOVRA_GL_SET(glEnableClientState);
    MOVRA_GL_SET(glFinish);
    MOVRA_GL_SET(glFlush);
    MOVRA_GL_SET(glFogf);
    MOVRA_GL_SET(glFogfv);
    MOVRA_GL_SET(glFrontFace);
    MOVRA_GL_SET(glGenTextures);
    MOVRA_GL_SET(glGetError);
    MOVRA_GL_SET(glGetIntegerv);
    MOVRA_GL_SET(glGetString);
    MOVRA_GL_SET(glHint);
    MOVRA_GL_SET(glLightModelfv);
    MOVRA_GL_SET(glLightf);
    MOVRA_GL_SET(glLightfv);
    MOVRA_GL_SET(glLineWidth);
    MOVRA_GL_SET(glLoadIdentity);
    MOVRA_GL_SET(glLoadMatrixf);
    MOVRA_GL_SET(glMaterialf);
    MOVRA_GL_SET(glMaterialfv);
    MOVRA_GL_SET(glMatrixMode);
    MOVRA_GL_SET(glNormal3f);
    MOVRA_GL_SET(glNormalPointer);
    MOVRA_GL_SET(glPixelStorei);
    MOVRA_GL_SET(glPointSize);
    MOVRA_GL_SET(glPolygonOffset);
    MOVRA_GL_SET(glPopMatrix);
    MOVRA_GL_SET(glPushMatrix);
    MOVRA_GL_SET(glReadPixels);
    MOVRA_GL_SET(glShadeModel);
    MOVRA_GL_SET(glStencilFunc);
    MOVRA_GL_SET(glStencilOp);
    MOVRA_GL_SET(glTexCoordPointer);
    MOVRA_GL_SET(glTexEnvf);
    MOVRA_GL_SET(glTexImage2D);
    MOVRA_GL_SET(glTexParameteri);
    MOVRA_GL_SET(glTexSubImage2D);
    MOVRA_GL_SET(glVertexPointer);
    MOVRA_GL_SET(glViewport);
#undef MOVRA_GL_SET
    return table;
}

template <class F, F GLFunctions::*member> void assign(GLFunctions& table, winapi::PROC function) {
    table.*member = reinterpret_cast<F>(function);
}

struct EntryPoint {
    const char* loadedName;
    const char* messageName;
    bool calledByRenderer;
    void (*assign)(GLFunctions& table, winapi::PROC function);
};

#define MOVRA_GL_ENTRY(member, loaded, called)                                                     \
    { loaded, #member, called, &assign<decltype(GLFunctions::member), &GLFunctions::member> }

const EntryPoint entryPoints[] = {
    MOVRA_GL_ENTRY(glActiveTexture, "glActiveTexture", true),
    MOVRA_GL_ENTRY(glUseProgram, "glUseProgram", false),
    MOVRA_GL_ENTRY(glGetUniformLocation, "glGetUniformLocation", false),
    MOVRA_GL_ENTRY(glGetAttribLocation, "glGetAttribLocation", false),
    MOVRA_GL_ENTRY(glCreateProgram, "glCreateProgram", false),
    MOVRA_GL_ENTRY(glUniform1iv, "glUniform1iv", false),
    MOVRA_GL_ENTRY(glUniform1i, "glUniform1i", false),
    MOVRA_GL_ENTRY(glUniform1fv, "glUniform1fv", false),
    MOVRA_GL_ENTRY(glUniform1f, "glUniform1f", false),
    MOVRA_GL_ENTRY(glUniform2f, "glUniform2f", false),
    MOVRA_GL_ENTRY(glUniform3f, "glUniform3f", false),
    MOVRA_GL_ENTRY(glUniform4f, "glUniform4f", false),
    MOVRA_GL_ENTRY(glUniformMatrix4fv, "glUniformMatrix4fv", false),
    MOVRA_GL_ENTRY(glEnableVertexAttribArray, "glEnableVertexAttribArray", false),
    MOVRA_GL_ENTRY(glVertexAttribPointer, "glVertexAttribPointer", false),
    MOVRA_GL_ENTRY(glBindBuffer, "glBindBuffer", true),
    MOVRA_GL_ENTRY(glDisableVertexAttribArray, "glDisableVertexAttribArray", false),
    MOVRA_GL_ENTRY(glBufferData, "glBufferData", true),
    MOVRA_GL_ENTRY(glGenBuffers, "glGenBuffers", true),
    MOVRA_GL_ENTRY(glDeleteBuffers, "glDeleteBuffers", true),
    MOVRA_GL_ENTRY(glDeleteProgram, "glDeleteProgram", false),
    MOVRA_GL_ENTRY(glDetachShader, "glDetachShader", false),
    MOVRA_GL_ENTRY(glGetProgramInfoLog, "glGetProgramInfoLog", false),
    MOVRA_GL_ENTRY(glGetProgramiv, "glGetProgramiv", false),
    MOVRA_GL_ENTRY(glLinkProgram, "glLinkProgram", false),
    MOVRA_GL_ENTRY(glValidateProgram, "glValidateProgram", false),
    MOVRA_GL_ENTRY(glIsProgram, "glIsProgram", false),
    MOVRA_GL_ENTRY(glAttachShader, "glAttachShader", false),
    MOVRA_GL_ENTRY(glIsShader, "glIsShader", false),
    MOVRA_GL_ENTRY(glGenerateMipmap, "glGenerateMipmap", false),
    MOVRA_GL_ENTRY(glCreateShader, "glCreateShader", false),
    MOVRA_GL_ENTRY(glDeleteShader, "glDeleteShader", false),
    MOVRA_GL_ENTRY(glShaderSource, "glShaderSource", false),
    MOVRA_GL_ENTRY(glGetShaderiv, "glGetShaderiv", false),
    MOVRA_GL_ENTRY(glGetShaderInfoLog, "glGetShaderInfoLog", false),
    MOVRA_GL_ENTRY(glCompileShader, "glCompileShader", false),
    MOVRA_GL_ENTRY(glClientActiveTexture, "glClientActiveTexture", true),
    MOVRA_GL_ENTRY(glDeleteFramebuffers, "glDeleteFramebuffersEXT", false),
    MOVRA_GL_ENTRY(glGenFramebuffers, "glGenFramebuffersEXT", false),
    MOVRA_GL_ENTRY(glBindFramebuffer, "glBindFramebufferEXT", false),
    MOVRA_GL_ENTRY(glFramebufferTexture2D, "glFramebufferTexture2DEXT", false),
    MOVRA_GL_ENTRY(glCheckFramebufferStatus, "glCheckFramebufferStatus", false),
    MOVRA_GL_ENTRY(glGenRenderbuffers, "glGenRenderbuffers", false),
    MOVRA_GL_ENTRY(glBindRenderbuffer, "glBindRenderbuffer", false),
    MOVRA_GL_ENTRY(glRenderbufferStorage, "glRenderbufferStorage", false),
    MOVRA_GL_ENTRY(glFramebufferRenderbuffer, "glFramebufferRenderbuffer", false),
    MOVRA_GL_ENTRY(glBufferSubData, "glBufferSubDataARB", true),
    MOVRA_GL_ENTRY(glMapBuffer, "glMapBufferARB", true),
    MOVRA_GL_ENTRY(glUnmapBuffer, "glUnmapBufferARB", true),
};

#undef MOVRA_GL_ENTRY

static_assert(sizeof entryPoints / sizeof entryPoints[0] == 49, "49 entry points beyond 1.1");

GLProcResolver resolver = nullptr;

} // namespace

GLFunctions gl = coreFunctions();

void setGLProcResolver(GLProcResolver replacement) { resolver = replacement; }

void loadGLExtensions(Display* display) {
    using namespace winapi;
    HGLRC context = wglCreateContext(display->dc);
    if (!context) {
        core::Debug::log(1, "loadGLExtensions failed (wglCreateContext)\n");
        throw HALException("HAL: can not create OpenGL context");
    }
    wglMakeCurrent(nullptr, nullptr);
    display->glDC = display->dc;
    display->glWindow = display->window;
    display->glContext = context;
    if (wglGetCurrentDC() != display->glDC || wglGetCurrentContext() != display->glContext) {
        if (!wglMakeCurrent(display->glDC, display->glContext)) {
            wglDeleteContext(context);
            display->glDC = nullptr;
            display->glWindow = nullptr;
            display->glContext = nullptr;
            core::Debug::log(1, "loadGLExtensions failed (wglMakeCurrent)\n");
            throw HALException("HAL: can not make OpenGL context current");
        }
    }

    GLProcResolver lookUp = resolver ? resolver : &wglGetProcAddress;
    const char* missingCalled = nullptr;
    for (const EntryPoint& entry : entryPoints) {
        PROC function = lookUp(entry.loadedName);
        entry.assign(gl, function);
        if (!function) {
            core::Debug::log(2, " can not load %s function\n", entry.messageName);
            if (entry.calledByRenderer && !missingCalled)
                missingCalled = entry.messageName;
        }
    }
    if (missingCalled) {
        core::Debug::log(1, "loadGLExtensions failed (%s is missing)\n", missingCalled);
        throw HALException("HAL: missing OpenGL function");
    }
}

} // namespace HAL
