/*
 * Checks the on-screen statistics block of the renderer: the text of its table, where it is placed
 * from frame to frame, how the frame rate is counted and logged, and how a flipped display mirrors
 * it. The tests put known values straight into the counters, call renderStatistics, then read the
 * resulting string, the counters and the quads waiting in the batchers. A static fake clock stands
 * in for time, so frame times are exact. Two derived fixtures run the memory manager with a pool
 * of fixed size or with allocation hooks, because the memory lines of the table depend on that
 * choice.
 */
#include "RendererUnitFixture.h"

#include "core/Debug.h"
#include "core/MemoryManager.h"
#include "render/Camera.h"
#include "render/Light.h"
#include "render/Text3D.h"
#include "slm/transform.h"
#include "support/LogCapture.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using render::Batcher;
using render::Graphics3D;

// getline drops the newline and reports no extra line after a final one, so the size of the result
// is the number of text lines.
std::vector<std::string> linesOf(const core::String& text) {
    std::vector<std::string> lines;
    std::istringstream in(text.c_str());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The highest y of all quads the batchers hold, in world units.
float topOfBatches(Graphics3D* graphics) {
    // Starting from INT_MIN lets a block that lies wholly below zero report its true top. At least
    // one vertex must be batched, or the result is only the scaled INT_MIN.
    int top = INT_MIN;
    for (int b = 0; b < graphics->batchers.size; ++b) {
        const core::Vector<int>& positions = *graphics->batchers[b]->item.positions;
        // Positions are packed as x, y, z, so y sits at 1, 4, 7 and so on.
        for (int i = 1; i < positions.size; i += 3)
            top = positions[i] > top ? positions[i] : top;
    }
    return static_cast<float>(top) * Batcher::fixedPointInverseScale;
}

// Base fixture that turns the overlay on and drives it with a settable clock. It keeps the scene
// camera and light as members so that they outlive the call that registers them with the renderer.
class StatisticsOverlayTest : public movra_test::RendererUnitFixture {
protected:
    explicit StatisticsOverlayTest(const movra_test::EngineOptions& options = {})
        : RendererUnitFixture(options) {}

    // The base set-up has to run first, because the lines after it write to the renderer.
    void SetUp() override {
        RendererUnitFixture::SetUp();
        graphics->type = Graphics3D::TYPE_OPENGL;
        graphics->settings.showStatistics = true;
        now = 100000;
        // The lambda captures nothing, which is why the time it reads has to be a static member. A
        // test moves time by assigning to now.
        graphics->clock = [] { return now; };
    }
    void TearDown() override {
        // These counts were typed in by a test with no buffers behind them, so they go back to
        // zero before the base fixture takes the renderer down.
        graphics->dynamicBuffers = graphics->staticBuffers = graphics->bufferBytes = 0;
        // The references are dropped while the engine is still up, ahead of the base tear-down.
        camera = nullptr;
        light = nullptr;
        RendererUnitFixture::TearDown();
    }

    // The statistics lines after one overlay, with the scene camera at (1, 2.5, -3).
    std::vector<std::string> overlayWithSceneCamera() {
        camera = new render::Camera();
        camera->setPerspective(60.0f, 1.6f, 1.0f, 100.0f);
        graphics->setCamera(camera, slm::translate(slm::vec3(1.0f, 2.5f, -3.0f)));
        light = new render::Light();
        graphics->addLight(light, slm::mat4(1.0f));
        graphics->drawCalls = 9;
        graphics->trianglesDrawn = 12;
        graphics->linesDrawn = 3;
        graphics->dynamicBuffers = 2;
        graphics->staticBuffers = 3;
        graphics->bufferBytes = 4096;
        graphics->bufferRecreations = 1;
        // Read after setCamera above, so that the difference seen later comes from
        // renderStatistics alone.
        cameraChangesBefore = graphics->cameraChanges;
        graphics->renderStatistics();
        return linesOf(graphics->statisticsString);
    }

    void checkPlacement(int countedLines);

    static unsigned int now;
    core::Ref<render::Camera> camera;
    core::Ref<render::Light> light;
    int cameraChangesBefore = 0;
};
unsigned int StatisticsOverlayTest::now = 0;

// The capacity of one million makes percentages easy to check: one percent is 10000 bytes.
movra_test::EngineOptions poolOfOneMillionBytes() {
    movra_test::EngineOptions options;
    options.keepPool = true;
    options.poolSize = 1000000;
    return options;
}

class StatisticsWithPoolTest : public StatisticsOverlayTest {
protected:
    StatisticsWithPoolTest() : StatisticsOverlayTest(poolOfOneMillionBytes()) {}
};

void* mallocHook(int bytes) {
    return std::malloc(static_cast<size_t>(bytes));
}
void freeHook(void* pointer) {
    std::free(pointer);
}

// Runs the same overlay with an external allocator, the case in which the table has no pool
// figures to show.
class StatisticsWithoutPoolTest : public StatisticsOverlayTest {
protected:
    // Every block comes from the hooks, in every build.
    void beforeRenderer() override {
        memoryManager->init(options.poolSize, "MemoryManager", &mallocHook, &freeHook, nullptr);
    }
};

TEST_F(StatisticsWithPoolTest, TextTableListsTheFrameAndPoolFigures) {
    ASSERT_EQ(memoryManager->capacity, 1000000);
    // The peak written next must lie above the real usage, or it would not be a believable
    // high-water mark and later allocations could raise it.
    ASSERT_LT(memoryManager->usedBytes, 333333);
    memoryManager->peak = 333333;
    std::vector<std::string> lines = overlayWithSceneCamera();

    // Four buffer and memory lines come first, then the eight that are compared as one list below.
    ASSERT_EQ(lines.size(), 12u) << graphics->statisticsString.c_str();
    EXPECT_EQ(lines[0], "VBODYN/STA/SIZE/RESIZECOUNT : 2/3/4096/1");
    int blocks = -1, allocations = -1;
    ASSERT_EQ(std::sscanf(lines[1].c_str(), "ALLOC BLKS/CNT  : %d/%d", &blocks, &allocations), 2) << lines[1];
    // The real block and allocation counts depend on what the engine has allocated so far, so just
    // their relation is tested: there can't be more live blocks than allocations made.
    EXPECT_GT(blocks, 0);
    EXPECT_GE(allocations, blocks);
    // 333333 * 100 / 1000000 is 33.3, shown as 33 because the fraction is dropped.
    EXPECT_EQ(lines[2], "MEMORY PEAK     : 333333 BYTES : 33 PERCENT");
    int used = -1, capacity = -1, percent = -1;
    ASSERT_EQ(std::sscanf(lines[3].c_str(), "MEMORY USED     : %d / %d BYTES : %d PERCENT", &used, &capacity,
                          &percent),
              3)
        << lines[3];
    EXPECT_EQ(capacity, 1000000);
    // Dividing by 10000 equals used * 100 / 1000000 in whole numbers; 254999 bytes would give 25.
    EXPECT_EQ(percent, used / 10000);
    const std::vector<std::string> rest = {
        "DRAW CALLS      : 9",
        "FPS             : 0",
        "CAMERA POSITION : 1.00 2.50 -3.00",
        "LIGHTS COUNT    : 1",
        // The switch to the overlay camera counts before the table is made.
        "CAMERA SET COUNT: " + std::to_string(cameraChangesBefore + 1),
        "TRIANGLES/LINES : 12/3",
        "BUFFERS USED    : 0/6",
        "GRAPHICS3D      : OPENGL (Apr 14 2011) (MOVRA3D_1_26_20110412)",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()), rest);
}

