/*
 * Creates real OpenGL contexts on a 1280 by 720 window through HAL::loadGLExtensions and checks
 * the context, the function table HAL::gl and the log. The fixture only makes the display; each
 * test loads the context itself, after installing a resolver if it wants entry points withheld.
 * Rendering is proved by clearing the frame and reading a pixel back. The resolver and the table
 * are shared by the whole process, so TearDown removes the resolver and frees the context before
 * the display goes.
 */
#include "core/Ref.h"
#include "hal/GLExtensions.h"
#include "hal/HALException.h"
#include "hal/winapi/Gl.h"
#include "hal/winapi/Window.h"
#include "support/DisplayFixture.h"
#include "support/LogCapture.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

using namespace winapi;

namespace {

class GLContextTest : public movra_test::DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        display = HAL::Display::createDisplayHandle(descriptor("GLContextTest", 1280, 720));
    }
    void TearDown() override {
        HAL::setGLProcResolver(nullptr);
        release();
        display = nullptr;
        DisplayFixture::TearDown();
    }

    // What the renderer does when it lets its context go.
    void release() {
        // Some tests end without a context, and TearDown calls this for all of them, so a missing
        // display or context is simply nothing to do.
        if (!display || !display->glContext)
            return;
        // The context is made not current before it is deleted, and the three fields are cleared
        // so that a second call returns early and the next load starts from an empty display.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(display->glContext);
        display->glDC = nullptr;
        display->glWindow = nullptr;
        display->glContext = nullptr;
    }

    // Clears the frame and reads back the pixel at the centre.
    std::vector<unsigned char> clearAndRead(float r, float g, float b) {
        HAL::gl.glClearColor(r, g, b, 1.0f);
        HAL::gl.glClear(GL_COLOR_BUFFER_BIT);
        HAL::gl.glFinish();
        std::vector<unsigned char> pixel(4);
        // The point (640, 360) is the centre only at the fixture's size of 1280 by 720. One RGBA
        // pixel of unsigned bytes fills exactly the four elements.
        HAL::gl.glReadPixels(640, 360, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
        return pixel;
    }

    void expectClearColour() {
        std::vector<unsigned char> pixel = clearAndRead(0.2f, 0.4f, 0.6f);
        // The colour parts scale to bytes as 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.6 * 255 = 153;
        // a difference of 1 allows for rounding.
        EXPECT_NEAR(51, pixel[0], 1);
        EXPECT_NEAR(102, pixel[1], 1);
        EXPECT_NEAR(153, pixel[2], 1);
        EXPECT_EQ(GLenum(GL_NO_ERROR), HAL::gl.glGetError());
    }

    // The log writes the "WARNING |" tag and its text as separate pieces, so the text is the write
    // after the tag. Testing i + 1 against the size keeps a tag at the very end from reading past
    // it, and also copes with an empty log, where size() - 1 would wrap around.
    static std::vector<std::string> warnings(const movra_test::LogCapture& log) {
        std::vector<std::string> result;
        const std::vector<std::string>& writes = log.writes();
        for (size_t i = 0; i + 1 < writes.size(); ++i)
            if (writes[i] == "WARNING |")
                result.push_back(writes[i + 1]);
        return result;
    }

    core::Ref<HAL::Display> display;
};

// These are the names as they are looked up, some with the ARB suffix; the fields of HAL::gl have
// none, so glMapBufferARB fills glMapBuffer.
const char* const calledByRenderer[] = {"glActiveTexture",    "glClientActiveTexture", "glBindBuffer",
                                        "glBufferData",       "glGenBuffers",          "glDeleteBuffers",
                                        "glBufferSubDataARB", "glMapBufferARB",        "glUnmapBufferARB"};

// Withholds four framebuffer functions and passes every other name on, glCheckFramebufferStatusEXT
// included, so exactly four warnings are due.
PROC withoutEXTFramebuffers(const char* name) {
    for (const char* missing : {"glDeleteFramebuffersEXT", "glGenFramebuffersEXT", "glBindFramebufferEXT",
                                "glFramebufferTexture2DEXT"})
        if (std::strcmp(name, missing) == 0)
            return nullptr;
    return wglGetProcAddress(name);
}

PROC withoutBufferBinding(const char* name) {
    return std::strcmp(name, "glBindBuffer") == 0 ? nullptr : wglGetProcAddress(name);
}

TEST_F(GLContextTest, TheContextIsCurrentOnTheWholeClientArea) {
    RECT client;
    ASSERT_TRUE(GetClientRect(display->window, &client));
    EXPECT_EQ(1280, client.right);
    EXPECT_EQ(720, client.bottom);

    // The capture starts after the display exists, so it holds only what loading the context
    // writes.
    movra_test::LogCapture log;
    HAL::loadGLExtensions(display);
    EXPECT_EQ(display->dc, display->glDC);
    EXPECT_EQ(display->window, display->glWindow);
    ASSERT_NE(nullptr, display->glContext);
    EXPECT_EQ(display->glContext, wglGetCurrentContext());
    EXPECT_EQ(display->dc, wglGetCurrentDC());
    EXPECT_TRUE(warnings(log).empty()) << log.text();

    GLint viewport[4] = {};
    HAL::gl.glGetIntegerv(GL_VIEWPORT, viewport);
    // OpenGL sets the first viewport to the window's size when a context is first made current, so
    // this shows that the context covers the whole client area.
    EXPECT_EQ(1280, viewport[2]);
    EXPECT_EQ(720, viewport[3]);
    GLint profile = 0;
    HAL::gl.glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Fixed-function calls such as glClientActiveTexture exist only in the compatibility profile,
    // not in a core one.
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT);

    EXPECT_NE(nullptr, HAL::gl.glActiveTexture);
    EXPECT_NE(nullptr, HAL::gl.glClientActiveTexture);
    EXPECT_NE(nullptr, HAL::gl.glBindBuffer);
    EXPECT_NE(nullptr, HAL::gl.glBufferData);
    EXPECT_NE(nullptr, HAL::gl.glGenBuffers);
    EXPECT_NE(nullptr, HAL::gl.glDeleteBuffers);
    EXPECT_NE(nullptr, HAL::gl.glBufferSubData);
    EXPECT_NE(nullptr, HAL::gl.glMapBuffer);
    EXPECT_NE(nullptr, HAL::gl.glUnmapBuffer);
    expectClearColour();
    EXPECT_TRUE(SwapBuffers(display->dc));
}

