/*
 * Checks the conversion from UTF-16 to UTF-8 directly and then through two of its users, the
 * window title and the debugger output. A surrogate without its partner must become U+FFFD
 * everywhere and must not swallow the unit after it.
 */
#include "hal/OutputCapture.h"
#include "hal/winapi/Console.h"
#include "hal/winapi/DeviceContext.h"
#include "hal/winapi/Utf8.h"
#include "hal/winapi/Window.h"
#include "support/DisplayFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

using namespace winapi;

namespace {

TEST(Utf16Conversion, PairsJoinAndLoneSurrogatesBecomeTheReplacementCharacter) {
    struct Case {
        const char* name;
        std::vector<WCHAR> units;
        std::string utf8;
    };
    const Case cases[] = {
        {"ascii", {'a', 'Z', '\n'}, "aZ\n"},
        {"two bytes", {0xE4, 0x7FF}, "\xC3\xA4\xDF\xBF"},
        {"three bytes", {0x800, 0x20AC, 0xFFFF}, "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF"},
        {"pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"lone high before a letter", {0xD800, 'x'}, "\xEF\xBF\xBDx"},
        {"lone high at the end", {'x', 0xDBFF}, "x\xEF\xBF\xBD"},
        {"lone low", {0xDC00, 'x'}, "\xEF\xBF\xBDx"},
        {"low then high", {0xDC00, 0xD800}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"empty", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs through both forms, the one with a count and the one that stops at a
        // zero. The empty case may pass a null pointer with a count of 0.
        EXPECT_EQ(c.utf8, utf16ToUtf8(c.units.data(), c.units.size()));
        std::vector<WCHAR> terminated = c.units;
        terminated.push_back(0);
        EXPECT_EQ(c.utf8, utf16ToUtf8(terminated.data()));
    }
    EXPECT_EQ("", utf16ToUtf8(nullptr));
}

class Utf16ConversionWindow : public movra_test::DisplayFixture {};

// The window title and the console are written by the same conversion.
TEST_F(Utf16ConversionWindow, TitleAndConsoleAgreeOnALoneSurrogate) {
    const WCHAR title[] = {'T', 0xD800, 'x', 0};
    LPCWSTR className = reinterpret_cast<LPCWSTR>(u"Utf16Title");
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.lpszClassName = className;
    ASSERT_NE(0, RegisterClassW(&windowClass));
    HWND window =
        CreateWindowExW(0, className, title, WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, window);
    // The title is copied into a string because SDL's pointer belongs to the window, which is
    // destroyed next.
    const std::string shown = SDL_GetWindowTitle(sdlWindowOf(GetDC(window)));
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassW(className, nullptr));

    // Capturing starts only after the window is gone, so nothing its creation or destruction might
    // print gets into the comparison.
    movra_test::OutputCapture capture(STDERR_FILENO);
    OutputDebugStringW(title);
    // The fixed text is checked as well, since two equal results could both be wrong.
    EXPECT_EQ("T\xEF\xBF\xBDx", shown);
    EXPECT_EQ(shown, capture.text());
}

} // namespace
