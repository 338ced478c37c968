/*
 * Checks which messages the log writes, how it formats them and how it counts them. Three tests
 * build logs of their own, so their counters start fresh, and two use the fixture's log, which the
 * static log function finds through the engine globals. LogCapture collects the writes, except in
 * the last test, which swaps the output functions themselves.
 */
#include "core/Debug.h"
#include "core/DebugOutput.h"
#include "core/EngineGlobals.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Writes;

class DebugLog : public movra_test::EngineFixture {};

TEST_F(DebugLog, MaskAndLevelDecideWhatIsWritten) {
    // A level passes when it shares a bit with the mask: 0xe00000 & 0x200000 is not zero, 0x400000
    // & 0x200000 is. Errors and warnings pass even with mask 0. Level 3 has both low bits and
    // counts as an error, not as a warning.
    struct Case {
        int mask;
        int level;
        Writes writes;
        int errors;
        int warnings;
    } cases[] = {
        {0, 4, {}, 0, 0},
        {0, 1, {" ERROR  |", "m\n"}, 1, 0},
        {0, 2, {"WARNING |", "m\n"}, 0, 1},
        {0, 3, {" ERROR  |", "m\n"}, 1, 0},
        {12, 4, {"m\n"}, 0, 0},
        {12, 8, {"m\n"}, 0, 0},
        {12, 0x10, {}, 0, 0},
        {12, 0x11, {" ERROR  |", "m\n"}, 1, 0},
        {0x200000, 0xe00000, {"m\n"}, 0, 0},
        {0x200000, 0x400000, {}, 0, 0},
        {0x200000, 0x800000, {}, 0, 0},
        {0x400000, 0xe00000, {"m\n"}, 0, 0},
    };
    for (const Case& c : cases) {
        core::Debug log;
        log.levelMask = c.mask;
        movra_test::LogCapture capture;
        log.print(c.level, "m\n");
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " level " << c.level);
        EXPECT_EQ(c.writes, capture.writes());
        EXPECT_EQ(c.errors, log.errorCount);
        EXPECT_EQ(c.warnings, log.warningCount);
        // The line count starts at 1, and a prefix with its text adds one, not two.
        EXPECT_EQ(c.writes.empty() ? 1 : 2, log.lineCount);
    }
}

TEST_F(DebugLog, FormatsWithPrintfAndKeepsTheLastText) {
    core::Debug log;
    log.levelMask = 8;
    movra_test::LogCapture capture;
    log.print(8, "configure memory manager : %s (%d bytes)\n", "MemoryManager", 10240000);
    EXPECT_EQ(Writes{"configure memory manager : MemoryManager (10240000 bytes)\n"}, capture.writes());
    EXPECT_STREQ("configure memory manager : MemoryManager (10240000 bytes)\n", log.text);
}

TEST_F(DebugLog, MessagesLongerThan2040CharactersAreReplaced) {
    core::Debug log;
    log.levelMask = 4;
    // 2040 characters are the longest text kept; one more and the whole text is replaced, not cut.
    // The error prefix is still written before the replacement.
    const std::string limit(2040, 'a');
    const std::string over(2041, 'b');
    movra_test::LogCapture capture;
    log.print(4, "%s", limit.c_str());
    log.print(4, "%s", over.c_str());
    log.print(1, "%s", over.c_str());
    EXPECT_EQ((Writes{limit, "<too long debug string>\n", " ERROR  |", "<too long debug string>\n"}),
              capture.writes());
    EXPECT_EQ(4, log.lineCount);
}

TEST_F(DebugLog, LogReachesTheEngineGlobalsLogWhenThereIsOne) {
    debug->levelMask = 8;
    movra_test::LogCapture capture;
    core::Debug::log(8, "START: %s\n", "x");
    core::Debug::log(4, "not selected\n");
    EXPECT_EQ(Writes{"START: x\n"}, capture.writes());
    // Without a log in the globals the static call does nothing. The pointer is put back below,
    // before the fixture is torn down.
    globals->debug = nullptr;
    core::Debug::log(1, "no log\n");
    EXPECT_EQ(Writes{"START: x\n"}, capture.writes());
    globals->debug = debug;
}

TEST_F(DebugLog, SwitchingTheStreamOffIsLogged) {
    debug->levelMask = 0x100000;
    movra_test::LogCapture capture;
    debug->setOutputFile(nullptr);
    EXPECT_EQ(Writes{"Debug: setOutputFile: debug disabled\n"}, capture.writes());
}

TEST(DebugOutput, EmptyTextWritesNothing) {
    // Static, since a lambda that captures nothing is needed for a plain function pointer. The
    // reset keeps repeated runs in one process independent.
    static int calls;
    calls = 0;
    core::DebugOutput::Function saved = core::DebugOutput::debugger;
    core::DebugOutput::Function savedConsole = core::DebugOutput::console;
    core::DebugOutput::debugger = [](const char*, int) { ++calls; };
    core::DebugOutput::console = nullptr;
    core::DebugOutput::write("", 0);
    core::DebugOutput::write("x", 1);
    core::DebugOutput::debugger = saved;
    core::DebugOutput::console = savedConsole;
    EXPECT_EQ(1, calls);
}

} // namespace
