/*
 * Creates displays through createDisplayHandle and checks what each one leaves in the window
 * system, the shared display list and the captured log. A test fills a descriptor, keeps the
 * result in a core::Ref and destroys the display by releasing that reference. Constructions that
 * should fail go through failure(), which turns the exception into its message. The list lives in
 * the engine globals, so the exact sizes expected here hold only if it starts empty.
 */
#include "core/Ref.h"
#include "hal/HALException.h"
#include "hal/Win32Display.h"
#include "hal/winapi/Gl.h"
#include "hal/winapi/Window.h"
#include "hal/winapi/WindowRecord.h"
#include "support/DisplayFixture.h"
#include "support/LogCapture.h"

#include <cstring>
#include <string>

using namespace winapi;

namespace {

class DisplayTest : public movra_test::DisplayFixture {
protected:
    // Returns the live list by reference, so a size read after a release is already the new one.
    core::Vector<HAL::Display*>& list() { return *globals->displays; }

    // The message of the HAL::HALException that creating the display throws.
    std::string failure(const HAL::DisplayDescriptor& d) {
        try {
            // If creation succeeds after all, the reference ends with the try block, so the
            // display is gone before "no failure" is returned.
            core::Ref<HAL::Display> display(HAL::Display::createDisplayHandle(d));
        } catch (const HAL::HALException& e) {
            // A null message becomes an empty string, because building a std::string from a null
            // pointer is undefined.
            return e.message ? e.message : "";
        }
        return "no failure";
    }

    // Widens char by char without decoding, so it gives the right text for ASCII titles alone.
    static std::u16string wide(const char* text) { return std::u16string(text, text + std::strlen(text)); }
    static bool classExists(const std::u16string& name) {
        // GetClassInfoW needs somewhere to write. Its return value is the answer, and the filled
        // structure is not read.
        WNDCLASSW windowClass;
        return GetClassInfoW(GetModuleHandleW(nullptr), reinterpret_cast<LPCWSTR>(name.c_str()),
                             &windowClass);
    }
};

TEST_F(DisplayTest, AWindowedDisplayHasTheRequestedClientArea) {
    movra_test::LogCapture log;
    // Set before the display is created, because the trace lines checked at the end are written
    // during construction.
    debug->levelMask = 0x100;
    core::Ref<HAL::Display> display(HAL::Display::createDisplayHandle(descriptor("Framed", 1280, 720)));
    HAL::Win32Display* win32 = static_cast<HAL::Win32Display*>(display.get());
    RECT client, outer;
    ASSERT_TRUE(GetClientRect(display->window, &client));
    ASSERT_TRUE(GetWindowRect(display->window, &outer));
    EXPECT_EQ(1280, client.right);
    EXPECT_EQ(720, client.bottom);
    // The outer rectangle equals the client area even with WS_OVERLAPPEDWINDOW, so this window
    // layer adds no border or caption to the requested size.
    EXPECT_EQ(1280, outer.right - outer.left);
    EXPECT_EQ(720, outer.bottom - outer.top);
    EXPECT_EQ(WS_OVERLAPPEDWINDOW, display->window->style);
    EXPECT_TRUE(display->window->visible);
    EXPECT_EQ(GetDC(display->window), display->dc);
    EXPECT_FALSE(win32->externalWindow);
    EXPECT_FALSE(win32->fullscreen);
    EXPECT_EQ(nullptr, display->glContext);
    // Whatever messages creation causes, none may remain as an event for the application.
    EXPECT_EQ(0, display->events.size);
    EXPECT_EQ(wide("Framed"), std::u16string(reinterpret_cast<const char16_t*>(win32->wideTitle)));

    PIXELFORMATDESCRIPTOR format;
    ASSERT_TRUE(getRecordedPixelFormat(display->dc, &format));
    EXPECT_EQ(40, format.nSize);
    EXPECT_EQ(0x25u, format.dwFlags);
    EXPECT_EQ(24, format.cDepthBits); // 32 asked, 24 recorded
    EXPECT_EQ(8, format.cStencilBits);
    EXPECT_EQ(8, format.cAlphaBits);

    EXPECT_TRUE(log.contains("createWindow 0 0 1280 720\n"));
    EXPECT_TRUE(log.contains("createWindow ok\n"));
    EXPECT_TRUE(log.contains("Display constructor ok (0,0,1280,720 (32bit))\n"));
}

TEST_F(DisplayTest, BitsPerPixelZeroTakesTheScreens) {
    HAL::DisplayDescriptor d = descriptor("Screen bits");
    d.bitsPerPixel = 0;
    core::Ref<HAL::Display> display(HAL::Display::createDisplayHandle(d));
    HDC screen = GetDC(nullptr);
    // The expected depth is bits per plane times planes, for example 32 * 1 = 32.
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES), display->bitsPerPixel);
    // Guards the comparison above, which would also pass if the screen reported 0 and the display
    // kept the 0 it was given.
    EXPECT_NE(0, display->bitsPerPixel);
}

