/*
 * Checks which stream debug text lands on: standard error while no console is open, standard
 * output once one is. Tests capture both descriptors, write through HAL::debugOutput or
 * debug->print, and compare the two texts. An open console outlasts a test body, so the fixtures
 * close it in TearDown.
 */
#include "hal/OutputCapture.h"
#include "hal/System.h"
#include "hal/winapi/Console.h"
#include "hal/winapi/Constants.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include "core/Debug.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

using movra_test::OutputCapture;

// A non-null output handle counts as an open console, so calling this with none open does nothing.
void closeConsole() {
    if (winapi::GetStdHandle(winapi::STD_OUTPUT_HANDLE))
        winapi::FreeConsole();
}

class DebugOutput : public ::testing::Test {
protected:
    void TearDown() override { closeConsole(); }
};

TEST_F(DebugOutput, EmptyTextWritesNothing) {
    ASSERT_TRUE(winapi::AllocConsole());
    OutputCapture err(STDERR_FILENO);
    OutputCapture out(STDOUT_FILENO);
    HAL::debugOutput("abc", 0);
    HAL::debugOutput("abc", -1);
    EXPECT_EQ("", err.text());
    EXPECT_EQ("", out.text());
}

TEST_F(DebugOutput, LongTextArrivesWholeOnTheDebuggerOrTheOpenConsoleAlone) {
    // The pass without a console has to come first, since the one opened in the second pass stays
    // open until TearDown.
    for (bool console : {false, true}) {
        if (console) {
            ASSERT_TRUE(winapi::AllocConsole());
        }
        // The lengths 1023, 1024 and 1025 straddle a power of two, where text split into blocks
        // could lose or repeat a character; 5000 needs several such blocks.
        for (int length : {1, 1023, 1024, 1025, 2040, 5000}) {
            std::string text;
            for (int i = 0; i < length; ++i)
                text += static_cast<char>('a' + i % 26);
            OutputCapture err(STDERR_FILENO);
            OutputCapture out(STDOUT_FILENO);
            HAL::debugOutput(text.c_str(), length);
            EXPECT_EQ(console ? "" : text, err.text()) << length;
            EXPECT_EQ(console ? text : "", out.text()) << length;
        }
    }
}

TEST_F(DebugOutput, WritesOnlyTheGivenLength) {
    OutputCapture err(STDERR_FILENO);
    HAL::debugOutput("abcdef", 3);
    EXPECT_EQ("abc", err.text());
}

TEST_F(DebugOutput, BytesAboveAsciiAreTheirOwnCodePoints) {
    OutputCapture err(STDERR_FILENO);
    // Byte E4 is taken as U+00E4 and comes out in UTF-8 as C3 A4, and FF as C3 BF.
    HAL::debugOutput("\xE4\xFF!", 3);
    EXPECT_EQ("\xC3\xA4\xC3\xBF!", err.text());
}

TEST_F(DebugOutput, NothingReachesStandardOutputWithoutAConsole) {
    OutputCapture err(STDERR_FILENO);
    OutputCapture out(STDOUT_FILENO);
    HAL::debugOutput("hidden\n", 7);
    EXPECT_EQ("hidden\n", err.text());
    EXPECT_EQ("", out.text());
}

class DebugLogOutput : public movra_test::EngineFixture {
protected:
    void TearDown() override {
        closeConsole();
        EngineFixture::TearDown();
    }
};

TEST_F(DebugLogOutput, EachLogLineReachesTheTerminalOnce) {
    {
        // The inner scope ends these captures before the console is attached and new ones begin.
        OutputCapture err(STDERR_FILENO);
        OutputCapture out(STDOUT_FILENO);
        debug->print(1, "disk %d\n", 7);
        EXPECT_EQ(" ERROR  |disk 7\n", err.text());
        EXPECT_EQ("", out.text());
    }
    ASSERT_TRUE(winapi::AttachConsole(winapi::ATTACH_PARENT_PROCESS));
    OutputCapture err(STDERR_FILENO);
    OutputCapture out(STDOUT_FILENO);
    debug->print(2, "low\n");
    EXPECT_EQ("", err.text());
    EXPECT_EQ("WARNING |low\n", out.text());
}

class ConsoleWindow : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Starts without a console, so that the first createConsoleWindow has to open one.
        closeConsole();
        debug->levelMask = 0x100;
    }
    void TearDown() override {
        closeConsole();
        EngineFixture::TearDown();
    }
};

TEST_F(ConsoleWindow, AttachesOnceAndFindsItOpenAfterwards) {
    movra_test::LogCapture log;
    HAL::createConsoleWindow();
    EXPECT_NE(nullptr, winapi::GetStdHandle(winapi::STD_OUTPUT_HANDLE));
    // With the console already open the call still logs ok, hence the same line twice.
    HAL::createConsoleWindow();
    EXPECT_EQ("HAL::createConsoleWindow ok\nHAL::createConsoleWindow ok\n", log.text());
}

TEST_F(ConsoleWindow, FailureIsOnlyAWarning) {
    movra_test::LogCapture log;
    // With descriptor 1 closed the console can't be opened. The duplicate restores it before the
    // checks, so that their results can still be printed.
    int saved = dup(STDOUT_FILENO);
    close(STDOUT_FILENO);
    HAL::createConsoleWindow();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    EXPECT_EQ(nullptr, winapi::GetStdHandle(winapi::STD_OUTPUT_HANDLE));
    EXPECT_EQ("WARNING |HAL::createConsoleWindow failed\n", log.text());
}

} // namespace
