/*
 * Exercises the message queue with two bare window records and no real windows. Posted messages
 * wait until PeekMessageW takes them; sent and dispatched ones run recordingProc at once, which
 * notes each call in a shared list. PeekMessageW also brings in SDL events, first offering them to
 * the installed translator. Queue, list and translator outlive a test, so the fixture drains the
 * queue before and after each one and removes the translator.
 */
#include "hal/winapi/Constants.h"
#include "hal/winapi/Messages.h"
#include "hal/winapi/Sdl.h"
#include "hal/winapi/SdlEvents.h"
#include "hal/winapi/WindowRecord.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

using namespace winapi;

namespace {

struct Call {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int depth;
};

std::vector<Call> calls;
// Counts how deep recordingProc is nested in its own sends, so a recorded depth of 1 proves that
// the call ran inside another.
int depth = 0;

LRESULT recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The call is recorded before the nested send, so the outer message comes first in the list.
    calls.push_back({window, message, wParam, lParam, depth});
    // A button message sends a move to the same window, as the engine's procedure does.
    if (message == WM_LBUTTONDOWN) {
        ++depth;
        SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, lParam);
        --depth;
    }
    // The result depends on the message, which lets a test see that it came from this procedure
    // and was passed back unchanged.
    return static_cast<LRESULT>(message) + 1000;
}

class MessageQueue : public ::testing::Test {
protected:
    void SetUp() override {
        drain();
        calls.clear();
        first.wndproc = recordingProc;
        second.wndproc = recordingProc;
    }
    void TearDown() override {
        // The translator goes first, so that draining does not hand it leftover events and post
        // new messages to a window that is about to vanish.
        setEventTranslator(nullptr);
        drain();
    }
    static void drain() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    WindowRecord first, second;
};

TEST_F(MessageQueue, PostedMessagesComeOutInOrderWithTheirParameters) {
    PostMessageW(&first, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageW(nullptr, WM_USER, 7, -3);
    MSG msg;
    // PM_NOREMOVE only looks, so the next call must return the same message again.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(WM_KEYDOWN, msg.message);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(&first, msg.hwnd);
    EXPECT_EQ(WM_KEYDOWN, msg.message);
    EXPECT_EQ(VK_ESCAPE, msg.wParam);
    EXPECT_EQ(1, msg.lParam);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(nullptr, msg.hwnd);
    EXPECT_EQ(WM_USER, msg.message);
    EXPECT_EQ(-3, msg.lParam);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, FiltersByWindowAndMessageRange) {
    PostMessageW(&first, WM_SIZE, 0, 0);
    PostMessageW(&second, WM_KEYDOWN, 0, 0);
    PostMessageW(&second, WM_MOUSEMOVE, 0, 0);
    MSG msg;
    // Both the window and the range must match: the older key message for the same window is
    // passed over and stays queued. A range of 0 to 0, as used further down, lets every message
    // through.
    ASSERT_TRUE(PeekMessageW(&msg, &second, WM_MOUSEMOVE, WM_MOUSEWHEEL, PM_REMOVE));
    EXPECT_EQ(WM_MOUSEMOVE, msg.message);
    // The first window has only a WM_SIZE waiting, which lies outside this range.
    EXPECT_FALSE(PeekMessageW(&msg, &first, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    ASSERT_TRUE(PeekMessageW(&msg, &second, 0, 0, PM_REMOVE));
    EXPECT_EQ(WM_KEYDOWN, msg.message);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(WM_SIZE, msg.message);
}

TEST_F(MessageQueue, DispatchRunsTheWindowProcedureAndSendIsReentrant) {
    MSG msg = {};
    msg.hwnd = &first;
    msg.message = WM_LBUTTONDOWN;
    msg.lParam = MAKELPARAM(10, 20);
    EXPECT_EQ(static_cast<LRESULT>(WM_LBUTTONDOWN) + 1000, DispatchMessageW(&msg));
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(WM_LBUTTONDOWN, calls[0].message);
    EXPECT_EQ(0, calls[0].depth);
    EXPECT_EQ(WM_MOUSEMOVE, calls[1].message);
    EXPECT_EQ(MK_LBUTTON, calls[1].wParam);
    EXPECT_EQ(msg.lParam, calls[1].lParam);
    EXPECT_EQ(1, calls[1].depth);

    // Without a window or a procedure nothing runs.
    msg.hwnd = nullptr;
    EXPECT_EQ(0, DispatchMessageW(&msg));
    WindowRecord bare;
    EXPECT_EQ(0, SendMessageW(&bare, WM_SIZE, 0, 0));
    // The count is still 2, so neither call reached the recording procedure.
    EXPECT_EQ(2u, calls.size());
}

TEST_F(MessageQueue, RemovingAWindowsMessagesKeepsTheOthers) {
    PostMessageW(&first, WM_SIZE, 1, 0);
    PostMessageW(&second, WM_SIZE, 2, 0);
    PostMessageW(&first, WM_MOVE, 3, 0);
    removeMessagesFor(&first);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(&second, msg.hwnd);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

// The translator receives nothing but the event, so the target window has to reach it through this
// variable.
WindowRecord* translatorWindow = nullptr;

bool translateUserEvents(const SDL_Event& event) {
    if (event.type == SDL_USEREVENT) {
        // The event's code travels in wParam, and returning true marks the event as taken, so the
        // default handling leaves it alone.
        PostMessageW(translatorWindow, WM_USER, static_cast<WPARAM>(event.user.code), 0);
        return true;
    }
    return false;
}

bool swallowEverything(const SDL_Event&) {
    return true;
}

TEST_F(MessageQueue, SdlEventsPassTheTranslatorAndQuitBecomesWmQuit) {
    ASSERT_TRUE(requireSdl(SDL_INIT_EVENTS));
    translatorWindow = &first;
    setEventTranslator(translateUserEvents);
    SDL_Event event = {};
    event.type = SDL_USEREVENT;
    event.user.code = 42;
    ASSERT_EQ(1, SDL_PushEvent(&event));
    event = {};
    event.type = SDL_QUIT;
    ASSERT_EQ(1, SDL_PushEvent(&event));

    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(WM_USER, msg.message);
    EXPECT_EQ(&first, msg.hwnd);
    EXPECT_EQ(42u, msg.wParam);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(WM_QUIT, msg.message);
    EXPECT_EQ(nullptr, msg.hwnd);

    // A quit that the translator takes is its own.
    setEventTranslator(swallowEverything);
    // The event still holds SDL_QUIT from above. Taken by the translator, it must not produce a
    // WM_QUIT.
    ASSERT_EQ(1, SDL_PushEvent(&event));
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, InterruptSignalBecomesWmQuit) {
    // SDL has to be running before the signal is raised, because its handler turns SIGINT into a
    // quit event. With the default handling the signal would end the test process.
    ASSERT_TRUE(requireSdl(SDL_INIT_EVENTS));
    raise(SIGINT);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(WM_QUIT, msg.message);
}

} // namespace