TEST_F(DisplayTest, DisplaysJoinTheListAndLeaveItWhenDestroyed) {
    core::Ref<HAL::Display> first(HAL::Display::createDisplayHandle(descriptor("List one")));
    core::Ref<HAL::Display> second(HAL::Display::createDisplayHandle(descriptor("List two")));
    core::Ref<HAL::Display> third(HAL::Display::createDisplayHandle(descriptor("List three")));
    ASSERT_EQ(3, list().size);
    EXPECT_EQ(first.get(), list()[0]);
    // The handle is copied now because second can't be dereferenced once it has been released.
    HWND window = second->window;
    // Dropping the middle display shows that the list closes the gap in order: third moves from
    // index 2 to index 1.
    second = nullptr;
    ASSERT_EQ(2, list().size);
    EXPECT_EQ(first.get(), list()[0]);
    EXPECT_EQ(third.get(), list()[1]);
    EXPECT_FALSE(IsWindow(window));
    // The window class is named after the title, and destroying the display unregisters it along
    // with the window.
    EXPECT_FALSE(classExists(wide("List two")));
    first = nullptr;
    third = nullptr;
    EXPECT_EQ(0, list().size);
}

TEST_F(DisplayTest, AWindowThatCannotBeClosedIsLoggedAndTheDisplayStillLeavesTheList) {
    core::Ref<HAL::Display> display(HAL::Display::createDisplayHandle(descriptor("Closed early")));
    ASSERT_TRUE(DestroyWindow(display->window)); // behind the display's back
    movra_test::LogCapture log;
    // Assigning null drops the last reference and so runs the destructor, where the failed close
    // must end in the log and not in an exception.
    EXPECT_NO_THROW(display = nullptr);
    EXPECT_TRUE(log.contains("HAL::deinitDisplay failed\n"));
    EXPECT_EQ(0, list().size);
}

TEST_F(DisplayTest, TitleErrorsFailConstruction) {
    movra_test::LogCapture log;
    HAL::DisplayDescriptor d = descriptor(nullptr);
    EXPECT_EQ("Display constructor can not init a display", failure(d));
    EXPECT_TRUE(log.contains("Display constructor failed (title error)\n"));
    // Emptied so that the check below sees what the second failure logs, without the first one's
    // line.
    log.clear();
    d.title = "";
    EXPECT_EQ("Display constructor can not init a display because title length is 0", failure(d));
    // An empty title is told apart from a null one: it has its own message and throws without
    // logging.
    EXPECT_EQ("", log.text());
    EXPECT_EQ(0, list().size);
}

TEST_F(DisplayTest, WindowedModeTwoFailsAfterRegisteringTheClass) {
    EXPECT_EQ("Display constructor can not create a window", failure(descriptor("Mode two", 320, 200, 2)));
    // The class is registered before the window is created and stays behind when that step fails.
    // Titles double as class names, so a test that expects a class to be absent needs a title of
    // its own.
    EXPECT_TRUE(classExists(wide("Mode two")));
    EXPECT_EQ(0, list().size);
}

