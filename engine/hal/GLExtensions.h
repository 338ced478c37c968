#pragma once

// The engine's table of OpenGL functions. The renderer calls OpenGL only through it, so a
// test can count or replace any call.

#include "hal/winapi/Gl.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace HAL {

class Display;

#define MOVRA_GL_CORE(name) decltype(&::name) name

struct GLFunctions {
    // Entry points beyond version 1.1, loaded by name in this order (null until loaded).
    PFNGLACTIVETEXTUREPROC glActiveTexture;
    PFNGLUSEPROGRAMPROC glUseProgram;
    PFNGLGETUNIFORMLOCATIONPROC glGetUniformLocation;
    PFNGLGETATTRIBLOCATIONPROC glGetAttribLocation;
    PFNGLCREATEPROGRAMPROC glCreateProgram;
    PFNGLUNIFORM1IVPROC glUniform1iv;
    PFNGLUNIFORM1IPROC glUniform1i;
    PFNGLUNIFORM1FVPROC glUniform1fv;
    PFNGLUNIFORM1FPROC glUniform1f;
    PFNGLUNIFORM2FPROC glUniform2f;
    PFNGLUNIFORM3FPROC glUniform3f;
    PFNGLUNIFORM4FPROC glUniform4f;
    PFNGLUNIFORMMATRIX4FVPROC glUniformMatrix4fv;
    PFNGLENABLEVERTEXATTRIBARRAYPROC glEnableVertexAttribArray;
    PFNGLVERTEXATTRIBPOINTERPROC glVertexAttribPointer;
    PFNGLBINDBUFFERPROC glBindBuffer;
    PFNGLDISABLEVERTEXATTRIBARRAYPROC glDisableVertexAttribArray;
    PFNGLBUFFERDATAPROC glBufferData;
    PFNGLGENBUFFERSPROC glGenBuffers;
    PFNGLDELETEBUFFERSPROC glDeleteBuffers;
    PFNGLDELETEPROGRAMPROC glDeleteProgram;
    PFNGLDETACHSHADERPROC glDetachShader;
    PFNGLGETPROGRAMINFOLOGPROC glGetProgramInfoLog;
    PFNGLGETPROGRAMIVPROC glGetProgramiv;
    PFNGLLINKPROGRAMPROC glLinkProgram;
    PFNGLVALIDATEPROGRAMPROC glValidateProgram;
    PFNGLISPROGRAMPROC glIsProgram;
    PFNGLATTACHSHADERPROC glAttachShader;
    PFNGLISSHADERPROC glIsShader;
    PFNGLGENERATEMIPMAPPROC glGenerateMipmap;
    PFNGLCREATESHADERPROC glCreateShader;
    PFNGLDELETESHADERPROC glDeleteShader;
    PFNGLSHADERSOURCEPROC glShaderSource;
    PFNGLGETSHADERIVPROC glGetShaderiv;
    PFNGLGETSHADERINFOLOGPROC glGetShaderInfoLog;
    PFNGLCOMPILESHADERPROC glCompileShader;
    void(APIENTRYP glClientActiveTexture)(GLenum texture);
    PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffers;     // loaded as ...EXT
    PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffers;           // loaded as ...EXT
    PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebuffer;           // loaded as ...EXT
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2D; // loaded as ...EXT
    PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus;
    PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer;
    PFNGLBUFFERSUBDATAARBPROC glBufferSubData; // loaded as glBufferSubDataARB
    PFNGLMAPBUFFERARBPROC glMapBuffer;         // loaded as glMapBufferARB
    PFNGLUNMAPBUFFERARBPROC glUnmapBuffer;     // loaded as glUnmapBufferARB

    // Version 1.1, exported by the system library: set from the start, never reloaded.
    MOVRA_GL_CORE(glAlphaFunc);
    MOVRA_GL_CORE(glBindTexture);
    MOVRA_GL_CORE(glBlendFunc);
    MOVRA_GL_CORE(glClear);
    MOVRA_GL_CORE(glClearColor);
    MOVRA_GL_CORE(glClearDepth);
    MOVRA_GL_CORE(glColor4f);
    MOVRA_GL_CORE(glColorMask);
    MOVRA_GL_CORE(glColorPointer);
    MOVRA_GL_CORE(glCopyTexImage2D);
    MOVRA_GL_CORE(glCopyTexSubImage2D);
    MOVRA_GL_CORE(glCullFace);
    MOVRA_GL_CORE(glDeleteTextures);
    MOVRA_GL_CORE(glDepthFunc);
    MOVRA_GL_CORE(glDepthMask);
    MOVRA_GL_CORE(glDepthRange);
    MOVRA_GL_CORE(glDisable);
    MOVRA_GL_CORE(glDisableClientState);
    MOVRA_GL_CORE(glDrawElements);
    MOVRA_GL_CORE(glEnable);
    MOVRA_GL_CORE(glEnableClientState);
    MOVRA_GL_CORE(glFinish);
    MOVRA_GL_CORE(glFlush);
    MOVRA_GL_CORE(glFogf);
    MOVRA_GL_CORE(glFogfv);
    MOVRA_GL_CORE(glFrontFace);
    MOVRA_GL_CORE(glGenTextures);
    MOVRA_GL_CORE(glGetError);
    MOVRA_GL_CORE(glGetIntegerv);
    MOVRA_GL_CORE(glGetString);
    MOVRA_GL_CORE(glHint);
    MOVRA_GL_CORE(glLightModelfv);
    MOVRA_GL_CORE(glLightf);
    MOVRA_GL_CORE(glLightfv);
    MOVRA_GL_CORE(glLineWidth);
    MOVRA_GL_CORE(glLoadIdentity);
    MOVRA_GL_CORE(glLoadMatrixf);
    MOVRA_GL_CORE(glMaterialf);
    MOVRA_GL_CORE(glMaterialfv);
    MOVRA_GL_CORE(glMatrixMode);
    MOVRA_GL_CORE(glNormal3f);
    MOVRA_GL_CORE(glNormalPointer);
    MOVRA_GL_CORE(glPixelStorei);
    MOVRA_GL_CORE(glPointSize);
    MOVRA_GL_CORE(glPolygonOffset);
    MOVRA_GL_CORE(glPopMatrix);
    MOVRA_GL_CORE(glPushMatrix);
    MOVRA_GL_CORE(glReadPixels);
    MOVRA_GL_CORE(glShadeModel);
    MOVRA_GL_CORE(glStencilFunc);
    MOVRA_GL_CORE(glStencilOp);
    MOVRA_GL_CORE(glTexCoordPointer);
    MOVRA_GL_CORE(glTexEnvf);
    MOVRA_GL_CORE(glTexImage2D);
    MOVRA_GL_CORE(glTexParameteri);
    MOVRA_GL_CORE(glTexSubImage2D);
    MOVRA_GL_CORE(glVertexPointer);
    MOVRA_GL_CORE(glViewport);
};

#undef MOVRA_GL_CORE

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
