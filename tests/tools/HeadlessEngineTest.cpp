/*
 * Checks that the engine can start, build scene objects and stop again without a display. Each
 * test owns a HeadlessEngine whose lifetime is that of the engine's globals, so the scopes matter:
 * objects must go before their engine does. The cases cover restarting, the renderer's texture
 * registry, mesh building and a start that fails.
 */
#include "headless/HeadlessEngine.h"
#include "core/EngineGlobals.h"
#include "core/MemoryManagerException.h"
#include "core/Ref.h"
#include "headless/HeadlessTexture2D.h"
#include "render/Appearance.h"
#include "render/Image2D.h"
#include "render/Mesh.h"
#include "render/Texture2D.h"
#include "render/TriangleStripArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"

#include <gtest/gtest.h>

namespace {

using headless::HeadlessEngine;

TEST(HeadlessEngineTest, StartsTheEngineWithTheHeadlessRendererAndStopsIt) {
    {
        // The inner scope ends the engine, so the check after it sees the globals already cleared.
        HeadlessEngine engine;
        ASSERT_NE(nullptr, core::engineGlobals);
        ASSERT_NE(nullptr, core::engineGlobals->memoryManager);
        EXPECT_EQ(engine.getGraphics(), core::engineGlobals->graphics3D.get());
    }
    EXPECT_EQ(nullptr, core::engineGlobals);
    // A second engine starts after the first has stopped.
    HeadlessEngine again;
    EXPECT_NE(nullptr, core::engineGlobals);
}

TEST(HeadlessEngineTest, TexturesKeepTheirImageAndLeaveTheRegistryWhenTheyGo) {
    HeadlessEngine engine;
    render::Graphics3D* graphics = engine.getGraphics();
    core::Ref<render::Image2D> image = new render::Image2D(render::Image2D::RGB, 4, 2);
    {
        // Created as RGBA with no size; setImage then makes it take over the image's format and
        // width, RGB and 4.
        core::Ref<render::Texture2D> texture = graphics->createNewTexture(false, render::Image2D::RGBA, 0, 0);
        ASSERT_NE(nullptr, texture.get());
        EXPECT_EQ(1, graphics->textures.size);
        texture->setImage(image);
        EXPECT_EQ(image.get(), texture->image.get());
        EXPECT_EQ(render::Image2D::RGB, texture->format);
        EXPECT_EQ(4, texture->width);
        EXPECT_NE(nullptr, image->getPixels());

        // The duplicate registers itself as a second texture and has an image of its own: same
        // width, different object.
        core::Ref<render::Texture2D> copy = static_cast<render::Texture2D*>(texture->duplicate());
        ASSERT_NE(nullptr, copy.get());
        EXPECT_EQ(2, graphics->textures.size);
        EXPECT_EQ(4, copy->image->width);
        EXPECT_NE(image.get(), copy->image.get());

        core::Ref<render::Texture2D> sized = graphics->createNewTexture(true, render::Image2D::RGB, 8, 16);
        EXPECT_EQ(8, sized->allocatedWidth);
        EXPECT_EQ(16, sized->height);
        EXPECT_EQ(render::Image2D::RGB, sized->format);
    }
    // All three textures went with their references at the end of the block, which shows that the
    // registry doesn't keep them alive.
    EXPECT_EQ(0, graphics->textures.size);
}

TEST(HeadlessEngineTest, MeshesAreBuiltWithoutADisplay) {
    HeadlessEngine engine;
    core::Ref<render::VertexBuffer> vertices =
        new render::VertexBuffer(engine.getGraphics(), render::VertexBuffer::USAGE_STATIC);
    core::Ref<render::VertexArray> positions = new render::VertexArray(3, 3, 2, 0);
    vertices->setPositions(positions, 1.0f, nullptr);
    // One strip of three indices makes a single triangle over the three positions.
    int length = 3;
    unsigned short indices[3] = {0, 1, 2};
    core::Ref<render::TriangleStripArray> strip = new render::TriangleStripArray(1, &length, indices, 3, 0);
    core::Ref<render::Mesh> mesh = new render::Mesh(vertices, strip);
    mesh->setAppearance(0, new render::Appearance());
    EXPECT_NE(nullptr, mesh->getAppearance(0));
    EXPECT_EQ(3, mesh->getVertexBuffer()->getVertexCount());
}

TEST(HeadlessEngineTest, APoolTooSmallForTheStartFailsAndLeavesNothingStarted) {
#if defined(MOVRA_SANITIZE)
    GTEST_SKIP() << "the sanitizer build hands every allocation to malloc and makes no pool";
#endif
    HeadlessEngine::Options options;
    options.poolSize = -1;
    // The constructor throws, so no destructor runs for the engine; the start itself has to undo
    // what it had set up, or the globals would remain.
    EXPECT_THROW(HeadlessEngine engine(options), core::MemoryManagerException);
    EXPECT_EQ(nullptr, core::engineGlobals);
}

} // namespace
