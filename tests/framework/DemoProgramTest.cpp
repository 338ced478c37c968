// Runs the engine demo as its own process: its entry must turn every start-up error into
// one logged line and exit code 1.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string demoPath() {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return std::string();
    std::string path(self, static_cast<size_t>(length));
    // The test binaries sit in <build>/tests, the demo in <build>/samples/engine-demo.
    path = path.substr(0, path.rfind('/'));
    path = path.substr(0, path.rfind('/'));
    return path + "/samples/engine-demo/engine-demo";
}

struct DemoRun {
    int exitCode = -1;
    std::string output;
};

DemoRun runDemo(const std::string& environment, const std::string& arguments) {
    DemoRun run;
    std::string command = environment + " '" + demoPath() + "' " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.output.append(buffer, n);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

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
    EXPECT_NE(std::string::npos,
              run.output.find("INIT ERROR : Display constructor can not create a window FILE : UNKNOWN LINE : 0\n"))
        << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find(" ERROR  |createFramework failed : Display constructor can not create a window\n"))
        << run.output;
    // The engine that had started is stopped before the exit.
    EXPECT_NE(std::string::npos, run.output.find("STOP: deInitEngineClasses\n")) << run.output;
}

TEST_F(DemoProgramTest, FramesOptionEndsTheLoopByItself) {
    // A window run keeps memory of the window libraries until the exit.
    DemoRun run = runDemo("SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0", "--frames 5");
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("STOP: deInitEngineClasses\n")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("ERROR")) << run.output;

    EXPECT_EQ(2, runDemo("SDL_VIDEODRIVER=offscreen", "--frames zero").exitCode);
}

} // namespace
