/*
 * Gives tests a renderer that notes its state at the moment of a draw, plus helpers that fill it
 * with batchers, textures and a font. SetUp() builds the renderer and its settings first, because
 * a batcher reads the fixed-point shift from them when constructed. TearDown() then undoes this,
 * including the shift that batchers share through static members.
 */
#pragma once

// A recording renderer with batchers, textures that remember their image, and the
// built-in font, for tests of batching, text and sprites.

#include "FakeDevice.h"

#include "core/EngineGlobals.h"
#include "core/Ref.h"
#include "headless/RecordingGraphics3D.h"
#include "render/Appearance.h"
#include "render/Batcher.h"
#include "render/Font2DBitmap.h"
#include "render/Image2D.h"
#include "render/IndexBuffer.h"
#include "render/Mesh.h"
#include "render/VertexBuffer.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace movra_test {

using headless::RecordingGraphics3D;

// Remembers the lighting switch at every draw.
class BatchGraphics : public RecordingGraphics3D {
public:
    // The state is noted before the base class runs, as a batcher switches lighting back after its
    // draw and a later look would miss it. The three vectors grow together, so one index describes
    // one draw; -1 stands for a draw without an index buffer.
    void render(render::VertexBuffer* vertexBuffer, render::IndexBuffer* indexBuffer,
                render::Appearance* appearance, const slm::mat4* model, int drawScope) override {
        lightingAtDraw.push_back(useLighting);
        scopeAtDraw.push_back(currentScope);
        indexCountAtDraw.push_back(indexBuffer ? indexBuffer->getIndexCount() : -1);
        RecordingGraphics3D::render(vertexBuffer, indexBuffer, appearance, model, drawScope);
    }
    std::vector<bool> lightingAtDraw;
    std::vector<int> scopeAtDraw;
    std::vector<int> indexCountAtDraw;
};

class BatchFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        graphics = new BatchGraphics();
        graphics->settings.setDefaults();
        // Set after setDefaults(), so that 10 holds whatever the defaults are. One world unit is
        // then 1024 in fixed point.
        graphics->settings.batcherShift = 10;
        // The factory is stored inside graphics, so it captures a plain pointer; a Ref to graphics
        // in there would keep the renderer alive through itself.
        render::Graphics3D* owner = graphics;
        graphics->textureFactory = [owner](bool noMipmaps, int, int, int) -> render::Texture2D* {
            return new FakeTexture(owner, noMipmaps);
        };
    }
    void TearDown() override {
        globals->defaultFont = nullptr;
        graphics->releaseDefaultObjects();
        graphics = nullptr;
        // The shift is static and would otherwise carry over from this test into the next.
        render::Batcher::setFixedPointShift(5);
        EngineFixture::TearDown();
    }

    // Appends count batchers to the renderer's list.
    void addBatchers(int count, int flags = render::Batcher::COLORS) {
        for (int i = 0; i < count; ++i)
            graphics->batchers.push_back(core::Ref<render::Batcher>(new render::Batcher(graphics, flags)));
    }
    // The list keeps ownership. The index is not checked here.
    render::Batcher* batcher(int index) { return graphics->batchers[index]; }

    core::Ref<render::Texture2D> texture(int width, int height) {
        core::Ref<render::Texture2D> made = new FakeTexture(graphics, false);
        made->setImage(new render::Image2D(render::Image2D::RGBA, width, height));
        return made;
    }

    render::Font2DBitmap* useBuiltInFont() {
        render::Font2DBitmap* font = render::Font2DBitmap::createROMFont();
        // The font stays the global default until TearDown() clears it.
        globals->defaultFont = font;
        return font;
    }

    // The mesh's 16-bit positions of a batcher, as last committed.
    static const core::Vector<short>& meshPositions(render::Batcher* b) {
        return b->mesh->getVertexBuffer()->positions->shortData;
    }

    core::Ref<BatchGraphics> graphics;
};

} // namespace movra_test
