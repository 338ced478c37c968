/*
 * Gives each test a 64 by 64 window with an OpenGL renderer and an orthographic camera on it, and
 * reads the result back as one pixel or one depth value. A test passes the buffers from quad() and
 * quadTriangles() to draw(), then compares centre() with bytes() through expectRGB(). The display
 * and settings outlive the renderer, so a test may call stop() and start() to get a new renderer
 * on the same window.
 */
#pragma once

// An OpenGL 1.x renderer attached to a real window, and small scenes built in code.

#include "core/EngineGlobals.h"
#include "core/Ref.h"
#include "framework/RendererSettings.h"
#include "hal/Display.h"
#include "hal/GLExtensions.h"
#include "render/Appearance.h"
#include "render/Camera.h"
#include "render/Font2D.h"
#include "render/IndexBuffer.h"
#include "render/Light.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "support/DisplayFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace movra_test {

class RendererFixture : public DisplayFixture {
protected:
    enum { SIZE = 64 };

    void SetUp() override {
        DisplayFixture::SetUp();
        display = HAL::Display::createDisplayHandle(descriptor("RendererFixture", SIZE, SIZE));
        settings.setDefaults();
        settings.showStatistics = false;
        settings.logFps = false;
        // Comes last because start() hands the renderer the address of settings, so the defaults
        // and both switches must be in place by then.
        start();
    }

    void TearDown() override {
        // The renderer goes before the display it draws to, and the display before the base
        // fixture's own teardown.
        stop();
        // The renderer may have made the built-in font; it lives in the pool.
        globals->defaultFont = nullptr;
        display = nullptr;
        DisplayFixture::TearDown();
    }

    void start() {
        graphics = new ("movra3DMain", 188) render::OGLES1_Graphics3D();
        graphics->type = render::Graphics3D::TYPE_OPENGL;
        graphics->setDisplay(display, &settings);
        camera = new render::Camera();
        // The view spans -1 to 1 on both axes. The camera's transform is the identity, so world
        // and eye coordinates agree.
        camera->setOrthographic(-1.0f, 1.0f, -1.0f, 1.0f, 0.1f, 100.0f);
        graphics->setCamera(camera, slm::mat4(1.0f));
    }

    void stop() {
        // Can be called twice: after a test has stopped the renderer itself, the null check makes
        // the call from TearDown() harmless.
        camera = nullptr;
        if (!graphics)
            return;
        graphics->releaseDefaultObjects();
        graphics = nullptr;
    }

    // A quad over the whole view at eye depth z, facing the camera, with normals and,
    // when given, one colour for every vertex (0xAARRGGBB).
    core::Ref<render::VertexBuffer> quad(float z, bool withNormals = true, unsigned int vertexColor = 0) {
        core::Ref<render::VertexBuffer> buffer =
            new render::VertexBuffer(graphics, render::VertexBuffer::USAGE_STATIC);
        // Positions are stored as shorts, so a fraction in z is cut off: -2.5 becomes -2.
        short depth = static_cast<short>(z);
        // The corners lie at 2 while the view ends at 1, so the quad's edges stay well outside the
        // window.
        const short positions[12] = {-2, -2, depth, 2, -2, depth, 2, 2, depth, -2, 2, depth};
        core::Ref<render::VertexArray> positionArray = new render::VertexArray(4, 3, 2, 0);
        positionArray->set(4, positions);
        buffer->setPositions(positionArray, 1.0f, nullptr);
        if (withNormals) {
            // 32767 is the largest short, which OpenGL maps to 1 for normals, giving (0, 0, 1).
            const short normals[12] = {0, 0, 32767, 0, 0, 32767, 0, 0, 32767, 0, 0, 32767};
            core::Ref<render::VertexArray> normalArray = new render::VertexArray(4, 3, 2, 0);
            normalArray->set(4, normals);
            buffer->setNormals(normalArray);
        }
        // Zero means no colour array at all, so transparent black can't be asked for; opaque black
        // is 0xFF000000.
        if (vertexColor) {
            unsigned char colors[16];
            for (int v = 0; v < 4; ++v) {
                // Reorders ARGB to the R, G, B, A byte order of the array: 0x80FF4020 is stored as
                // FF, 40, 20, 80.
                colors[v * 4 + 0] = static_cast<unsigned char>(vertexColor >> 16);
                colors[v * 4 + 1] = static_cast<unsigned char>(vertexColor >> 8);
                colors[v * 4 + 2] = static_cast<unsigned char>(vertexColor);
                colors[v * 4 + 3] = static_cast<unsigned char>(vertexColor >> 24);
            }
            core::Ref<render::VertexArray> colorArray = new render::VertexArray(4, 4, 1, 0);
            colorArray->set(4, colors);
            buffer->setColors(colorArray);
        }
        return buffer;
    }

    static core::Ref<render::IndexBuffer> quadTriangles() {
        // Both triangles run counter-clockwise seen from +z and share the diagonal from corner 0
        // to corner 2.
        const unsigned short indices[6] = {0, 1, 2, 0, 2, 3};
        return new render::TriangleListArray(6, indices, render::IndexBuffer::USAGE_STATIC);
    }

    void draw(render::VertexBuffer* buffer, render::IndexBuffer* indices, render::Appearance* appearance) {
        slm::mat4 identity(1.0f);
        graphics->render(buffer, indices, appearance, &identity, -1);
    }

    // The pixel at the centre of the back buffer, R, G, B, A.
    std::array<int, 4> centre() {
        HAL::gl.glFinish();
        unsigned char rgba[4] = {0, 0, 0, 0};
        // One RGBA pixel is four bytes, so the pack alignment has no effect on this read.
        HAL::gl.glReadPixels(SIZE / 2, SIZE / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    float centreDepth() {
        HAL::gl.glFinish();
        // Depth values lie between 0 and 1, so -1 left in place shows that the read failed.
        float depth = -1.0f;
        HAL::gl.glReadPixels(SIZE / 2, SIZE / 2, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    }

    // Channel values 0-1 as bytes, clamped.
    static std::array<int, 3> bytes(float r, float g, float b) {
        auto byte = [](float v) {
            // Clamps before scaling and rounds halves up: 0.5 gives 127.5 and so 128, while 1.7
            // gives 255.
            return static_cast<int>(std::lround(std::min(1.0f, std::max(0.0f, v)) * 255.0f));
        };
        return {byte(r), byte(g), byte(b)};
    }

    // Allows a difference of 2 per channel for rounding in the pipeline. Alpha is not compared.
    static void expectRGB(const std::array<int, 4>& pixel, const std::array<int, 3>& expected) {
        EXPECT_NEAR(pixel[0], expected[0], 2);
        EXPECT_NEAR(pixel[1], expected[1], 2);
        EXPECT_NEAR(pixel[2], expected[2], 2);
    }

    // glGetError reports errors recorded since it was last called, so one raised by an earlier
    // step of the test fails here too.
    static void expectNoGLError() { EXPECT_EQ(GLenum(GL_NO_ERROR), HAL::gl.glGetError()); }

    // Declared before graphics so that it is destroyed after it; the renderer was given a pointer
    // to this object.
    framework::RendererSettings settings;
    core::Ref<HAL::Display> display;
    core::Ref<render::OGLES1_Graphics3D> graphics;
    core::Ref<render::Camera> camera;
};

} // namespace movra_test