TEST_F(DisplayTest, ASecondDisplayWithTheSameTitleReusesTheClass) {
    movra_test::LogCapture log;
    core::Ref<HAL::Display> first(HAL::Display::createDisplayHandle(descriptor("Shared")));
    core::Ref<HAL::Display> second(HAL::Display::createDisplayHandle(descriptor("Shared")));
    ASSERT_NE(first->window, second->window);
    // Both windows point to the same class record, so the second display took over the existing
    // registration.
    EXPECT_EQ(first->window->windowClass, second->window->windowClass);
    EXPECT_FALSE(log.contains("window class error"));

    // The class stays while a window of it exists.
    first = nullptr;
    // Destroying first tries to unregister the class and fails because second still has a window
    // of it. That is logged and not thrown, and the last display to go removes the class.
    EXPECT_TRUE(log.contains("HAL::deinitDisplay UnregisterClass failed\n"));
    EXPECT_TRUE(classExists(wide("Shared")));
    second = nullptr;
    EXPECT_FALSE(classExists(wide("Shared")));
}

TEST_F(DisplayTest, AFullScreenPopupFollowsSleepAndWake) {
    // The screen's current size is asked for because full screen needs a mode that exists.
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(width, 0);
    movra_test::LogCapture log;
    debug->levelMask = 0x100;
    core::Ref<HAL::Display> display(
        HAL::Display::createDisplayHandle(descriptor("Full screen", width, height, 0)));
    HAL::Win32Display* win32 = static_cast<HAL::Win32Display*>(display.get());
    EXPECT_TRUE(win32->fullscreen);
    EXPECT_EQ(WS_POPUP, display->window->style);
    EXPECT_TRUE(log.contains("setFullscreen ON\n"));

    // SendMessageW runs the window procedure before it returns, so the result can be checked
    // without pumping the queue.
    SendMessageW(display->window, WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(win32->fullscreen);
    EXPECT_TRUE(log.contains("setFullscreen OFF\n"));
    SendMessageW(display->window, WM_SETFOCUS, 0, 0);
    EXPECT_TRUE(win32->fullscreen);
    // Exactly two events: switching the screen mode off and on again adds none of its own.
    ASSERT_EQ(2, display->events.size);
    EXPECT_EQ(HAL::OSEvent::SLEEP, display->events[0].type);
    EXPECT_EQ(HAL::OSEvent::WAKE, display->events[1].type);
}

TEST_F(DisplayTest, AMissingScreenModeFailsWithoutLeavingAWindow) {
    movra_test::LogCapture log;
    EXPECT_EQ("HAL: can not set fullscreen mode", failure(descriptor("No such mode", 1234, 567, 0)));
    EXPECT_TRUE(log.contains("setFullscreen failed (check display resolution)!\n"));
    // A class can't be unregistered while one of its windows exists, so its absence also shows
    // that the window was destroyed.
    EXPECT_FALSE(classExists(wide("No such mode")));
    EXPECT_EQ(0, list().size);
}

TEST_F(DisplayTest, AnAdoptedWindowIsPlacedAndOutlivesTheDisplay) {
    LPCWSTR name = reinterpret_cast<LPCWSTR>(u"Adopted");
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.lpszClassName = name;
    ASSERT_NE(0, RegisterClassW(&windowClass));
    HWND window = CreateWindowExW(0, name, name, WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    {
        // The title is null here, which fails for a display that makes its own window but is
        // accepted when a window is handed in.
        HAL::DisplayDescriptor d = descriptor(nullptr, 300, 150);
        d.window = window;
        d.x = 10;
        d.y = 20;
        core::Ref<HAL::Display> display(HAL::Display::createDisplayHandle(d));
        EXPECT_TRUE(static_cast<HAL::Win32Display*>(display.get())->externalWindow);
        EXPECT_EQ(GetDC(window), display->dc);
        // Zero means that no pixel format has been set: the display leaves that of an adopted
        // window alone.
        EXPECT_EQ(0, GetPixelFormat(display->dc));
        RECT client;
        GetClientRect(window, &client);
        EXPECT_EQ(300, client.right);
        EXPECT_EQ(150, client.bottom);
        // The window was created without WS_VISIBLE, so it is the display that showed it.
        EXPECT_TRUE(window->visible);
    }
    // The display ended with the block above, yet the window it adopted still belongs to the
    // caller.
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(0, list().size);
    // The window has to go before its class, or UnregisterClassW would fail.
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassW(name, nullptr));
}

} // namespace
