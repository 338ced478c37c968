/*
 * Checks debugger text and console output by capturing the real standard error and standard output
 * descriptors. The open console is state of the whole process, so the fixture closes one that a
 * test leaves behind.
 */
#include "hal/OutputCapture.h"
#include "hal/winapi/Console.h"
#include "hal/winapi/Constants.h"
#include "hal/winapi/Errors.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace winapi;
using movra_test::OutputCapture;

namespace {

class ConsoleOutput : public ::testing::Test {
protected:
    void TearDown() override {
        if (GetStdHandle(STD_OUTPUT_HANDLE))
            FreeConsole();
    }
};

TEST_F(ConsoleOutput, DebuggerTextReachesStandardErrorAsUtf8) {
    // 0xD83D and 0xDE00 form one pair, U+1F600, which takes four bytes in UTF-8. The 0xDC00 after
    // it has no partner and becomes U+FFFD, the bytes EF BF BD.
    const WCHAR text[] = {'a', 0xE4, 0x20AC, 0xD83D, 0xDE00, 0xDC00, '\n', 0};
    OutputCapture capture(STDERR_FILENO);
    OutputDebugStringW(text);
    EXPECT_EQ("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80\xEF\xBF\xBD\n", capture.text());
}

TEST_F(ConsoleOutput, ConsoleIsStandardOutputOnlyWhileOpen) {
    EXPECT_EQ(nullptr, GetStdHandle(STD_OUTPUT_HANDLE));
    ASSERT_TRUE(AttachConsole(ATTACH_PARENT_PROCESS));
    HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
    ASSERT_NE(nullptr, console);
    EXPECT_EQ(nullptr, GetStdHandle(STD_ERROR_HANDLE));

    // A second attach or allocation finds the console open.
    EXPECT_FALSE(AttachConsole(ATTACH_PARENT_PROCESS));
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());
    EXPECT_FALSE(AllocConsole());
    EXPECT_EQ(ERROR_ACCESS_DENIED, GetLastError());

    // There is no terminating zero: the count of 3 alone ends the text and keeps the '!' out.
    const WCHAR text[] = {'o', 'k', 0xE9, '!'};
    DWORD written = 0;
    {
        OutputCapture capture(STDOUT_FILENO);
        EXPECT_TRUE(WriteConsoleW(console, text, 3, &written, nullptr));
        EXPECT_EQ("ok\xC3\xA9", capture.text());
    }
    EXPECT_EQ(3u, written);

    EXPECT_TRUE(FreeConsole());
    EXPECT_EQ(nullptr, GetStdHandle(STD_OUTPUT_HANDLE));
    EXPECT_FALSE(WriteConsoleW(console, text, 3, &written, nullptr));
    // The refused write also resets the count, which still held 3 from the write before.
    EXPECT_EQ(0u, written);
}

TEST_F(ConsoleOutput, NoConsoleWithoutStandardOutput) {
    int saved = dup(STDOUT_FILENO);
    close(STDOUT_FILENO);
    // Results are only stored while standard output is closed, and checked once it is back,
    // because the test framework reports there.
    BOOL attached = AttachConsole(ATTACH_PARENT_PROCESS);
    DWORD attachError = GetLastError();
    BOOL allocated = AllocConsole();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_FALSE(attached);
    EXPECT_EQ(ERROR_INVALID_HANDLE, attachError);
    EXPECT_FALSE(allocated);
    EXPECT_EQ(nullptr, GetStdHandle(STD_OUTPUT_HANDLE));
}

} // namespace
