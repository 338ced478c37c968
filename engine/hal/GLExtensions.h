#pragma once

// The engine's table of OpenGL functions. The renderer calls OpenGL only through it, so a
// test can count or replace any call.

#include "hal/winapi/Gl.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace HAL {

class Display;

// gl.h lacks this pointer type, and glext.h skips its 1.3 block once gl.h has defined GL_VERSION_1_3.
typedef void(APIENTRYP GLClientActiveTextureProc)(GLenum texture);

// clang-format off
// Entry points beyond version 1.1, in the order they are loaded:
// apply(member, type, name it is loaded by, whether the renderer calls it).
#define MOVRA_GL_LOADED_FUNCTIONS(apply) \
    apply(glActiveTexture, PFNGLACTIVETEXTUREPROC, "glActiveTexture", true) \
    apply(glUseProgram, PFNGLUSEPROGRAMPROC, "glUseProgram", false) \
    apply(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC, "glGetUniformLocation", false) \
    apply(glGetAttribLocation, PFNGLGETATTRIBLOCATIONPROC, "glGetAttribLocation", false) \
    apply(glCreateProgram, PFNGLCREATEPROGRAMPROC, "glCreateProgram", false) \
    apply(glUniform1iv, PFNGLUNIFORM1IVPROC, "glUniform1iv", false) \
    apply(glUniform1i, PFNGLUNIFORM1IPROC, "glUniform1i", false) \
    apply(glUniform1fv, PFNGLUNIFORM1FVPROC, "glUniform1fv", false) \
    apply(glUniform1f, PFNGLUNIFORM1FPROC, "glUniform1f", false) \
    apply(glUniform2f, PFNGLUNIFORM2FPROC, "glUniform2f", false) \
    apply(glUniform3f, PFNGLUNIFORM3FPROC, "glUniform3f", false) \
    apply(glUniform4f, PFNGLUNIFORM4FPROC, "glUniform4f", false) \
    apply(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC, "glUniformMatrix4fv", false) \
    apply(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC, "glEnableVertexAttribArray", false) \
    apply(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC, "glVertexAttribPointer", false) \
    apply(glBindBuffer, PFNGLBINDBUFFERPROC, "glBindBuffer", true) \
    apply(glDisableVertexAttribArray, PFNGLDISABLEVERTEXATTRIBARRAYPROC, "glDisableVertexAttribArray", false) \
    apply(glBufferData, PFNGLBUFFERDATAPROC, "glBufferData", true) \
    apply(glGenBuffers, PFNGLGENBUFFERSPROC, "glGenBuffers", true) \
    apply(glDeleteBuffers, PFNGLDELETEBUFFERSPROC, "glDeleteBuffers", true) \
    apply(glDeleteProgram, PFNGLDELETEPROGRAMPROC, "glDeleteProgram", false) \
    apply(glDetachShader, PFNGLDETACHSHADERPROC, "glDetachShader", false) \
    apply(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC, "glGetProgramInfoLog", false) \
    apply(glGetProgramiv, PFNGLGETPROGRAMIVPROC, "glGetProgramiv", false) \
    apply(glLinkProgram, PFNGLLINKPROGRAMPROC, "glLinkProgram", false) \
    apply(glValidateProgram, PFNGLVALIDATEPROGRAMPROC, "glValidateProgram", false) \
    apply(glIsProgram, PFNGLISPROGRAMPROC, "glIsProgram", false) \
    apply(glAttachShader, PFNGLATTACHSHADERPROC, "glAttachShader", false) \
    apply(glIsShader, PFNGLISSHADERPROC, "glIsShader", false) \
    apply(glGenerateMipmap, PFNGLGENERATEMIPMAPPROC, "glGenerateMipmap", false) \
    apply(glCreateShader, PFNGLCREATESHADERPROC, "glCreateShader", false) \
    apply(glDeleteShader, PFNGLDELETESHADERPROC, "glDeleteShader", false) \
    apply(glShaderSource, PFNGLSHADERSOURCEPROC, "glShaderSource", false) \
    apply(glGetShaderiv, PFNGLGETSHADERIVPROC, "glGetShaderiv", false) \
    apply(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC, "glGetShaderInfoLog", false) \
    apply(glCompileShader, PFNGLCOMPILESHADERPROC, "glCompileShader", false) \
    apply(glClientActiveTexture, GLClientActiveTextureProc, "glClientActiveTexture", true) \
    apply(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSEXTPROC, "glDeleteFramebuffersEXT", false) \
    apply(glGenFramebuffers, PFNGLGENFRAMEBUFFERSEXTPROC, "glGenFramebuffersEXT", false) \
    apply(glBindFramebuffer, PFNGLBINDFRAMEBUFFEREXTPROC, "glBindFramebufferEXT", false) \
    apply(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, "glFramebufferTexture2DEXT", false) \
    apply(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC, "glCheckFramebufferStatus", false) \
    apply(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC, "glGenRenderbuffers", false) \
    apply(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC, "glBindRenderbuffer", false) \
    apply(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC, "glRenderbufferStorage", false) \
    apply(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC, "glFramebufferRenderbuffer", false) \
    apply(glBufferSubData, PFNGLBUFFERSUBDATAARBPROC, "glBufferSubDataARB", true) \
    apply(glMapBuffer, PFNGLMAPBUFFERARBPROC, "glMapBufferARB", true) \
    apply(glUnmapBuffer, PFNGLUNMAPBUFFERARBPROC, "glUnmapBufferARB", true)

