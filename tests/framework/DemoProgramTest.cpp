// Runs the engine demo as its own process on SDL's offscreen driver: its entry must turn
// every start-up error into one logged line and exit code 1.

#include "framework/gl/DemoProcess.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using demo_process::demoPath;
using demo_process::DemoRun;
using demo_process::runDemo;

// A window run keeps memory of the window libraries until the exit.
const char* const OFFSCREEN = "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0";

// A fatal failure in SetUp keeps gtest from running the test body, so a missing program is
// reported with its path and not as an odd exit code.
class DemoProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(demoPath().c_str(), X_OK) != 0)
            FAIL() << "engine-demo is not built at " << demoPath();
    }
};

// The driver name is one SDL does not have, so the start fails at the window. The frame limit
// still ends the run should a window open after all.
TEST_F(DemoProgramTest, FailedWindowStartIsOneErrorLineAndExitCodeOne) {
    DemoRun run = runDemo("SDL_VIDEODRIVER=no-such-driver", "--frames 3");
    EXPECT_EQ(1, run.exitCode) << run.output;
    // Both messages have to go to standard output, because runDemo drops standard error. The
    // closing newline in the searched text also checks that nothing follows on the line.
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

// A folder of the test's own, removed with what was written into it.
class ScratchFolder {
public:
    // mkdtemp replaces the X characters in place, so it works on the copy in path and leaves
    // pattern as it was.
    ScratchFolder() : path(pattern) {
        if (!mkdtemp(&path[0]))
            path.clear();
    }
    ~ScratchFolder() {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
    // Must stay declared before path: members are initialised in declaration order, and path is
    // copied from this one.
    std::string pattern = "/tmp/movra-demo-XXXXXX";
    // Empty when the folder could not be made. Tests assert on this before use, and the destructor
    // then removes nothing.
    std::string path;
};

TEST_F(DemoProgramTest, StartsFromAnyFolderAndWritesARelativeScreenshotThereOpaque) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    // The program runs with the scratch folder as its current one, so the relative name must
    // resolve there while its media is still found elsewhere.
    DemoRun run = runDemo(OFFSCREEN, "--frames 3 --screenshot shot.png", folder.path);
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("ERROR")) << run.output;

    // libpng's simplified reader needs a zeroed structure with the version set before the first
    // call.
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (folder.path + "/shot.png").c_str()))
        << "no screenshot in the starting folder";
    // Set before the buffer is sized, since PNG_IMAGE_SIZE depends on the format. With RGBA each
    // pixel takes 4 bytes, whatever the file stores.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(1280u, image.width);
    size_t translucent = 0;
    // Alpha is the fourth byte of each pixel, at indexes 3, 7, 11 and so on. Every value other
    // than 255 counts as translucent.
    for (size_t i = 3; i < pixels.size(); i += 4)
        translucent += pixels[i] != 255;
    EXPECT_EQ(0u, translucent);
}

TEST_F(DemoProgramTest, AScreenshotThatCannotBeWrittenMakesTheExitCodeOne) {
    DemoRun run = runDemo(OFFSCREEN, "--frames 2 --screenshot /no-such-folder/shot.png");
    EXPECT_EQ(1, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos,
              run.output.find(" ERROR  |engine-demo: cannot write the screenshot /no-such-folder/shot.png\n"))
        << run.output;
}

// Copies the program alone into an empty folder. It builds its own command because runDemo always
// starts the program at demoPath().
TEST_F(DemoProgramTest, WithoutMediaBesideTheProgramItIsOneErrorLineAndExitCodeOne) {
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    ASSERT_EQ(0, std::system(("cp '" + demoPath() + "' '" + folder.path + "/'").c_str()));
    std::string command = "cd '" + folder.path +
                          "' && SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 " +
                          "timeout -k 5 90 ./engine-demo --frames 3 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int status = pclose(pipe);
    // A shell ended by a signal gives -1, which can not match the expected 1. A run stopped by
    // timeout gives 124 and fails too.
    EXPECT_EQ(1, WIFEXITED(status) ? WEXITSTATUS(status) : -1) << output;
    size_t line = output.find(" ERROR  |createFramework failed : ");
    ASSERT_NE(std::string::npos, line) << output;
    // The search starts at the error line, so a mention of the picture earlier in the log does not
    // count.
    EXPECT_NE(std::string::npos, output.find("sky.png", line)) << output;
    EXPECT_NE(std::string::npos, output.find("STOP: deInitEngineClasses\n")) << output;
}

TEST_F(DemoProgramTest, WithoutADisplayOrAnAskedForDriverItStopsWithAClearError) {
    // This text stands in front of timeout in the command, so env removes the three variables and
    // then runs timeout and the demo without them.
    DemoRun run = runDemo("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=detect_leaks=0",
                          "--frames 3");
    EXPECT_EQ(1, run.exitCode) << run.output;
    EXPECT_NE(
        std::string::npos,
        run.output.find(" ERROR  |HAL: no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY "
                        "is set); set SDL_VIDEODRIVER=offscreen to run without one\n"))
        << run.output;
}

TEST_F(DemoProgramTest, FramesOptionEndsTheLoopByItself) {
    DemoRun run = runDemo(OFFSCREEN, "--frames 5");
    // Exit code 0 also shows that the loop ended on its own, as a run cut off by timeout would
    // give 124.
    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("STOP: deInitEngineClasses\n")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("ERROR")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("WARNING")) << run.output;
}

TEST_F(DemoProgramTest, MalformedOptionsAreRefusedWithExitCodeTwo) {
    // The cases cover a word for a number, a missing value, a pair without its second part, a
    // negative coordinate and an unknown option. Code 2 keeps them apart from start-up errors,
    // which give 1.
    for (const char* arguments : {"--frames zero", "--frames", "--pick 10", "--pick 10,", "--pick -1,5",
                                  "--screenshot", "--no-such-option"})
        EXPECT_EQ(2, runDemo(OFFSCREEN, arguments).exitCode) << arguments;
}

} // namespace