TEST_F(GLContextTest, OnlyNamesTheContextOffersAreFound) {
    HAL::loadGLExtensions(display);
    for (const char* name : calledByRenderer)
        EXPECT_NE(nullptr, wglGetProcAddress(name)) << name;
    // Mesa has a pointer for any name.
    ASSERT_NE(nullptr, SDL_GL_GetProcAddress("glNoSuchFunctionEXT"));
    // Since the underlying lookup returns a pointer even for an invented name, wglGetProcAddress
    // has to decide from what the context really offers.
    EXPECT_EQ(nullptr, wglGetProcAddress("glNoSuchFunctionEXT"));
    EXPECT_EQ(nullptr, wglGetProcAddress("glClear")); // version 1.1 is not looked up
    wglMakeCurrent(nullptr, nullptr);
    // With no current context there is nothing to look names up in, so a name found a moment ago
    // now gives null.
    EXPECT_EQ(nullptr, wglGetProcAddress("glActiveTexture"));
}

TEST_F(GLContextTest, EachMissingEntryPointIsOneWarning) {
    // The resolver has to be in place before loading, because the load is what asks it for each
    // name.
    HAL::setGLProcResolver(&withoutEXTFramebuffers);
    movra_test::LogCapture log;
    HAL::loadGLExtensions(display);
    std::vector<std::string> expected = {
        " can not load glDeleteFramebuffers function\n", " can not load glGenFramebuffers function\n",
        " can not load glBindFramebuffer function\n", " can not load glFramebufferTexture2D function\n"};
    // Comparing whole lists checks the number and the order of the warnings too. The texts use the
    // names without the EXT suffix.
    EXPECT_EQ(expected, warnings(log));
    EXPECT_EQ(nullptr, HAL::gl.glGenFramebuffers);
    EXPECT_NE(nullptr, HAL::gl.glCheckFramebufferStatus);
    expectClearColour();
}

TEST_F(GLContextTest, AMissingEntryPointThatTheRendererCallsIsAnError) {
    HAL::setGLProcResolver(&withoutBufferBinding);
    movra_test::LogCapture log;
    try {
        HAL::loadGLExtensions(display);
        FAIL() << "no exception";
    } catch (const HAL::HALException& e) {
        EXPECT_STREQ("HAL: missing OpenGL function", e.message);
    }
    // The missing name is logged before the exception leaves, since the exception's own message
    // does not say which function it was.
    EXPECT_TRUE(log.contains(" can not load glBindBuffer function\n"));
    EXPECT_TRUE(log.contains(" ERROR  |"));
    EXPECT_EQ(nullptr, HAL::gl.glBindBuffer);
}

TEST_F(GLContextTest, TheContextCanBeDestroyedAndCreatedAgain) {
    HAL::loadGLExtensions(display);
    expectClearColour();
    for (int round = 0; round < 2; ++round) {
        HGLRC previous = display->glContext;
        release();
        EXPECT_EQ(nullptr, wglGetCurrentContext());
        // The deleted handle is refused. Its address may come back for the next context,
        // so the new one is told apart by its state, never by its handle.
        EXPECT_FALSE(wglMakeCurrent(display->dc, previous));
        HAL::loadGLExtensions(display);
        ASSERT_NE(nullptr, display->glContext);
        EXPECT_EQ(display->glContext, wglGetCurrentContext());
        // Starting from -1 makes the check fail if the query writes nothing, and the combined
        // value is 0 only if all four parts are. A fresh context has a clear colour of all zeros,
        // while the old one was left at 0.2, 0.4, 0.6, 1.
        GLint clear[4] = {-1, -1, -1, -1};
        HAL::gl.glGetIntegerv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(0, clear[0] | clear[1] | clear[2] | clear[3])
            << "a new context, without the old one's clear colour";
        EXPECT_NE(nullptr, HAL::gl.glBindBuffer);
        expectClearColour();
    }
}

TEST_F(GLContextTest, AWindowWithoutPixelFormatGetsNoContext) {
    LPCWSTR name = reinterpret_cast<LPCWSTR>(u"No pixel format");
    // Neither the class nor the test ever sets a pixel format on this window, and without one no
    // context can be created for it.
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.lpszClassName = name;
    ASSERT_NE(0, RegisterClassW(&windowClass));
    HWND window = CreateWindowExW(0, name, name, WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    {
        // The inner scope drops the display's reference before the window it was given is
        // destroyed.
        HAL::DisplayDescriptor d = descriptor(nullptr, 64, 64);
        d.window = window;
        core::Ref<HAL::Display> adopted(HAL::Display::createDisplayHandle(d));
        movra_test::LogCapture log;
        try {
            HAL::loadGLExtensions(adopted);
            FAIL() << "no exception";
        } catch (const HAL::HALException& e) {
            EXPECT_STREQ("HAL: can not create OpenGL context", e.message);
        }
        EXPECT_TRUE(log.contains(" ERROR  |"));
        EXPECT_EQ(nullptr, adopted->glContext);
    }
    DestroyWindow(window);
    UnregisterClassW(name, nullptr);
}

} // namespace
