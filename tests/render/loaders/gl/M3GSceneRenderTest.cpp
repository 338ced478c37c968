// A loaded M3G world drawn through the OpenGL back end on a real window.

#include "core/EngineGlobals.h"
#include "core/MemoryStream.h"
#include "core/Ref.h"
#include "core/String.h"
#include "framework/RendererSettings.h"
#include "hal/Display.h"
#include "hal/GLExtensions.h"
#include "render/Font2D.h"
#include "render/Mesh.h"
#include "render/World.h"
#include "render/loaders/Loader.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "support/DisplayFixture.h"
#include "support/M3GScenes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class M3GSceneRenderTest : public movra_test::DisplayFixture {
protected:
    // The scene's camera has the aspect ratio of 1280 x 720.
    enum { WIDTH = 256, HEIGHT = 144 };

    void SetUp() override {
        DisplayFixture::SetUp();
        display = HAL::Display::createDisplayHandle(descriptor("M3GSceneRenderTest", WIDTH, HEIGHT));
        framework::RendererSettings settings;
        settings.setDefaults();
        settings.showStatistics = false;
        settings.logFps = false;
        graphics = new ("movra3DMain", 188) render::OGLES1_Graphics3D();
        graphics->type = render::Graphics3D::TYPE_OPENGL;
        graphics->setDisplay(display, &settings);
    }

    void TearDown() override {
        objects.clear();
        globals->defaultFont = nullptr;
        graphics->releaseDefaultObjects();
        graphics = nullptr;
        display = nullptr;
        DisplayFixture::TearDown();
    }

    // The back buffer, bottom row first, RGBA.
    std::vector<unsigned char> readBack() {
        HAL::gl.glFinish();
        std::vector<unsigned char> pixels(WIDTH * HEIGHT * 4);
        HAL::gl.glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    core::Ref<HAL::Display> display;
    core::Ref<render::OGLES1_Graphics3D> graphics;
    core::Vector<core::Ref<render::Object3D>> objects;
};

TEST_F(M3GSceneRenderTest, LoadedWorldShowsItsTextureWhereTheMeshStands) {
    movra_test::Bytes bytes = movra_test::M3GScenes::animatedWorld().build();
    core::Ref<core::Stream> stream =
        new core::MemoryStream(bytes.data(), static_cast<int>(bytes.size()), false);
    render::Loader::loadStream(stream, core::String(), graphics, objects);
    ASSERT_EQ(1, objects.size);
    auto* world = dynamic_cast<render::World*>(objects[0].get());
    ASSERT_NE(nullptr, world);

    world->animate(0);
    graphics->bindTarget();
    slm::mat4 identity(1.0f);
    world->render(graphics, &identity, render::World::FLAG_CLEAR_BACKGROUND);
    graphics->flushBatchers();
    std::vector<unsigned char> pixels = readBack();
    EXPECT_EQ(GLenum(GL_NO_ERROR), HAL::gl.glGetError());
    graphics->releaseTarget();

    // The quad of side 2 at 5 units under a 60 degree view covers the middle
    // of the window; its four texels fill its quarters: red and green on top,
    // blue and white below (screen rows count from the bottom here).
    auto at = [&](int x, int y) { return &pixels[(y * WIDTH + x) * 4]; };
    int cx = WIDTH / 2, cy = HEIGHT / 2, d = HEIGHT / 10;
    struct Probe {
        const char* name;
        int x, y;
        unsigned char r, g, b;
    } probes[] = {
        {"top left", cx - d, cy + d, 255, 0, 0},
        {"top right", cx + d, cy + d, 0, 255, 0},
        {"bottom left", cx - d, cy - d, 0, 0, 255},
        {"bottom right", cx + d, cy - d, 255, 255, 255},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        const unsigned char* pixel = at(p.x, p.y);
        EXPECT_EQ(p.r, pixel[0]);
        EXPECT_EQ(p.g, pixel[1]);
        EXPECT_EQ(p.b, pixel[2]);
    }
    // Outside the quad the clear colour shows.
    const unsigned char* corner = at(2, 2);
    EXPECT_FALSE(corner[0] == 255 && corner[1] == 0 && corner[2] == 0);
}

} // namespace
