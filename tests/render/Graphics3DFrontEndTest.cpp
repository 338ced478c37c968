/*
 * Checks what the renderer front end does itself before it reaches the device slots: camera
 * loading, batch flushing, frame start and end, resets, buffer loss and teardown. The fixture
 * supplies a renderer that has already had a full reset on a 320 by 200 display. Tests queue quads
 * or set state, clear the recorded calls, run one operation and compare the log, often in exact
 * order. Clearing first matters because setup itself makes device calls.
 */
#include "RendererUnitFixture.h"

#include "render/Appearance.h"
#include "render/Background.h"
#include "render/Camera.h"
#include "render/Font2DBitmap.h"
#include "render/Light.h"
#include "render/RenderTarget.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "slm/transform.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using headless::RecordingGraphics3D;
using render::Batcher;
using render::Camera;
using render::Graphics3D;

class Graphics3DFrontEndTest : public movra_test::RendererUnitFixture {};

// The clip range and aspect are fixed, so two cameras with the same fovy get equal projections
// while remaining different objects.
core::Ref<Camera> perspective(float fovy) {
    core::Ref<Camera> camera = new Camera();
    camera->setPerspective(fovy, 1.5f, 1.0f, 100.0f);
    return camera;
}

TEST_F(Graphics3DFrontEndTest, SetCameraLoadsOnlyWhatDiffersFromTheLoadedState) {
    struct Case {
        const char* name;
        // What the frame does after camera A was set with transform T.
        std::function<void(Graphics3D* g, Camera* a, Camera* equal, Camera* hidden)> steps;
        char current; // 'A', 'E' (equal to A), 'H' (scope 0) or '-' (none)
        // Counts the load made by the initial setCamera too, so 1 means the steps loaded nothing
        // more.
        int loads;
        int flushes;
        bool projectionOfA;
    };
    const slm::mat4 T = slm::translate(slm::vec3(0, 0, 5));
    const slm::mat4 moved = slm::translate(slm::vec3(1, 0, 5));
    // Matching matrices with a current camera change nothing, not even the current camera. Moving
    // the same camera loads again without a flush, while a change to another camera or to null
    // flushes what is queued. Null resets the loaded projection to identity without a device load.
    // A camera of scope 0 becomes current and flushes, but camera A's projection stays loaded.
    const Case cases[] = {
        {"another camera with equal matrices",
         [&](Graphics3D* g, Camera*, Camera* e, Camera*) { g->setCamera(e, T); }, 'A', 1, 0, true},
        {"the same camera moved", [&](Graphics3D* g, Camera* a, Camera*, Camera*) { g->setCamera(a, moved); },
         'A', 2, 0, true},
        {"another camera moved", [&](Graphics3D* g, Camera*, Camera* e, Camera*) { g->setCamera(e, moved); },
         'E', 2, 1, true},
        {"null camera", [&](Graphics3D* g, Camera*, Camera*, Camera*) { g->setCamera(nullptr, T); }, '-', 1,
         1, false},
        {"null, then equal matrices again",
         [&](Graphics3D* g, Camera*, Camera* e, Camera*) {
             g->setCamera(nullptr, T);
             g->setCamera(e, T);
         },
         'E', 2, 1, true},
        {"a camera of scope 0", [&](Graphics3D* g, Camera*, Camera*, Camera* h) { g->setCamera(h, moved); },
         'H', 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh renderer for each case, so no camera or matrix is left loaded from the one
        // before.
        graphics = new RecordingGraphics3D();
        graphics->setDisplay(display, &settings);
        core::Ref<Camera> a = perspective(60);
        core::Ref<Camera> equal = perspective(60);
        core::Ref<Camera> hidden = perspective(30);
        hidden->scope = 0;
        graphics->setCamera(a, T);
        // Queued after camera A is set, so that a flush caused by the steps has something to draw.
        fill(batcher(0));
        graphics->calls.clear();

        c.steps(graphics, a, equal, hidden);

        Camera* expected = c.current == 'A'   ? a.ptr
                           : c.current == 'E' ? equal.ptr
                           : c.current == 'H' ? hidden.ptr
                                              : nullptr;
        EXPECT_EQ(graphics->currentCamera.ptr, expected);
        // The log was cleared after the first load, hence the one added back.
        EXPECT_EQ(graphics->count("loadProjection") + 1, c.loads);
        EXPECT_EQ(draws(batcher(0)), c.flushes);
        EXPECT_EQ(graphics->batcherFlushes, c.flushes);
        if (c.projectionOfA)
            EXPECT_EQ(graphics->loadedProjection, a->projection);
        else
            EXPECT_EQ(graphics->loadedProjection, slm::mat4(1.0f));
        // Gives up the engine's reference to this renderer, so that the next assignment to
        // graphics can destroy it.
        graphics->releaseDefaultObjects();
    }
}

TEST_F(Graphics3DFrontEndTest, ClearDiscardsWhatWasNotFlushed) {
    fill(batcher(0));
    fill(batcher(2));
    fill(mainBatcher());
    core::Ref<render::Appearance> appearance = new render::Appearance();
    // Batcher 3 gets an appearance but no vertices: a clear has to drop such state as well as
    // queued geometry.
    batcher(3)->setAppearance(appearance, nullptr);
    graphics->calls.clear();
    graphics->clear(nullptr);
    // Without a background the colour is 0 and both clear flags are set.
    EXPECT_EQ(graphics->calls, std::vector<std::string>{"clearBuffers(0x0,1,1)"});
    for (Batcher* b : {batcher(0), batcher(2), batcher(3), mainBatcher()}) {
        EXPECT_FALSE(b->holdsSomething());
        EXPECT_EQ(b->item.batchVertices(), 0);
    }
    EXPECT_FALSE(batcher(3)->appearance);
    EXPECT_TRUE(graphics->renders.empty());
    EXPECT_EQ(graphics->batcherFlushes, 0);

    core::Ref<render::Background> background = new render::Background();
    background->color = 0xFF102030;
    background->colorClearEnabled = false;
    graphics->clear(background);
    // The last flag follows colorClearEnabled. The colour is passed on even when it is not used
    // for clearing.
    EXPECT_EQ(graphics->calls.back(), "clearBuffers(0xff102030,1,0)");
}

TEST_F(Graphics3DFrontEndTest, BindTargetStartsAnActiveFrameOnTheWindowClearedBlack) {
    // A target left over from before: binding without an argument must drop it and return to the
    // window.
    graphics->renderTarget = new render::RenderTarget();
    fill(batcher(1));
    graphics->calls.clear();
    graphics->bindTarget();
    EXPECT_FALSE(graphics->renderTarget);
    EXPECT_TRUE(graphics->frameActive);
    EXPECT_EQ(graphics->calls,
              (std::vector<std::string>{"makeCurrent()", "beginFrame()", "clearBuffers(0x0,1,1)"}));
    // The quads queued before the bind are discarded by its clear, not drawn into the new frame.
    EXPECT_FALSE(batcher(1)->holdsSomething());

    graphics->releaseTarget();
    EXPECT_FALSE(graphics->frameActive);
    EXPECT_EQ(graphics->calls.back(), "swapBuffers()");
}

TEST_F(Graphics3DFrontEndTest, FrameEndDrawsEveryBatchThatHoldsSomethingAndSwaps) {
    fill(batcher(1));
    fill(mainBatcher());
    // Set by hand because bindTarget would clear the quads queued above.
    graphics->frameActive = true;
    graphics->calls.clear();
    graphics->releaseTarget();
    EXPECT_EQ(draws(mainBatcher()), 1);
    EXPECT_EQ(draws(batcher(1)), 1);
    EXPECT_EQ(draws(batcher(0)), 0);
    // The main batcher first, drawn with scope 0xFFFF.
    ASSERT_EQ(graphics->renders.size(), 2u);
    EXPECT_EQ(graphics->renders[0].vertexBuffer, mainBatcher()->mesh->getVertexBuffer());
    EXPECT_EQ(graphics->currentScope, 0xFFFF);
    EXPECT_EQ(graphics->batcherFlushes, 2);
    EXPECT_FALSE(batcher(1)->holdsSomething());
    // Queued geometry has to be drawn before the target is resolved and the buffers are swapped,
    // or it would miss this frame. Batcher 0 is empty and makes no render call.
    EXPECT_EQ(graphics->calls, (std::vector<std::string>{"render(ptr,ptr,ptr,ptr,0xffffffff)",
                                                         "render(ptr,ptr,ptr,ptr,0xffffffff)",
                                                         "resolveTarget()", "swapBuffers()"}));
    EXPECT_FALSE(graphics->frameActive);
}

TEST_F(Graphics3DFrontEndTest, FullResetBuildsTheDefaultObjects) {
    // The main batcher is kept apart from these six.
    EXPECT_EQ(graphics->batchers.size, 6);
    ASSERT_TRUE(mainBatcher());
    for (Batcher* b : {batcher(0), batcher(5), mainBatcher()}) {
        EXPECT_TRUE(b->colors);
        EXPECT_FALSE(b->normals);
        EXPECT_EQ(b->graphics, graphics.ptr);
    }
    EXPECT_TRUE(dynamic_cast<render::Font2DBitmap*>(globals->defaultFont.ptr));
    EXPECT_TRUE(graphics->statisticsText);
    ASSERT_TRUE(graphics->defaultAppearance);
    EXPECT_EQ(graphics->defaultAppearance->material->ambientColor, 0x333333u);
    EXPECT_EQ(graphics->defaultAppearance->material->diffuseColor, 0xFFCCCCCCu);
    ASSERT_TRUE(graphics->defaultLight);
    EXPECT_EQ(graphics->defaultLight->mode, render::Light::DIRECTIONAL);
    EXPECT_FALSE(graphics->defaultLightPending);
    EXPECT_EQ(graphics->viewportWidth, 320);
    // The whole sequence is compared, so a new device call in a full reset, or a changed order,
    // has to be entered here.
    const std::vector<std::string> order = {"createContext()", "queryCapabilities()", "applyLight(null)",
                                            "initState()", "applyViewport(0,0,320,200)", "setDepthRange(0,1)",
                                            "configClass(ptr,ptr)",
                                            // the built-in font's texture
                                            "createNewTexture(1,100,0,0)"};
    EXPECT_EQ(graphics->calls, order);

    // A second full reset replaces the context and the default objects.
    graphics->calls.clear();
    render::Appearance* before = graphics->defaultAppearance;
    // Holds the old appearance alive. Otherwise the new one could be allocated at the same address
    // and the comparison below would fail by chance.
    core::Ref<render::Appearance> keep = before;
    graphics->resetGraphics3D(1);
    EXPECT_EQ(graphics->calls.front(), "destroyContext()");
    EXPECT_NE(graphics->defaultAppearance.ptr, before);
    EXPECT_EQ(graphics->count("applyViewport"), 1);
}

TEST_F(Graphics3DFrontEndTest, ResizeMovesOnlyTheViewportAndTheOrthographicCameras) {
    core::Ref<render::Light> light = new render::Light();
    graphics->addLight(light, slm::mat4(1.0f));
    // Remembers the objects by address: a resize must keep them in place, not build equal ones.
    Batcher* firstBatcher = batcher(0);
    Batcher* main = mainBatcher();
    render::Appearance* appearance = graphics->defaultAppearance;
    render::Camera* screen = graphics->screenCamera;
    render::Camera* overlay = graphics->overlayCamera;
    render::Light* defaultLight = graphics->defaultLight;
    graphics->calls.clear();

    display->width = 640;
    display->height = 480;
    // Argument 0 asks for the resize only, where 1 does the full reset.
    graphics->resetGraphics3D(0);

    EXPECT_EQ(graphics->calls, std::vector<std::string>{"applyViewport(0,0,640,480)"});
    EXPECT_EQ(batcher(0), firstBatcher);
    EXPECT_EQ(mainBatcher(), main);
    EXPECT_EQ(graphics->defaultAppearance.ptr, appearance);
    EXPECT_EQ(graphics->defaultLight.ptr, defaultLight);
    ASSERT_EQ(graphics->lights.size, 1);
    EXPECT_EQ(graphics->lights[0].ptr, light.ptr);
    core::Ref<Camera> expected = new Camera();
    // The cameras map one unit to one pixel of the new size, with depth from 0 to 1000.
    expected->setOrthographic(0, 640, 0, 480, 0, 1000);
    EXPECT_EQ(graphics->screenCamera.ptr, screen);
    EXPECT_EQ(graphics->overlayCamera.ptr, overlay);
    for (Camera* camera : {screen, overlay}) {
        EXPECT_EQ(camera->projectionType, Camera::ORTHOGRAPHIC);
        EXPECT_EQ(camera->projection, expected->projection);
    }
}

TEST_F(Graphics3DFrontEndTest, DeviceLossWithoutDeletingZeroesTheBufferCounters) {
    // Both passes use the same renderer, so the asserts on a count of 1 in the second pass also
    // need the first to have left the counters at zero.
    for (bool deleteObjects : {false, true}) {
        SCOPED_TRACE(deleteObjects);
        const unsigned short triangle[3] = {0, 1, 2};
        core::Ref<render::IndexBuffer> indices =
            new render::TriangleListArray(3, triangle, render::IndexBuffer::USAGE_DYNAMIC);
        // The index buffer needs its renderer before upload can create the device buffer. The
        // vertex buffer gets its own through the constructor and prepare.
        indices->graphics = graphics;
        indices->upload();
        core::Ref<render::VertexBuffer> vertices =
            new render::VertexBuffer(graphics, render::VertexBuffer::USAGE_STATIC);
        core::Ref<render::VertexArray> positions = new render::VertexArray(3, 3, 2, 1);
        vertices->setPositions(positions, 1.0f, nullptr);
        vertices->prepare(graphics);
        // Set by hand to tell the two paths apart: deleting keeps this counter at 3, plain loss
        // zeroes it.
        graphics->bufferRecreations = 3;
        ASSERT_EQ(graphics->staticBuffers, 1);
        ASSERT_EQ(graphics->dynamicBuffers, 1);
        graphics->calls.clear();

        graphics->resetBuffers(deleteObjects);

        EXPECT_EQ(graphics->indexBuffers.size, 0);
        EXPECT_EQ(graphics->vertexBuffers.size, 0);
        // Marked dirty so that the indices are sent again. The name -1 means there is no device
        // buffer.
        EXPECT_TRUE(indices->dirty);
        EXPECT_EQ(indices->deviceBuffer.name, -1);
        EXPECT_EQ(vertices->deviceBuffer.name, -1);
        // After a loss without deletion, the old names must not be passed to the device at all.
        EXPECT_EQ(graphics->count("deleteBuffer"), deleteObjects ? 2 : 0);
        EXPECT_EQ(graphics->staticBuffers, 0);
        EXPECT_EQ(graphics->dynamicBuffers, 0);
        EXPECT_EQ(graphics->bufferBytes, 0);
        EXPECT_EQ(graphics->bufferRecreations, deleteObjects ? 3 : 0);
    }
}

TEST_F(Graphics3DFrontEndTest, ColourConversionsScaleUnsignedBytes) {
    struct Case {
        bool withAlpha;
        unsigned int colour;
        float k;
        float expected[4];
    };
    // Without alpha the top byte is ignored and the fourth value is 1 whatever the factor. With
    // alpha the factor scales all four values. Results are not clamped: 0x99 is 0.6, and times 2
    // it gives 1.2.
    const Case cases[] = {
        {false, 0x00FF8000, 1.0f, {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
        {false, 0xAB336699, 2.0f, {0x33 / 255.0f * 2, 0x66 / 255.0f * 2, 0x99 / 255.0f * 2, 1.0f}},
        {false, 0x00FFFFFF, 0.5f, {0.5f, 0.5f, 0.5f, 1.0f}},
        {true, 0x80FF0000, 1.0f, {1.0f, 0.0f, 0.0f, 128 / 255.0f}},
        {true, 0xFFFFFFFF, 0.5f, {0.5f, 0.5f, 0.5f, 0.5f}},
        {true, 0x00000000, 1.0f, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        float* result = c.withAlpha ? graphics->colorToFloatsWithAlpha(c.colour, c.k)
                                    : graphics->colorToFloats(c.colour, c.k);
        // Both conversions return the renderer's scratch array, so a result must be read before
        // the next call overwrites it.
        EXPECT_EQ(result, graphics->colorScratch);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(result[i], c.expected[i]);
    }
}

TEST_F(Graphics3DFrontEndTest, RendererWithoutDisplayResetsWithoutOne) {
    core::Ref<RecordingGraphics3D> bare = new RecordingGraphics3D();
    int warnings = debug->warningCount;
    bare->setDisplay(nullptr, &settings);
    EXPECT_EQ(debug->warningCount, warnings + 1);
    // Neither kind of reset may touch a display that is not there: no capability query, no
    // viewport and no batchers.
    bare->resetGraphics3D(0);
    bare->resetGraphics3D(1);
    EXPECT_EQ(bare->displayWidth, 0);
    EXPECT_EQ(bare->count("queryCapabilities"), 0);
    EXPECT_EQ(bare->count("applyViewport"), 0);
    EXPECT_EQ(bare->batchers.size, 0);
    // Nothing was built, but the engine still refers to this renderer and has to let go of it.
    bare->releaseDefaultObjects();
}

TEST_F(Graphics3DFrontEndTest, DestructorReleasesOwnedObjectsWhileTheDeviceSlotsExist) {
    core::Ref<RecordingGraphics3D> renderer = new RecordingGraphics3D();
    renderer->setDisplay(display, &settings);
    // Every batcher's mesh holds a device buffer of the renderer.
    for (int i = 0; i < renderer->batchers.size; ++i)
        renderer->batchers[i]->mesh->getVertexBuffer()->prepare(renderer);
    renderer->mainBatcher->mesh->getVertexBuffer()->prepare(renderer);
    // Six batchers and the main one.
    EXPECT_EQ(renderer->dynamicBuffers, 7);
    int warnings = debug->warningCount;
    // Only the test holds it now: the destructor runs here.
    globals->graphics3D = graphics;
    renderer = nullptr;
    // Every buffer was deleted before the live-buffer check.
    EXPECT_EQ(debug->warningCount, warnings);
}

} // namespace
