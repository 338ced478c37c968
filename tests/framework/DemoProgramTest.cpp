// Runs the engine demo as its own process on SDL's offscreen driver: its entry must turn
// every start-up error into one logged line and exit code 1.

#include "framework/gl/DemoProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using demo_process::demoPath;
using demo_process::DemoRun;
using demo_process::runDemo;

// A window run keeps memory of the window libraries until the exit.
const char* const OFFSCREEN = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0";

class DemoProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(demoPath().c_str(), X_OK) != 0)
            FAIL() << "engine-demo is not built at " << demoPath();
    }
};

TEST_F(DemoProgramTest, FailedWindowStartIsOneErrorLineAndExitCodeOne) {
    DemoRun run = runDemo("SDL_VIDEODRIVER=no-such-driver", "--frames 3");
    EXPECT_EQ(1, run.exitCode) << run.output;
    EXPECT_NE(
        std::string::npos,
        run.output.find("INIT ERROR : Display constructor can not create a window FILE : UNKNOWN LINE : 0\n"))
        << run.output;
    EXPECT_NE(
        std::string::npos,
        run.output.find(" ERROR  |createFramework failed : Display constructor can not create a window\n"))
        << run.output;
    // The engine that had started is stopped before the exit.
    EXPECT_NE(std::string::npos, run.output.find("STOP: deInitEngineClasses\n")) << run.output;
}

TEST_F(DemoProgramTest, WorkingDirectoryWithoutMediaIsOneErrorLineAndExitCodeOne) {
    char folder[] = "/tmp/movra-demo-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    DemoRun run = runDemo(OFFSCREEN, "--frames 3", folder);
    rmdir(folder);
    EXPECT_EQ(1, run.exitCode) << run.output;
    size_t line = run.output.find(" ERROR  |createFramework failed : ");
    ASSERT_NE(std::string::npos, line) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("sky.png", line)) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("STOP: deInitEngineClasses\n")) << run.output;
}

TEST_F(DemoProgramTest, FramesOptionEndsTheLoopByItself) {
    DemoRun run = runDemo(OFFSCREEN, "--frames 5");
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("STOP: deInitEngineClasses\n")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("ERROR")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("WARNING")) << run.output;
}

TEST_F(DemoProgramTest, MalformedOptionsAreRefusedWithExitCodeTwo) {
    for (const char* arguments : {"--frames zero", "--frames", "--pick 10", "--pick 10,", "--pick -1,5",
                                  "--screenshot", "--no-such-option"})
        EXPECT_EQ(2, runDemo(OFFSCREEN, arguments).exitCode) << arguments;
}

} // namespace
