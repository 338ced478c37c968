// The renderer's vertex buffer factory.

#include "core/Debug.h"
#include "core/Ref.h"
#include "headless/RecordingGraphics3D.h"
#include "render/Graphics3D.h"
#include "render/VertexBuffer.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Gives the tests a recording renderer whose reference is dropped in TearDown, before the base
// class tears its own part down; left alone, the member would go only with the fixture object,
// after TearDown has finished.
class NewVertexBufferTest : public movra_test::PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        renderer = new headless::RecordingGraphics3D();
    }
    void TearDown() override {
        renderer->releaseDefaultObjects();
        renderer = nullptr;
        PoolFixture::TearDown();
    }
    core::Ref<headless::RecordingGraphics3D> renderer;
};

TEST_F(NewVertexBufferTest, MakesAnEmptyBufferOfTheUsageForTheRendererWithItsOwnTag) {
    for (int usage : {render::VertexBuffer::USAGE_STATIC, render::VertexBuffer::USAGE_DYNAMIC}) {
        // The mask is raised just around the factory call, so the captured text comes from
        // creating the buffer and not from the checks below.
        debug->levelMask = 0x400000;
        movra_test::LogCapture log;
        core::Ref<render::VertexBuffer> buffer = render::Graphics3D::createNewVertexBuffer(renderer, usage);
        debug->levelMask = 0;
        EXPECT_TRUE(log.contains("(render::Graphics3D::createNewVertexBuffer(1045))")) << log.text();
        EXPECT_EQ(buffer->graphics, renderer.ptr);
        EXPECT_EQ(buffer->usage, usage);
        // Empty means that no arrays are attached, so the vertex count checked further down has to
        // be 0 without an array to read it from.
        EXPECT_EQ(buffer->positions.ptr, nullptr);
        EXPECT_EQ(buffer->normals.ptr, nullptr);
        EXPECT_EQ(buffer->colors.ptr, nullptr);
        EXPECT_EQ(buffer->texCoords.size, 0);
        EXPECT_EQ(buffer->positionScale, 0.0f);
        EXPECT_EQ(buffer->positionBias[0], 0.0f);
        EXPECT_EQ(buffer->positionBias[2], 0.0f);
        EXPECT_EQ(buffer->defaultColor, 0xFFFFFFFFu);
        EXPECT_EQ(buffer->getVertexCount(), 0);
    }
}

} // namespace