// Version 1.1, exported by the system library: apply(member).
#define MOVRA_GL_CORE_FUNCTIONS(apply) \
    apply(glAlphaFunc) \
    apply(glBindTexture) \
    apply(glBlendFunc) \
    apply(glClear) \
    apply(glClearColor) \
    apply(glClearDepth) \
    apply(glColor4f) \
    apply(glColorMask) \
    apply(glColorPointer) \
    apply(glCopyTexImage2D) \
    apply(glCopyTexSubImage2D) \
    apply(glCullFace) \
    apply(glDeleteTextures) \
    apply(glDepthFunc) \
    apply(glDepthMask) \
    apply(glDepthRange) \
    apply(glDisable) \
    apply(glDisableClientState) \
    apply(glDrawElements) \
    apply(glEnable) \
    apply(glEnableClientState) \
    apply(glFinish) \
    apply(glFlush) \
    apply(glFogf) \
    apply(glFogfv) \
    apply(glFrontFace) \
    apply(glGenTextures) \
    apply(glGetError) \
    apply(glGetIntegerv) \
    apply(glGetString) \
    apply(glHint) \
    apply(glLightModelfv) \
    apply(glLightf) \
    apply(glLightfv) \
    apply(glLineWidth) \
    apply(glLoadIdentity) \
    apply(glLoadMatrixf) \
    apply(glMaterialf) \
    apply(glMaterialfv) \
    apply(glMatrixMode) \
    apply(glNormal3f) \
    apply(glNormalPointer) \
    apply(glPixelStorei) \
    apply(glPointSize) \
    apply(glPolygonOffset) \
    apply(glPopMatrix) \
    apply(glPushMatrix) \
    apply(glReadPixels) \
    apply(glShadeModel) \
    apply(glStencilFunc) \
    apply(glStencilOp) \
    apply(glTexCoordPointer) \
    apply(glTexEnvf) \
    apply(glTexImage2D) \
    apply(glTexParameteri) \
    apply(glTexSubImage2D) \
    apply(glVertexPointer) \
    apply(glViewport)
// clang-format on

// Every member of GLFunctions, as apply(member, ...).
#define MOVRA_GL_FUNCTIONS(apply) MOVRA_GL_LOADED_FUNCTIONS(apply) MOVRA_GL_CORE_FUNCTIONS(apply)

struct GLFunctions {
#define MOVRA_GL_LOADED_MEMBER(name, type, loaded, called) type name;
#define MOVRA_GL_CORE_MEMBER(name) decltype(&::name) name;
    // Null until loaded.
    MOVRA_GL_LOADED_FUNCTIONS(MOVRA_GL_LOADED_MEMBER)
    // Set from the start, never reloaded.
    MOVRA_GL_CORE_FUNCTIONS(MOVRA_GL_CORE_MEMBER)
#undef MOVRA_GL_LOADED_MEMBER
#undef MOVRA_GL_CORE_MEMBER
};

// The one table, shared by the platform layer and the renderer. A test may replace entries
// and copy the saved table back.
extern GLFunctions gl;

// Looks an entry point up by name; null when the context lacks it.
typedef winapi::PROC (*GLProcResolver)(const char* name);

// Replaces the look-up of loadGLExtensions; null restores wglGetProcAddress.
void setGLProcResolver(GLProcResolver resolver);

// Creates the rendering context on the display's device context, makes it current, records
// it in the display and loads the entry points beyond 1.1 (a missing one is a warning).
// Throws HAL::HALException when the context cannot be created or made current, or when an
// entry point that the renderer calls is missing.
void loadGLExtensions(Display* display);

} // namespace HAL
