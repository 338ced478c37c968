/*
 * Checks how HAL::processMessages() empties the message queue: how many messages one call hands
 * out, what a quit message does and what an empty queue returns. Messages are posted to a bare
 * WindowRecord whose procedure just counts them.
 */
#include "hal/System.h"
#include "hal/winapi/Constants.h"
#include "hal/winapi/Messages.h"
#include "hal/winapi/WindowRecord.h"

#include <gtest/gtest.h>

namespace {

using namespace winapi;

// Global because a window procedure is a plain function and can't capture a fixture. SetUp resets
// it.
int dispatched = 0;

LRESULT countingProc(HWND, UINT, WPARAM, LPARAM) {
    ++dispatched;
    return 0;
}

class MessagePump : public ::testing::Test {
protected:
    void SetUp() override {
        // The queue outlives a test, so leftovers are removed before and after each one.
        drain();
        dispatched = 0;
        window.wndproc = countingProc;
    }
    void TearDown() override { drain(); }
    static void drain() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    WindowRecord window;
};

TEST_F(MessagePump, DispatchesAtMostTenMessagesACall) {
    for (int i = 0; i < 25; ++i)
        PostMessageW(&window, WM_USER + i, 0, 0);
    EXPECT_TRUE(HAL::processMessages());
    EXPECT_EQ(10, dispatched);
    // The rest waits in order.
    MSG msg;
    // PM_NOREMOVE leaves the message queued, so it still counts below. Messages 0 to 9 are gone,
    // which puts WM_USER + 10 first.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(WM_USER + 10, msg.message);
    EXPECT_TRUE(HAL::processMessages());
    EXPECT_EQ(20, dispatched);
    EXPECT_TRUE(HAL::processMessages());
    // 10 + 10 + 5: the third call runs out of messages before its limit.
    EXPECT_EQ(25, dispatched);
    EXPECT_TRUE(HAL::processMessages());
    EXPECT_EQ(25, dispatched);
}

TEST_F(MessagePump, QuitEndsTheCallAfterTheMessagesBeforeIt) {
    for (int i = 0; i < 3; ++i)
        PostMessageW(&window, WM_USER, 0, 0);
    PostQuitMessage(0);
    PostMessageW(&window, WM_USER + 1, 0, 0);
    EXPECT_FALSE(HAL::processMessages());
    EXPECT_EQ(3, dispatched);
    // The quit is taken off the queue; what follows it stays.
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(WM_USER + 1, msg.message);
}

TEST_F(MessagePump, EmptyQueueReturnsTrue) {
    EXPECT_TRUE(HAL::processMessages());
    EXPECT_EQ(0, dispatched);
}

} // namespace
