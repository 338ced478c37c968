/*
 * Checks the renderer core in its constructed state, with no display set and so no full reset run.
 * The tests cover registration with the engine, skipping of repeated viewport and camera state,
 * the buffer registries, colour conversion and the warning about device buffers left alive. The
 * renderer has two owners, the test and the engine globals, so releaseDefaultObjects must come
 * before the last reference is dropped. A recording subclass logs the device calls, which the
 * tests count or compare as text.
 */
#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/Ref.h"
#include "headless/RecordingGraphics3D.h"
#include "render/Camera.h"
#include "slm/transform.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using headless::RecordingGraphics3D;
using render::Camera;

class Graphics3DTest : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        graphics = new RecordingGraphics3D();
    }
    void TearDown() override {
        // The destructor test has already dropped the renderer and leaves null here.
        if (graphics)
            graphics->releaseDefaultObjects();
        graphics = nullptr;
        EngineFixture::TearDown();
    }

    // The test's own reference. The engine globals hold the other.
    core::Ref<RecordingGraphics3D> graphics;
};

// Stand-ins for the buffer classes: the registries only store the addresses.
render::IndexBuffer* const firstIndexBuffer = reinterpret_cast<render::IndexBuffer*>(0x1000);
// Made-up addresses must never be dereferenced, so these can go only to calls that compare or
// store the pointer.
render::IndexBuffer* const secondIndexBuffer = reinterpret_cast<render::IndexBuffer*>(0x2000);
render::VertexBuffer* const vertexBuffer = reinterpret_cast<render::VertexBuffer*>(0x3000);

TEST_F(Graphics3DTest, ConstructorMakesItselfTheEngineRenderer) {
    EXPECT_EQ(globals->graphics3D.ptr, graphics.ptr);
    // One reference from this test and one from the engine, which the constructor set.
    EXPECT_EQ(graphics->refCount, 2);
    EXPECT_TRUE(graphics->useLighting);
    // Stays pending until a full reset has built the default light.
    EXPECT_TRUE(graphics->defaultLightPending);
    EXPECT_EQ(graphics->depthNear, -1.0f);
    EXPECT_EQ(graphics->loadedProjection, slm::mat4(1.0f));
    // A camera's placement is never the zero matrix, so the start value cannot pass for a
    // transform already loaded.
    EXPECT_EQ(graphics->loadedCameraTransform, slm::mat4(0.0f));
    EXPECT_EQ(graphics->boundTextures[9], 0xFFFFFFFFu);
    graphics->releaseDefaultObjects();
    EXPECT_EQ(globals->graphics3D.ptr, nullptr);
    // Only the engine's reference is gone. TearDown calls releaseDefaultObjects once more, so it
    // has to work when repeated.
    EXPECT_EQ(graphics->refCount, 1);
}

TEST_F(Graphics3DTest, ViewportReachesTheDeviceOnlyWhenItChanges) {
    graphics->setViewport(1280, 720);
    // The same size again is dropped, so three calls reach the device twice.
    graphics->setViewport(1280, 720);
    graphics->setViewport(4096, 4096);
    EXPECT_EQ(graphics->callsOf("applyViewport"),
              (std::vector<std::string>{"applyViewport(0,0,1280,720)", "applyViewport(0,0,4096,4096)"}));
    EXPECT_EQ(graphics->viewportWidth, 4096);
}

TEST_F(Graphics3DTest, CameraWithTheLoadedMatricesChangesNothing) {
    core::Ref<Camera> first(new Camera());
    core::Ref<Camera> second(new Camera());
    first->setPerspective(60, 1.5f, 1, 100);
    second->setPerspective(60, 1.5f, 1, 100);
    slm::mat4 place = slm::translate(slm::vec3(0, 0, 5));

    graphics->setCamera(first, place);
    EXPECT_EQ(graphics->currentCamera.ptr, first.ptr);
    EXPECT_EQ(graphics->loadedProjection, first->projection);
    EXPECT_EQ(graphics->loadedCameraTransform, place);
    // The view matrix is the inverse of the camera's placement: z = 5 becomes -5. Element 14 is
    // the z translation in column-major order.
    EXPECT_FLOAT_EQ(graphics->loadedViewMatrix[14], -5.0f);
    EXPECT_EQ(graphics->count("loadProjection"), 1);

    graphics->setCamera(second, place);
    // The second camera has equal matrices, so it is not even made current: the comparison is by
    // content, not by object.
    EXPECT_EQ(graphics->currentCamera.ptr, first.ptr);
    EXPECT_EQ(graphics->count("loadProjection"), 1);
    EXPECT_EQ(graphics->cameraChanges, 1);

    // With no current camera there is no early out.
    graphics->setCamera(nullptr, place);
    EXPECT_EQ(graphics->currentCamera.ptr, nullptr);
    EXPECT_EQ(graphics->loadedProjection, slm::mat4(1.0f));
    graphics->setCamera(second, place);
    EXPECT_EQ(graphics->currentCamera.ptr, second.ptr);
    // Null set the identity projection without a device load. The second camera then had to load
    // although its matrices equal the ones used before, giving two loads in all.
    EXPECT_EQ(graphics->count("loadProjection"), 2);
}

