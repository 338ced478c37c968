// Runs the engine demo as its own process on the display: the world with its background,
// the text in the built-in font, the sprites, the statistics overlay and the pick under
// an injected mouse position.

#include "framework/gl/DemoProcess.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using demo_process::demoPath;
using demo_process::DemoRun;
using demo_process::runDemo;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba; // top row first

    const unsigned char* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }

    // Pixels of the rectangle for which the test holds.
    template <class Test> int count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(at(x, y)) ? 1 : 0;
        return n;
    }
};

bool readPng(const std::string& path, Picture& picture) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

TEST(DemoWindowTest, DrawsWorldTextAndSpritesWithStatisticsAndLogsTheMeshUnderTheMouse) {
    ASSERT_EQ(0, access(demoPath().c_str(), X_OK)) << "engine-demo is not built at " << demoPath();
    char folder[] = "/tmp/movra-demo-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string shot = std::string(folder) + "/frame.png";

    // Window pixel 391,331 is the middle of the checker cube, which turns in place.
    DemoRun run = runDemo("ASAN_OPTIONS=detect_leaks=0",
                          "--frames 120 --stats --pick 391,331 --screenshot '" + shot + "'");
    Picture frame;
    bool read = readPng(shot, frame);
    std::remove(shot.c_str());
    rmdir(folder);

    EXPECT_EQ(0, run.exitCode) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("engine-demo: picked Checker cube (user ID 1)\n"))
        << run.output;
    EXPECT_EQ(std::string::npos, run.output.find(" ERROR  |")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("WARNING |")) << run.output;

    ASSERT_TRUE(read) << "no screenshot at " << shot;
    ASSERT_EQ(1280, frame.width);
    ASSERT_EQ(720, frame.height);
    // The title in white over the night sky at the top left.
    EXPECT_GT(frame.count(10, 10, 330, 40,
                          [](const unsigned char* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }),
              150);
    // The green ring at the top right.
    EXPECT_GT(frame.count(1192, 24, 1256, 88,
                          [](const unsigned char* p) { return p[1] > 170 && p[0] < 130 && p[2] < 140; }),
              200);
    // The yellow sun high over the checker cube.
    EXPECT_GT(frame.count(330, 90, 430, 190,
                          [](const unsigned char* p) { return p[0] > 230 && p[1] > 160 && p[2] < 140; }),
              200);
    // The background image's dark green ground, not the clear colour, at the bottom left.
    const unsigned char* ground = frame.at(100, 690);
    EXPECT_GT(ground[1], ground[0]);
    EXPECT_GT(ground[1], ground[2]);
}

} // namespace
