#pragma once

// Starts the engine classes a display needs (globals, log, memory manager, input state,
// display list) and stops them afterwards. SDL stays up for the rest of the process: the
// GL libraries it loads keep memory that only their unloading would lose.

#include "core/EngineGlobals.h"
#include "core/Vector.h"
#include "framework/RendererSettings.h"
#include "hal/Display.h"
#include "hal/InputState.h"
#include "hal/System.h"
#include "hal/winapi/Constants.h"
#include "hal/winapi/Messages.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "support/EngineFixture.h"

namespace movra_test {

class DisplayFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        state = HAL::createInputState();
        globals->displays = new ("initEngineClasses", 76) core::Vector<HAL::Display*>();
    }

    void TearDown() override {
        delete globals->displays;
        globals->displays = nullptr;
        delete state;
        globals->inputState = nullptr;
        EngineFixture::TearDown();
    }

    static HAL::DisplayDescriptor descriptor(const char* title, int width = 320, int height = 200,
                                             int windowedMode = 1) {
        HAL::DisplayDescriptor result = {};
        result.x = 0;
        result.y = 0;
        result.width = width;
        result.height = height;
        result.bitsPerPixel = 32;
        result.title = title;
        result.windowedMode = windowedMode;
        result.showCursor = true;
        return result;
    }

    // The renderer's defaults with the statistics and the FPS log off.
    static framework::RendererSettings rendererSettings() {
        framework::RendererSettings settings;
        settings.setDefaults();
        settings.showStatistics = false;
        settings.logFps = false;
        return settings;
    }

    // An OpenGL renderer on the display, held by graphics.
    template <class Graphics>
    static void openRenderer(Graphics& graphics, HAL::Display* display,
                             const framework::RendererSettings& settings) {
        graphics = new ("movra3DMain", __LINE__) render::OGLES1_Graphics3D();
        graphics->type = render::Graphics3D::TYPE_OPENGL;
        graphics->setDisplay(display, &settings);
    }

    // Takes what SDL and the queue hold so far, then empties the display's events.
    static void settle(HAL::Display* display) {
        while (HAL::processMessages() && winapi::PeekMessageW(nullptr, nullptr, 0, 0, winapi::PM_NOREMOVE)) {
        }
        display->events.clear();
    }

    HAL::InputState* state = nullptr;
};

} // namespace movra_test