TEST_F(Graphics3DTest, CameraWithScopeZeroBecomesCurrentWithoutLoading) {
    core::Ref<Camera> first(new Camera());
    core::Ref<Camera> hidden(new Camera());
    first->setParallel(2, 1, 1, 3);
    hidden->setPerspective(60, 1, 1, 10);
    hidden->scope = 0;
    graphics->setCamera(first, slm::mat4(1.0f));
    graphics->setCamera(hidden, slm::translate(slm::vec3(1, 2, 3)));
    EXPECT_EQ(graphics->currentCamera.ptr, hidden.ptr);
    // Projection and transform are still the first camera's, although the hidden one is current
    // and was placed elsewhere.
    EXPECT_EQ(graphics->loadedProjection, first->projection);
    EXPECT_EQ(graphics->loadedCameraTransform, slm::mat4(1.0f));
    EXPECT_EQ(graphics->count("loadProjection"), 1);
}

TEST_F(Graphics3DTest, RegistriesHoldEachBufferOnceAndDeleteOnlyListedOnes) {
    render::DeviceBuffer a =
        graphics->registerIndexBuffer(firstIndexBuffer, render::DeviceBuffer::STATIC_INDEX, "x", 6);
    // Registering again creates another device buffer but no second list entry, which makes three
    // creations for two entries.
    graphics->registerIndexBuffer(firstIndexBuffer, render::DeviceBuffer::STATIC_INDEX, "x", 6);
    render::DeviceBuffer b =
        graphics->registerIndexBuffer(secondIndexBuffer, render::DeviceBuffer::DYNAMIC_INDEX, "x", 6);
    ASSERT_EQ(graphics->indexBuffers.size, 2);
    EXPECT_EQ(graphics->count("createBuffer"), 3);
    EXPECT_NE(a.name, b.name);

    graphics->unregisterIndexBuffer(firstIndexBuffer, &a);
    ASSERT_EQ(graphics->indexBuffers.size, 1);
    EXPECT_EQ(graphics->indexBuffers[0], secondIndexBuffer);
    EXPECT_EQ(graphics->count("deleteBuffer"), 1);
    // Deleting resets the caller's record, so it cannot name the deleted buffer again.
    EXPECT_EQ(a.name, -1);

    // Not listed any more: its device buffer is left alone.
    render::DeviceBuffer stray = b;
    graphics->unregisterIndexBuffer(firstIndexBuffer, &stray);
    EXPECT_EQ(graphics->count("deleteBuffer"), 1);

    // A listed buffer without a device buffer only leaves the list.
    render::DeviceBuffer none;
    graphics->registerVertexBuffer(vertexBuffer, render::DeviceBuffer::STATIC_VERTEX, "x", 12);
    graphics->unregisterVertexBuffer(vertexBuffer, &none);
    EXPECT_EQ(graphics->vertexBuffers.size, 0);
    EXPECT_EQ(graphics->count("deleteBuffer"), 1);

    // Takes the last made-up address off the list before the renderer is destroyed.
    graphics->unregisterIndexBuffer(secondIndexBuffer, &b);
}

TEST_F(Graphics3DTest, ColourConversions) {
    // Red comes from the third byte: 0x33 is 51, and 51 / 255 times 2 gives 0.4. The alpha byte is
    // ignored and the fourth value is 1, untouched by the factor.
    float* c = graphics->colorToFloats(0xFF336699u, 2.0f);
    EXPECT_EQ(c, graphics->colorScratch);
    EXPECT_FLOAT_EQ(c[0], 0x33 / 255.0f * 2);
    EXPECT_FLOAT_EQ(c[1], 0x66 / 255.0f * 2);
    EXPECT_FLOAT_EQ(c[2], 0x99 / 255.0f * 2);
    EXPECT_EQ(c[3], 1.0f);
    // Writes to the same scratch array, so the values checked above are gone after this call.
    c = graphics->colorToFloatsWithAlpha(0x80FF0000u, 1.0f);
    EXPECT_FLOAT_EQ(c[0], 1.0f);
    EXPECT_FLOAT_EQ(c[1], 0.0f);
    EXPECT_FLOAT_EQ(c[3], 0x80 / 255.0f);
}

TEST_F(Graphics3DTest, DestructorWarnsAboutLiveDeviceBuffers) {
    render::DeviceBuffer left =
        graphics->registerVertexBuffer(vertexBuffer, render::DeviceBuffer::STATIC_VERTEX, "x", 12);
    (void)left;
    int warnings = debug->warningCount;
    // Drops the engine's reference, so that the assignment below runs the destructor at once and
    // not in TearDown.
    graphics->releaseDefaultObjects();
    graphics = nullptr;
    // The vertex buffer was never unregistered and is still alive in the destructor, which adds
    // exactly one warning.
    EXPECT_EQ(debug->warningCount, warnings + 1);
}

} // namespace
