#pragma once

// Draws scenes built by the content tool on a real window and keeps what was drawn
// as PNG files under screenshots/ in the test's working folder, named after the test.

#include "common/PngWriter.h"
#include "core/EngineGlobals.h"
#include "core/Ref.h"
#include "framework/RendererSettings.h"
#include "hal/Display.h"
#include "hal/GLExtensions.h"
#include "render/Camera.h"
#include "render/Font2D.h"
#include "render/World.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "support/DisplayFixture.h"
#include "support/FrameReadback.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

namespace movra_test {

class SceneShotFixture : public DisplayFixture {
protected:
    enum { WIDTH = 960, HEIGHT = 540 };

    void SetUp() override {
        // The game's pool.
        options.poolSize = 20971520;
        DisplayFixture::SetUp();
        display = HAL::Display::createDisplayHandle(descriptor("SceneShot", WIDTH, HEIGHT));
        framework::RendererSettings settings = rendererSettings();
        settings.defaultLight = false;
        openRenderer(graphics, display, settings);
        globals->graphics3D = graphics.ptr;
    }

    void TearDown() override {
        globals->graphics3D = nullptr;
        globals->defaultFont = nullptr;
        graphics->releaseDefaultObjects();
        graphics = nullptr;
        display = nullptr;
        DisplayFixture::TearDown();
    }

    // Clears the frame and draws the world through its active camera.
    void draw(render::World* world) {
        graphics->makeCurrent();
        graphics->frameActive = true;
        graphics->beginFrame();
        graphics->clear(nullptr);
        slm::mat4 identity(1.0f);
        graphics->currentScope = 0xFFFF;
        world->render(graphics, &identity, 0xFFFF);
        graphics->flushBatchers();
    }

    // The frame drawn last, RGB, top row first.
    std::vector<unsigned char> readBack() { return movra_test::FrameReadback::rgb(WIDTH, HEIGHT); }

    // Ends the frame and returns its pixels.
    std::vector<unsigned char> shot() {
        std::vector<unsigned char> pixels = readBack();
        graphics->releaseTarget();
        return pixels;
    }

    // Keeps frames as screenshots/<suite>.<test>[-part].png: one frame as it is, several
    // at half size side by side, columns to a row.
    void keep(const std::vector<std::vector<unsigned char>>& frames, int columns = 4,
              const std::string& part = "") {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        if (!part.empty())
            name += "-" + part;
        mkdir("screenshots", 0755);
        const std::string path = "screenshots/" + name + ".png";
        if (frames.size() == 1) {
            EXPECT_TRUE(tools::writePng(path, WIDTH, HEIGHT, 3, frames[0].data()));
            return;
        }
        const int w = WIDTH / 2, h = HEIGHT / 2;
        const int cols = std::min<int>(columns, static_cast<int>(frames.size()));
        const int rows = (static_cast<int>(frames.size()) + cols - 1) / cols;
        std::vector<unsigned char> sheet(static_cast<size_t>(w) * cols * h * rows * 3, 0);
        for (size_t f = 0; f < frames.size(); ++f) {
            const int ox = static_cast<int>(f) % cols * w, oy = static_cast<int>(f) / cols * h;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c) {
                        int sum = 0;
                        for (int k = 0; k < 4; ++k)
                            sum += frames[f][((2 * y + k / 2) * WIDTH + 2 * x + k % 2) * 3 + c];
                        sheet[((oy + y) * w * cols + ox + x) * 3 + c] = static_cast<unsigned char>(sum / 4);
                    }
        }
        EXPECT_TRUE(tools::writePng(path, w * cols, h * rows, 3, sheet.data()));
    }

    static const unsigned char* at(const std::vector<unsigned char>& pixels, int x, int y) {
        return &pixels[(y * WIDTH + x) * 3];
    }

    core::Ref<HAL::Display> display;
    core::Ref<render::OGLES1_Graphics3D> graphics;
};

} // namespace movra_test