TEST_F(StatisticsOverlayTest, SceneCameraComesBackAndStartsTheNextFramesCounts) {
    overlayWithSceneCamera();
    // The overlay switches to its own camera to draw, so camera, loaded projection and lighting
    // must all be as the scene left them.
    EXPECT_EQ(graphics->currentCamera.ptr, camera.ptr);
    EXPECT_EQ(graphics->loadedProjection, camera->projection);
    EXPECT_TRUE(graphics->useLighting);
    // The text was the only batch: drawn with the overlay camera when the scene camera
    // came back, after the counters were reset.
    EXPECT_EQ(graphics->renders.size(), 1u);
    // Switching back to the scene camera comes after the reset, so it is the first change of the
    // next frame. The same holds for the flush of the text.
    EXPECT_EQ(graphics->cameraChanges, 1);
    EXPECT_EQ(graphics->batcherFlushes, 1);
    EXPECT_EQ(graphics->drawCalls, 0);
    EXPECT_EQ(graphics->trianglesDrawn, 0);
    EXPECT_EQ(graphics->linesDrawn, 0);
    // The device-buffer figures stay.
    EXPECT_EQ(graphics->bufferBytes, 4096);
    // The stored transform is already back at the start height of 20, ready for the next frame to
    // move it up by its lines.
    EXPECT_EQ(graphics->statisticsTransform, slm::translate(slm::vec3(0.0f, 20.0f, 0.0f)));
}

