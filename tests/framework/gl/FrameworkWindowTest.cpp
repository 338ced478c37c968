/*
 * Runs the framework in a real 1280 by 720 window with a recording app and checks how its loop
 * starts, counts updates and ends. The fixture builds the framework for each test, and the record
 * stays readable after the loop returns. The update hook is a plain function, so the window and
 * the countdown it uses are file-level variables that must be set before the loop starts.
 */
#include "../FrameworkTestSupport.h"

#include "core/EngineGlobals.h"
#include "framework/Framework.h"
#include "hal/winapi/Constants.h"
#include "hal/winapi/Messages.h"
#include "hal/winapi/Window.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using movra_test::AppRecord;
using movra_test::RecordingApp;

winapi::HWND closedWindow = nullptr;
int updatesBeforeClose = 0;

// Posts on the call that brings the counter to exactly 0. From 10 that is the tenth update, and
// later calls would go negative and post nothing.
void closeAfterSomeUpdates() {
    if (--updatesBeforeClose == 0)
        winapi::PostMessageW(closedWindow, winapi::WM_CLOSE, 0, 0);
}

class FrameworkWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        framework::Settings settings = movra_test::testSettings();
        settings.display.width = 1280;
        settings.display.height = 720;
        // Other windows on the same X server may take the focus: never sleep.
        settings.system.sleepTime = 0;
        fw = new framework::Framework(settings);
        fw->setApp(new RecordingApp(&record));
    }
    void TearDown() override {
        delete fw;
        movra_test::freeTestPool();
    }

    framework::Framework* fw = nullptr;
    AppRecord record;
};

TEST_F(FrameworkWindowTest, RunsTheLoopInAWindowWithTheRequestedClientArea) {
    ASSERT_NE(nullptr, fw->display.get());
    EXPECT_STREQ("Movra3D application", fw->display->title);
    // The loop is expected to make one update more than this number: 119 gives 120.
    record.updatesLeft = 119;

    fw->win32GameLoop();

    EXPECT_EQ(120u, record.updates.size());
    winapi::RECT client;
    ASSERT_TRUE(winapi::GetClientRect(fw->display->window, &client));
    EXPECT_EQ(1280, client.right - client.left);
    EXPECT_EQ(720, client.bottom - client.top);
}

TEST_F(FrameworkWindowTest, CloseRequestEndsTheLoopAndTheEngineStopsCleanly) {
    closedWindow = fw->display->window;
    updatesBeforeClose = 10;
    record.onUpdate = &closeAfterSomeUpdates;

    fw->win32GameLoop();

    EXPECT_TRUE(fw->quitRequested);
    EXPECT_EQ(10u, record.updates.size());
    // Deleted here so that the checks below see the state after shutdown. The pointer is then
    // cleared, because TearDown deletes it again and deleting null does nothing.
    delete fw;
    fw = nullptr;
    EXPECT_EQ(nullptr, core::engineGlobals);
    EXPECT_FALSE(winapi::IsWindow(closedWindow));
}

} // namespace
