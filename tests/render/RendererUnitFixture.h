#pragma once

// A recording renderer attached to a display without a window, with stand-in batchers
// behind the renderer's batcher hooks.

#include "core/EngineGlobals.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "hal/Display.h"
#include "render/Graphics3D.h"
#include "render/Node.h"
#include "support/EngineFixture.h"
#include "support/RecordingGraphics3D.h"

#include <gtest/gtest.h>

namespace movra_test {

// Counts what the renderer does with a batcher.
class FakeBatcher : public render::Node {
public:
    render::Object3D* duplicate() const override { return nullptr; }
    void render(render::Graphics3D*, const slm::mat4*, int flags) override {
        ++renders;
        lastFlags = flags;
    }

    bool content = false;
    int renders = 0;
    int clears = 0;
    int lastFlags = 0;
    int constructionFlags = 0;
};

class RendererUnitFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        savedHooks = render::Graphics3D::hooks;
        render::Graphics3D::hooks = render::Graphics3D::Hooks();
        render::Graphics3D::hooks.createBatcher = [](render::Graphics3D*, int flags) -> render::Node* {
            FakeBatcher* batcher = new FakeBatcher();
            batcher->constructionFlags = flags;
            return batcher;
        };
        render::Graphics3D::hooks.batcherHasContent = [](render::Node* batcher) {
            return static_cast<FakeBatcher*>(batcher)->content;
        };
        render::Graphics3D::hooks.clearBatcher = [](render::Node* node) {
            FakeBatcher* batcher = static_cast<FakeBatcher*>(node);
            batcher->content = false;
            ++batcher->clears;
        };
        globals->displays = new ("initEngineClasses", 76) core::Vector<HAL::Display*>();
        HAL::DisplayDescriptor descriptor = {};
        descriptor.width = 320;
        descriptor.height = 200;
        descriptor.bitsPerPixel = 32;
        descriptor.title = "RendererUnitFixture";
        descriptor.windowedMode = 1;
        display = new HAL::Display(descriptor);
        settings.setDefaults();
        graphics = new RecordingGraphics3D();
        graphics->setDisplay(display, &settings);
    }

    void TearDown() override {
        if (graphics)
            graphics->releaseDefaultObjects();
        graphics = nullptr;
        display = nullptr;
        delete globals->displays;
        globals->displays = nullptr;
        render::Graphics3D::hooks = savedHooks;
        EngineFixture::TearDown();
    }

    FakeBatcher* batcher(int index) { return static_cast<FakeBatcher*>(graphics->batchers[index].ptr); }
    FakeBatcher* mainBatcher() { return static_cast<FakeBatcher*>(graphics->mainBatcher.ptr); }

    framework::RendererSettings settings;
    core::Ref<HAL::Display> display;
    core::Ref<RecordingGraphics3D> graphics;
    render::Graphics3D::Hooks savedHooks;
};

} // namespace movra_test
