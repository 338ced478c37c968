/*
 * Starts the engine by constructing a Framework from test settings, then checks the globals, the
 * log and the clean-up after a stop. Some tests replace the pool hook or ask for a window to make
 * the constructor throw at a chosen point. Since a throwing constructor leaves no object to
 * delete, the engine parts already made are stopped with deInitEngineClasses. In each case the
 * pool is freed only after the engine has stopped.
 */
#include "FrameworkTestSupport.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/FileSystem.h"
#include "core/MemoryManager.h"
#include "core/MemoryManagerException.h"
#include "core/Vector.h"
#include "framework/EngineClasses.h"
#include "framework/Framework.h"
#include "hal/HALException.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using movra_test::freeTestPool;
using movra_test::testSettings;

class EngineStartTest : public ::testing::Test {
protected:
    // The order matters: first the framework, then whatever a failed start left behind, and last
    // the pool they may live in. The engine stop also runs after a normal delete, when
    // engineGlobals is already null.
    void TearDown() override {
        delete fw;
        fw = nullptr;
        // A failed start leaves what it made for the stop.
        framework::deInitEngineClasses();
        freeTestPool();
    }

    // Stays null when the constructor throws, because the assignment never takes place. Tests that
    // delete it themselves set it to null so that TearDown does not delete it again.
    framework::Framework* fw = nullptr;
};

// A pool hook that finds no memory, to make the memory manager's start fail.
void* noPool(int) {
    return nullptr;
}

// Kept outside the archive, because it is read after the archive is gone. A test sets it to false
// before use.
bool archiveDeleted = false;

class WatchedArchive : public core::Archive {
public:
    ~WatchedArchive() override { archiveDeleted = true; }
    void openFile(core::Ref<core::Stream>&, const core::String&, int) override {}
    bool exists(const core::String&, int) override { return false; }
    core::String getName() override { return core::String("watched"); }
};
// Throws a plain int, which is no engine exception, so the start must fall back on its handling of
// unknown errors.
void* throwingPool(int) {
    throw 7;
}

TEST_F(EngineStartTest, DefaultSettingsStartWithoutWindowAndStopCleanly) {
    framework::Settings settings = testSettings();
    // Differs from the default of 100, so finding 40 in the globals and in the framework proves
    // that the setting was carried over.
    settings.system.sleepTime = 40;
    fw = new framework::Framework(settings);

    EXPECT_TRUE(fw->initialised);
    EXPECT_TRUE(fw->deviceReady);
    EXPECT_EQ(nullptr, fw->display.get());
    core::EngineGlobals* globals = core::engineGlobals;
    ASSERT_NE(nullptr, globals);
    EXPECT_NE(nullptr, globals->debug);
    EXPECT_NE(nullptr, globals->memoryManager);
    EXPECT_NE(nullptr, globals->inputState);
    // The file system is made on demand: it is null here, and set once FileSystem::get() has been
    // called, as the next test shows.
    EXPECT_EQ(nullptr, globals->fileSystem);
    ASSERT_NE(nullptr, globals->displays);
    EXPECT_EQ(0, globals->displays->size);
    EXPECT_EQ(40, globals->system.sleepTime);
    EXPECT_EQ(40, fw->sleepTime);
    EXPECT_STREQ("MemoryManager", globals->memoryManager->name);

    // No file system was ever made: the stop must not call through it.
    delete fw;
    fw = nullptr;
    EXPECT_EQ(nullptr, core::engineGlobals);
}

TEST_F(EngineStartTest, StopDeletesTheFileSystemWithItsArchivesWhileThePoolLives) {
    fw = new framework::Framework(testSettings());
    archiveDeleted = false;
    core::FileSystem::get()->addArchive(new WatchedArchive(), core::String(""));
    ASSERT_NE(nullptr, core::engineGlobals->fileSystem);

    delete fw;
    fw = nullptr;
    EXPECT_TRUE(archiveDeleted);
    EXPECT_EQ(nullptr, core::engineGlobals);
}