// Two frames without a scene camera; countedLines is the table's line count.
void StatisticsOverlayTest::checkPlacement(int countedLines) {
    // The first frame after a full reset starts at the origin: nothing was measured.
    graphics->renderStatistics();
    // With no scene camera to return to, the overlay camera stays current and nothing forces the
    // text out of its batcher.
    EXPECT_EQ(graphics->currentCamera.ptr, graphics->overlayCamera.ptr);
    EXPECT_TRUE(graphics->renders.empty()) << "the text waits for the frame end";
    EXPECT_FLOAT_EQ(topOfBatches(graphics), 0.0f);
    // The block moves by one line less than the table holds: 12 lines move it by 11, and the 9
    // lines without a pool move it by 8.
    EXPECT_EQ(static_cast<int>(linesOf(graphics->statisticsString).size()), countedLines + 1);

    // The next one starts at (0, 20) and moves up by one line height a counted line.
    graphics->flushBatchers();
    graphics->renderStatistics();
    float height = 0.0f;
    graphics->statisticsText->getSize(nullptr, &height);
    EXPECT_EQ(height, 8.0f);
    // With a line height of 8 this is 20 + 8 * 11 = 108 with the pool lines and 20 + 8 * 8 = 84
    // without them.
    EXPECT_NEAR(topOfBatches(graphics), 20.0f + height * static_cast<float>(countedLines), 0.05f);
}

TEST_F(StatisticsWithPoolTest, WithoutSceneCameraTheTextWaitsForTheFrameEndAboveItsLines) {
    checkPlacement(11);
}

TEST_F(StatisticsWithoutPoolTest, DisabledMemoryManagerReplacesThePoolLines) {
    checkPlacement(8);
    // This single line takes the place of the first four, which leaves 1 + 8 = 9 lines.
    EXPECT_EQ(linesOf(graphics->statisticsString)[0], "MEMORY MANAGER DISABLED");
}
// The frame at 5000 ms closes the interval begun at 0 with one frame, so the rate is 1. The frames
// at 5400 and 5999 come less than 1000 ms later and leave it alone. The one at 6000 completes the
// second and makes the rate 3, counting itself.
TEST_F(StatisticsOverlayTest, FrameRateCountsTheFramesOfEachSecondAndLogsThem) {
    struct Case {
        const char* name;
        bool show, log;
        std::vector<int> fps; // after the frames at 5000, 5400, 5999 and 6000 ms
        std::string logged;
    };
    const Case cases[] = {
        {"log only", false, true, {1, 1, 1, 3}, "FPS : 1\nFPS : 3\n"},
        {"overlay only", true, false, {1, 1, 1, 3}, ""},
        {"both off", false, false, {0, 0, 0, 0}, ""},
    };
    debug->levelMask = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphics->settings.showStatistics = c.show;
        graphics->settings.logFps = c.log;
        // The cases share one renderer, so each must start from zeroed timing fields or it would
        // inherit the rate of the case before.
        graphics->lastFpsTime = 0;
        graphics->framesPerSecond = 0;
        graphics->framesSinceFpsTime = 0;
        movra_test::LogCapture log;
        const unsigned int times[] = {5000, 5400, 5999, 6000};
        for (int frame = 0; frame < 4; ++frame) {
            now = times[frame];
            graphics->drawCalls = 5;
            graphics->renderStatistics();
            EXPECT_EQ(graphics->framesPerSecond, c.fps[frame]) << "frame at " << now;
            // The frame counters are reset even when both settings are off.
            EXPECT_EQ(graphics->drawCalls, 0);
        }
        // Closing a second at 6000 ms clears the frame count. With both settings off no second is
        // ever closed, so all four frames remain counted.
        EXPECT_EQ(graphics->framesSinceFpsTime, c.show || c.log ? 0 : 4);
        // Text without an FPS line counts as empty, so unrelated messages don't fail the silent
        // cases. Once such a line is present, the whole captured text has to match.
        EXPECT_EQ(log.text().find("FPS : ") == std::string::npos ? "" : log.text(), c.logged);
    }
}

TEST_F(StatisticsOverlayTest, FlippedStatisticsMirrorTheTextNotTheNode) {
    globals->system.flipStatistics = true;
    // The flag was changed after the renderer had been set up; the reset makes the overlay text
    // pick it up.
    graphics->resetGraphics3D(1);
    render::Text3D* text = graphics->statisticsText;
    ASSERT_TRUE(text);
    // The mirroring sits in the text's own scale, and the node scale stays at one, so the node's
    // placement is not mirrored with it.
    EXPECT_EQ(text->scaleX, 1.0f);
    EXPECT_EQ(text->scaleY, -1.0f);
    EXPECT_EQ(text->scale, slm::vec3(1.0f, 1.0f, 1.0f));

    graphics->renderStatistics();
    graphics->flushBatchers();
    graphics->renderStatistics();
    EXPECT_LT(text->measuredHeight, 0.0f);
    float height = 0.0f;
    text->getSize(nullptr, &height);
    EXPECT_EQ(height, 8.0f);
    // The block still moves up by the absolute height a counted line; mirrored, its
    // first line hangs one line below that origin.
    int counted = memoryManager->allocHook ? 8 : 11;
    // With 11 counted lines the origin is at 20 + 88 = 108 and the top at 100; with 8 they are at
    // 84 and 76.
    EXPECT_NEAR(topOfBatches(graphics), 20.0f + height * static_cast<float>(counted - 1), 0.05f);
}

} // namespace
