/*
 * Steps the framework's frame loop under a fake clock and checks which updates, draws and device
 * calls reach a recording application. Tests move the clock, post window events or a quit message,
 * then call step or the whole loop. In these tests step returns 0 when the frame went through, 1
 * when the pass was held back and 2 when the loop must end. A step argument of -1 takes the time
 * from the clock, while a positive one supplies it in seconds. AppRecord lives in the fixture
 * because the framework deletes the application.
 */
#include "FrameworkTestSupport.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/MemoryManagerException.h"
#include "framework/Framework.h"
#include "hal/Display.h"
#include "hal/OSEvent.h"
#include "hal/WindowProc.h"
#include "hal/winapi/Messages.h"
#include "headless/RecordingGraphics3D.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using HAL::OSEvent;
using movra_test::AppRecord;
using movra_test::RecordingApp;

// The current fake time in milliseconds. start sets it to 1000, so expected values of lastTime are
// 1000 plus what a test has added.
unsigned int fakeNow = 0;
// Added to the fake time after each reading.
unsigned int fakeTick = 0;

// Returns the time before the tick is added. With a tick of 35, successive readings are 35 ms
// apart, which lets win32GameLoop advance without help from the test.
unsigned int fakeClock() {
    unsigned int now = fakeNow;
    fakeNow += fakeTick;
    return now;
}

// Drives the frame step with a fake clock and a display without a window, whose queue
// the test fills through the window procedure's event path.
class GameLoopTest : public ::testing::Test {
protected:
    void TearDown() override { stop(); }

    // Can be called again after stop, for tests that need several engines. The display is added
    // after the framework is built, so the start itself opens no window.
    void start(framework::Settings settings = movra_test::testSettings()) {
        fw = new framework::Framework(settings);
        fakeNow = 1000;
        fakeTick = 0;
        fw->clock = &fakeClock;
        // Set together with the clock, or the first pass would measure the gap between two
        // unrelated clocks.
        fw->lastTime = fakeNow;
        HAL::DisplayDescriptor descriptor = settings.display;
        descriptor.window = window();
        descriptor.width = 320;
        descriptor.height = 200;
        fw->display = new HAL::Display(descriptor);
    }

    // The framework goes first, since its application points at record and its memory may come
    // from the pool. Clearing record lets the next start in the same test count from zero.
    void stop() {
        delete fw;
        fw = nullptr;
        movra_test::freeTestPool();
        record = AppRecord();
    }

    void attachApp() { fw->setApp(new RecordingApp(&record)); }

    headless::RecordingGraphics3D* attachRenderer() {
        headless::RecordingGraphics3D* graphics = new headless::RecordingGraphics3D();
        fw->setGraphics3D(graphics);
        return graphics;
    }

    // The address of a static byte serves as a handle that is not null and stays the same. The
    // display and post must share it for events to reach the right queue.
    static winapi::HWND window() {
        static char token;
        return reinterpret_cast<winapi::HWND>(&token);
    }
    static void post(int type, int a = 0, int b = 0) { HAL::postOSEvent(window(), type, a, b); }
    // Usable only after start, which creates the globals. The test settings turn the console off,
    // so the mask is 0 until this call.
    static void logEverything() { core::engineGlobals->debug->levelMask = 0x7FFFFFFF; }

    framework::Framework* fw = nullptr;
    AppRecord record;
};

float seconds(unsigned int ms) {
    return static_cast<float>(ms * 0.001);
}

// The size check is an ASSERT because the loop indexes both lists. It leaves only this helper, so
// the calling test goes on after a failure.
void expectUpdates(const std::vector<unsigned int>& ms, const AppRecord& record) {
    ASSERT_EQ(ms.size(), record.updates.size());
    for (size_t i = 0; i < ms.size(); ++i)
        EXPECT_FLOAT_EQ(seconds(ms[i]), record.updates[i]) << "update " << i;
}