TEST_F(EngineStartTest, StepsAreRoundedToWholeMilliseconds) {
    struct Case {
        float seconds;
        unsigned int ms;
    };
    // One sixtieth of a second is 16.67 ms and becomes 17, while 0.4 ms rounds down to 0. A
    // negative time also gives 0 and does not wrap round to a huge unsigned value.
    const Case cases[] = {{1.0f / 60.0f, 17}, {0.01f, 10}, {0.0f, 0}, {0.0004f, 0}, {-0.5f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        framework::Settings settings = testSettings();
        settings.system.fixedStep = c.seconds;
        settings.system.minFrameTime = c.seconds;
        fw = new framework::Framework(settings);
        EXPECT_EQ(c.ms, fw->fixedStepMs);
        EXPECT_EQ(c.ms, fw->minFrameMs);
        delete fw;
        fw = nullptr;
        // Needed in each round: the next start stores its new pool in the same pointer, and the
        // old block would be lost.
        freeTestPool();
    }
}

TEST_F(EngineStartTest, ConsoleSettingDecidesTheLogMask) {
    struct Case {
        bool console;
        int debugMask;
        int levelMask;
    };
    // Without the console the mask is 0 whatever was asked for. With it, a mask other than 0 gains
    // the two lowest bits: 12 becomes 15 and 0x10000 becomes 0x10003, but 0 stays 0.
    const Case cases[] = {{false, 12, 0}, {true, 12, 15}, {true, 0, 0}, {true, 0x10000, 0x10003}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.debugMask);
        SCOPED_TRACE(c.console);
        // Made before the framework, so that it catches the lines written during the start.
        movra_test::LogCapture log;
        framework::Settings settings = testSettings();
        settings.system.console = c.console;
        settings.system.debugMask = c.debugMask;
        fw = new framework::Framework(settings);
        EXPECT_EQ(c.levelMask, core::engineGlobals->debug->levelMask);
        // Bit 8 lets the START and STOP lines through. It is set in 15 but not in 0x10003, which
        // shows only the memory manager line of these.
        bool startLines = (c.levelMask & 8) != 0;
        EXPECT_EQ(startLines, log.contains("START: debug initialized : ok\n"));
        EXPECT_EQ(startLines, log.contains("START: memory initialized : ok\n"));
        EXPECT_EQ(startLines, log.contains("START: initEngineClasses : ok\n"));
        EXPECT_EQ((c.levelMask & 0x10000) != 0,
                  log.contains("configure memory manager : MemoryManager (10240000 bytes)\n"));
        // The console's success line comes while the mask is still 0.
        EXPECT_FALSE(log.contains("HAL::createConsoleWindow ok"));
        delete fw;
        fw = nullptr;
        EXPECT_EQ(startLines, log.contains("STOP: deInitEngineClasses\n"));
        freeTestPool();
    }
}

TEST_F(EngineStartTest, FailedStartPrintsInitErrorAndPassesTheExceptionOn) {
    {
        framework::Settings settings = testSettings();
        // The sanitizer build fills in these two hooks. They are cleared so that both builds ask
        // the pool hook for memory.
        settings.allocHook = nullptr;
        settings.freeHook = nullptr;
        settings.poolAllocHook = &noPool;
        testing::internal::CaptureStdout();
        EXPECT_THROW(fw = new framework::Framework(settings), core::MemoryManagerException);
        EXPECT_EQ(
            "INIT ERROR : MemoryManager:init failed. can not alloc memory pool. FILE : UNKNOWN LINE : 0\n",
            testing::internal::GetCapturedStdout());
        // What was started can still be stopped.
        ASSERT_NE(nullptr, core::engineGlobals);
        framework::deInitEngineClasses();
        EXPECT_EQ(nullptr, core::engineGlobals);
    }
    {
        framework::Settings settings = testSettings();
        // A real size makes the start create a display, which the default of -1 does not. The
        // memory manager is already running when the display throws.
        settings.display.width = 1280;
        settings.display.height = 720;
        settings.display.title = "";
        testing::internal::CaptureStdout();
        EXPECT_THROW(fw = new framework::Framework(settings), HAL::HALException);
        EXPECT_EQ("INIT ERROR : Display constructor can not init a display because title length is 0 FILE : "
                  "UNKNOWN LINE : 0\n",
                  testing::internal::GetCapturedStdout());
        // Stopped here and not left to TearDown, because the next block starts another engine.
        framework::deInitEngineClasses();
        freeTestPool();
    }
    {
        framework::Settings settings = testSettings();
        settings.allocHook = nullptr;
        settings.freeHook = nullptr;
        settings.poolAllocHook = &throwingPool;
        testing::internal::CaptureStdout();
        EXPECT_THROW(fw = new framework::Framework(settings), int);
        // The captured text is compared as a whole, so the start may print this line and nothing
        // else.
        EXPECT_EQ("FATAL UNKNOWN INIT ERROR\n", testing::internal::GetCapturedStdout());
    }
    EXPECT_EQ(nullptr, fw);
}

} // namespace
