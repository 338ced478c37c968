/*
 * Brings up the engine, a 320 x 200 display and the renderer before a test, and takes them down in
 * the opposite order, the renderer first. The helpers reach the renderer's batchers, put a quad
 * into one and count, from the recorded draws, how often its mesh was drawn. A derived fixture
 * that overrides SetUp has to call this one before it touches graphics, which is null until then.
 */
#pragma once

// A recording renderer attached to a display without a window, with its own batchers,
// statistics text and the built-in font.

#include "core/EngineGlobals.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "hal/Display.h"
#include "headless/RecordingGraphics3D.h"
#include "render/Batcher.h"
#include "render/Graphics3D.h"
#include "render/Mesh.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace movra_test {

using headless::RecordingGraphics3D;

class RendererUnitFixture : public EngineFixture {
protected:
    RendererUnitFixture() = default;
    explicit RendererUnitFixture(const EngineOptions& options) : EngineFixture(options) {}

    void SetUp() override {
        EngineFixture::SetUp();
        beforeRenderer();
        // The list is in place before the display is constructed, and TearDown deletes it only
        // after dropping its reference to the display.
        globals->displays = new ("initEngineClasses", 76) core::Vector<HAL::Display*>();
        HAL::DisplayDescriptor descriptor = {};
        descriptor.width = 320;
        descriptor.height = 200;
        descriptor.bitsPerPixel = 32;
        descriptor.title = "RendererUnitFixture";
        descriptor.windowedMode = 1;
        display = new HAL::Display(descriptor);
        settings.setDefaults();
        settings.showStatistics = false;
        settings.logFps = false;
        graphics = new RecordingGraphics3D();
        graphics->setDisplay(display, &settings);
    }

    // Runs after the engine classes start and before anything is allocated.
    virtual void beforeRenderer() {}

    void TearDown() override {
        // TearDown also runs when SetUp failed fatally, so the renderer may not exist yet.
        if (graphics)
            graphics->releaseDefaultObjects();
        graphics = nullptr;
        display = nullptr;
        delete globals->displays;
        globals->displays = nullptr;
        EngineFixture::TearDown();
    }

    render::Batcher* batcher(int index) { return graphics->batchers[index]; }
    render::Batcher* mainBatcher() { return graphics->mainBatcher; }

    // Gives the batch one quad, every list of it growing in step.
    static void fill(render::Batcher* b) {
        render::BatcherItem& item = b->item;
        // Indices count from the vertices already in the batch: with base 4 the quad adds 4, 5, 6,
        // 4, 6, 7 and vertexCount becomes 8.
        int base = item.batchVertices();
        for (int i = 0; i < 12; ++i)
            item.positions->push_back(i * 32);
        for (int i = 0; i < 8; ++i)
            item.texCoords->push_back(0);
        for (int i : {0, 1, 2, 0, 2, 3})
            item.indices->push_back(static_cast<unsigned short>(base + i));
        // A batch may lack colours or normals; a missing list is skipped.
        if (item.colors)
            for (int i = 0; i < 16; ++i)
                item.colors->push_back(static_cast<char>(0xFF));
        if (item.normals)
            for (int i = 0; i < 12; ++i)
                item.normals->push_back(0);
        item.vertexCount = static_cast<unsigned short>(base + 4);
    }

    // How often the batcher's mesh reached the device.
    int draws(render::Batcher* b) const {
        int n = 0;
        for (const RecordingGraphics3D::RenderCall& call : graphics->renders)
            n += call.vertexBuffer == b->mesh->getVertexBuffer();
        return n;
    }

    // setDisplay gets the address of this member. Declared before graphics, it is destroyed after
    // it.
    framework::RendererSettings settings;
    core::Ref<HAL::Display> display;
    core::Ref<RecordingGraphics3D> graphics;
};

} // namespace movra_test