TEST_F(GameLoopTest, MinimumFrameTimeSkipsEarlyPasses) {
    framework::Settings settings = movra_test::testSettings();
    settings.system.minFrameTime = 1.0f / 60.0f;
    start(settings);
    attachApp();

    // The minimum of 1/60 s is rounded to 17 ms. Passes at 10 and 16 ms are too early and leave
    // lastTime at 1000, so the time adds up until the pass at 17 ms gets all of it.
    fakeNow += 10;
    EXPECT_EQ(1, fw->step(-1.0f));
    fakeNow += 6;
    EXPECT_EQ(1, fw->step(-1.0f));
    EXPECT_EQ(1000u, fw->lastTime);
    EXPECT_TRUE(record.updates.empty());

    fakeNow += 1;
    EXPECT_EQ(0, fw->step(-1.0f));
    EXPECT_EQ(1017u, fw->lastTime);
    EXPECT_EQ(1017u, fw->currentTime);
    expectUpdates({17}, record);

    // The clock has not moved since: nothing to update.
    EXPECT_EQ(1, fw->step(-1.0f));
    EXPECT_EQ(1u, record.updates.size());
}

TEST_F(GameLoopTest, FixedStepSplitsTheElapsedTime) {
    struct Case {
        float step;
        unsigned int elapsed;
        std::vector<unsigned int> updates;
    };
    // With a 20 ms step, 55 ms gives 20, 20 and a shorter last update of 15. A time below one
    // step, such as 8 ms, is passed on whole, and a step of 0 turns splitting off.
    const Case cases[] = {
        {0.01f, 35, {10, 10, 10}}, // the last 5 ms are dropped
        {0.02f, 55, {20, 20, 15}}, {0.02f, 40, {20, 20}}, {0.02f, 20, {20}},
        {0.02f, 8, {8}},           {0.0f, 55, {55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        SCOPED_TRACE(c.step);
        framework::Settings settings = movra_test::testSettings();
        settings.system.fixedStep = c.step;
        start(settings);
        attachApp();
        fakeNow += c.elapsed;
        EXPECT_EQ(0, fw->step(-1.0f));
        expectUpdates(c.updates, record);
        // Nothing is carried into the next frame, not even the 5 ms dropped in the first case.
        EXPECT_EQ(0u, fw->elapsed);
        stop();
    }
}

TEST_F(GameLoopTest, UpdateReturningFalseInsideTheFixedStepEndsTheLoop) {
    framework::Settings settings = movra_test::testSettings();
    settings.system.fixedStep = 0.01f;
    start(settings);
    attachApp();
    // The first four updates answer true and the fifth false. Each pass of 35 ms holds three 10 ms
    // steps, so the fifth falls in the middle of the second pass, and the sixth must not run.
    record.updatesLeft = 4;
    fakeTick = 35;

    fw->win32GameLoop();

    // Three updates in the first timed pass; the fifth answers false in the second.
    expectUpdates({10, 10, 10, 10, 10}, record);
}

TEST_F(GameLoopTest, QuitMessageDuringFixedStepsEndsTheLoop) {
    framework::Settings settings = movra_test::testSettings();
    settings.system.fixedStep = 0.01f;
    start(settings);
    attachApp();
    // The 35 ms would allow three updates. Just one runs, so the quit message has to be noticed
    // between fixed steps and not only at the next pass.
    record.onUpdate = [] { winapi::PostQuitMessage(0); };

    fakeNow += 35;
    EXPECT_EQ(2, fw->step(-1.0f));
    EXPECT_EQ(1u, record.updates.size());
}

TEST_F(GameLoopTest, LoopDrawsAfterEachFrameAndLogsStartAndStop) {
    start();
    attachRenderer();
    attachApp();
    logEverything();
    movra_test::LogCapture log;
    // Two updates answer true and the third false. Three updates but two draws show that the frame
    // whose update ends the loop is not drawn.
    record.updatesLeft = 2;
    fakeTick = 20;

    fw->win32GameLoop();

    expectUpdates({20, 20, 20}, record);
    EXPECT_EQ(2, record.count("render"));
    EXPECT_TRUE(log.contains("Framework: win32GameLoop started\n"));
    EXPECT_TRUE(log.contains("Framework: stopped\n"));
}

TEST_F(GameLoopTest, MemoryManagerErrorInTheLoopIsLoggedAndPassedOn) {
    start();
    attachApp();
    // logEverything is left out on purpose: the error line must appear even with the mask at 0.
    movra_test::LogCapture log;
    record.onUpdate = [] { throw core::MemoryManagerException("MemoryManager: memory full"); };
    fakeTick = 5;

    EXPECT_THROW(fw->win32GameLoop(), core::MemoryManagerException);
    EXPECT_TRUE(log.contains(" ERROR  |"));
    EXPECT_TRUE(log.contains("Memory manager error (MemoryManager: memory full)\n"));
}

TEST_F(GameLoopTest, QuitEndsTheLoopWithoutAnApplication) {
    start();
    // Without an application a pass returns 0 even though the clock stands still. With one
    // attached, the same situation returns 1.
    EXPECT_EQ(0, fw->step(-1.0f));
    EXPECT_EQ(0, fw->step(-1.0f));

    post(OSEvent::QUIT);
    fw->win32GameLoop();
    EXPECT_TRUE(fw->quitRequested);
    stop();

    start();
    // The first half quits through an event in the display's queue, this one through the thread's
    // message queue. Both ways must end the loop.
    winapi::PostQuitMessage(0);
    EXPECT_EQ(2, fw->step(-1.0f));
}

TEST_F(GameLoopTest, QuitEventEndsTheLoopInSleepModeAndWhileTheDeviceIsLost) {
    framework::Settings settings = movra_test::testSettings();
    // Keeps the real sleep in each held-back pass down to 1 ms.
    settings.system.sleepTime = 1;
    start(settings);
    attachApp();
    post(OSEvent::SLEEP);
    fakeNow += 5;
    EXPECT_EQ(1, fw->step(-1.0f));
    // Events must still be handled while passes are held back, or a sleeping or lost window could
    // never be closed.
    post(OSEvent::QUIT);
    EXPECT_EQ(2, fw->step(-1.0f));
    stop();

    start();
    attachApp();
    post(OSEvent::DEVICE_LOST);
    EXPECT_EQ(1, fw->step(-1.0f));
    post(OSEvent::QUIT);
    EXPECT_EQ(2, fw->step(-1.0f));
}

TEST_F(GameLoopTest, SkipFrameDropsTheTimeOfTheNextTimedPass) {
    start();
    attachApp();
    post(OSEvent::SKIP_FRAME);
    fakeNow += 20;
    // The skipped pass still moves lastTime to 1020 and clears the flag. The next update therefore
    // gets 5 ms and not 25.
    EXPECT_EQ(1, fw->step(-1.0f));
    EXPECT_TRUE(record.updates.empty());
    EXPECT_EQ(1020u, fw->lastTime);
    EXPECT_FALSE(fw->skipFrame);

    fakeNow += 5;
    EXPECT_EQ(0, fw->step(-1.0f));
    expectUpdates({5}, record);
}

TEST_F(GameLoopTest, SleepModeSleepsUntilWakeAndTimingRestartsThere) {
    framework::Settings settings = movra_test::testSettings();
    settings.system.sleepTime = 1;
    start(settings);
    attachApp();
    logEverything();
    movra_test::LogCapture log;

    post(OSEvent::SLEEP);
    fakeNow += 30;
    EXPECT_EQ(1, fw->step(-1.0f));
    fakeNow += 30;
    EXPECT_EQ(1, fw->step(-1.0f));
    EXPECT_TRUE(record.updates.empty());
    EXPECT_TRUE(log.contains("* sleep mode activated (sleep time = 1 ms) *\n"));
    size_t sleeps = 0;
    // Counts the exact lines, because contains would not show that both passes slept.
    for (const std::string& write : log.writes())
        sleeps += write == "HAL::sleep 1 ms\n";
    EXPECT_EQ(2u, sleeps);

    fakeNow += 30;
    post(OSEvent::WAKE);
    // The waking pass runs no update but sets lastTime to 1090. The next update gets 4 ms, not the
    // 94 since the start.
    EXPECT_EQ(1, fw->step(-1.0f));
    EXPECT_FALSE(fw->sleeping);
    EXPECT_EQ(1090u, fw->lastTime);
    EXPECT_TRUE(log.contains("* sleep mode deactivated *\n"));

    fakeNow += 4;
    EXPECT_EQ(0, fw->step(-1.0f));
    expectUpdates({4}, record);
    EXPECT_EQ((std::vector<std::string>{"activate(0)", "activate(1)"}), record.calls);
}

TEST_F(GameLoopTest, WithoutSleepTimeFocusChangesOnlyActivate) {
    framework::Settings settings = movra_test::testSettings();
    // A sleep time of 0 turns sleep mode off: updates go on without focus, and the application
    // only hears of the change through activate.
    settings.system.sleepTime = 0;
    start(settings);
    attachApp();
    logEverything();
    movra_test::LogCapture log;

    post(OSEvent::SLEEP);
    fakeNow += 5;
    EXPECT_EQ(0, fw->step(-1.0f));
    post(OSEvent::WAKE);
    fakeNow += 5;
    EXPECT_EQ(0, fw->step(-1.0f));

    expectUpdates({5, 5}, record);
    EXPECT_EQ((std::vector<std::string>{"activate(0)", "activate(1)"}), record.calls);
    EXPECT_FALSE(log.contains("HAL::sleep"));
    EXPECT_FALSE(log.contains("sleep mode"));
}

TEST_F(GameLoopTest, GivenStepAddsItsTimeAndLeavesSleepMode) {
    start();
    attachApp();
    post(OSEvent::SLEEP);
    // The clock has not moved, so the 250 ms come from the argument alone. The given step also
    // overrides the sleep event posted just before.
    EXPECT_EQ(0, fw->step(0.25f));
    EXPECT_FALSE(fw->sleeping);
    expectUpdates({250}, record);
}

TEST_F(GameLoopTest, ResizeToNothingReachesTheApplicationAsOneByOne) {
    start();
    attachRenderer();
    attachApp();

    post(OSEvent::RESIZE, 0, 0);
    fw->step(-1.0f);

    // The size is raised to 1 by 1 before it reaches the application and the display, so neither
    // sees a zero. The event is also taken off the queue.
    EXPECT_EQ(1, record.count("resize(1,1)"));
    // The display the renderer reads its size from.
    EXPECT_EQ(1, fw->display->width);
    EXPECT_EQ(1, fw->display->height);
    EXPECT_EQ(0, fw->display->events.size);
}

TEST_F(GameLoopTest, LostDeviceHoldsUpdatesUntilReset) {
    start();
    attachRenderer();
    attachApp();

    post(OSEvent::DEVICE_LOST, 1, 0);
    EXPECT_EQ(1, fw->step(-1.0f));
    EXPECT_FALSE(fw->deviceReady);
    // Time passes while the device is lost, yet no update runs. After the reset one update follows
    // in the same pass; its length is not checked here.
    fakeNow += 20;
    EXPECT_EQ(1, fw->step(-1.0f));
    EXPECT_TRUE(record.updates.empty());

    post(OSEvent::DEVICE_RESET);
    EXPECT_EQ(0, fw->step(-1.0f));
    EXPECT_TRUE(fw->deviceReady);
    EXPECT_EQ(1u, record.updates.size());
    // The recorder writes "resetDevice(null)" for a null renderer, so the plain name also proves
    // that the renderer was handed over.
    EXPECT_EQ((std::vector<std::string>{"createDevice", "lostDevice", "resetDevice"}), record.calls);
}

TEST_F(GameLoopTest, CreateDeviceRunsOnceWhicheverAttachmentComesSecond) {
    // Each order starts a new engine. The first attachment must not call createDevice, since the
    // application and the renderer are both needed for it.
    for (bool rendererFirst : {true, false}) {
        SCOPED_TRACE(rendererFirst);
        start();
        RecordingApp* app = new RecordingApp(&record);
        if (rendererFirst) {
            attachRenderer();
            EXPECT_EQ(0, record.count("createDevice"));
            fw->setApp(app);
        } else {
            fw->setApp(app);
            EXPECT_EQ(0, record.count("createDevice"));
            attachRenderer();
        }
        EXPECT_EQ(1, record.count("createDevice"));
        EXPECT_TRUE(app->deviceCreated);

        // Attaching again, or a new renderer, creates nothing more.
        fw->setApp(app);
        attachRenderer();
        EXPECT_EQ(1, record.count("createDevice"));
        stop();
    }
}

} // namespace
