// Every shipped level entered in the game on a real window and shot from its start,
// while the camera swings round behind the waiting dog: the frame must show the
// level's blocks, its bones and the dog, each found by drawing the same frame again
// without it. The shots are kept as screenshots/levels/levelNN.png beside the test
// binary, with a contact sheet of all of them in screenshots/levels/contact-sheet.png.

#include "Game.h"
#include "Level.h"
#include "common/PngWriter.h"
#include "support/game/PlayThrough.h"

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using movra_test::PlayThrough;

const int WIDTH = 1280, HEIGHT = 720;
// Frames before the shot: long enough for the camera to come round behind the dog.
const int SETTLE_FRAMES = 150;
const int SHEET_COLUMNS = 6, THUMB = 4, LEVELS = 24;

// The pixels that differ between two frames by more than a little.
int changed(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int count = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
        count += d > 30;
    }
    return count;
}

class Shooter {
public:
    explicit Shooter(PlayThrough& play) : play(play) {}

    // The current state drawn once more, read back.
    std::vector<unsigned char> draw() {
        play.App().render(&play.Graphics());
        return play.CapturedFrame();
    }

    void showParts(bool on) {
        Level& level = *play.GetGame().level;
        for (int p = 0; p < level.parts.size; ++p)
            for (int m = 0; m < level.parts[p]->meshes.size; ++m)
                level.parts[p]->meshes[m]->visible = on;
    }

    void showBones(bool on) {
        Level& level = *play.GetGame().level;
        for (int b = 0; b < level.bones.size; ++b)
            level.bones[b]->active = on;
    }

    void showDog(bool on) {
        Player& player = play.GetPlayer();
        player.model->renderingEnabled = on;
        player.shadow->renderingEnabled = on;
    }

private:
    PlayThrough& play;
};

std::vector<int> levels() {
#if defined(MOVRA_SANITIZE)
    return {1, 13, 20};
#else
    std::vector<int> all;
    for (int n = 1; n <= LEVELS; ++n)
        all.push_back(n);
    return all;
#endif
}

std::string shotName(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "level%02d.png", number);
    return name;
}

// The contact sheet of the shots in the folder, each shrunk to a quarter: level n at
// column (n - 1) % 6 and row (n - 1) / 6, dark where a shot is missing. The shots of
// other tests may be written meanwhile, so the sheet is made under a lock.
void writeContactSheet(const std::string& folder) {
    const int thumbW = WIDTH / THUMB, thumbH = HEIGHT / THUMB;
    const int rows = (LEVELS + SHEET_COLUMNS - 1) / SHEET_COLUMNS;
    const int sheetW = SHEET_COLUMNS * thumbW, sheetH = rows * thumbH;
    const int lock = open((folder + ".lock").c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(lock, 0);
    flock(lock, LOCK_EX);
    std::vector<unsigned char> sheet(size_t(sheetW) * sheetH * 3, 24);
    for (int n = 1; n <= LEVELS; ++n) {
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, (folder + shotName(n)).c_str()))
            continue;
        image.format = PNG_FORMAT_RGB;
        std::vector<unsigned char> shot(PNG_IMAGE_SIZE(image));
        if (image.width != unsigned(WIDTH) || image.height != unsigned(HEIGHT) ||
            !png_image_finish_read(&image, nullptr, shot.data(), 0, nullptr)) {
            png_image_free(&image);
            continue;
        }
        const int x0 = (n - 1) % SHEET_COLUMNS * thumbW, y0 = (n - 1) / SHEET_COLUMNS * thumbH;
        for (int y = 0; y < thumbH; ++y)
            for (int x = 0; x < thumbW; ++x)
                for (int c = 0; c < 3; ++c) {
                    int sum = 0;
                    for (int dy = 0; dy < THUMB; ++dy)
                        for (int dx = 0; dx < THUMB; ++dx)
                            sum += shot[(size_t(y * THUMB + dy) * WIDTH + size_t(x * THUMB + dx)) * 3 + c];
                    sheet[(size_t(y0 + y) * sheetW + size_t(x0 + x)) * 3 + c] =
                        static_cast<unsigned char>(sum / (THUMB * THUMB));
                }
    }
    const std::string temporary = folder + "contact-sheet.png.part";
    EXPECT_TRUE(tools::writePng(temporary, sheetW, sheetH, 3, sheet.data()));
    std::filesystem::rename(temporary, folder + "contact-sheet.png");
    flock(lock, LOCK_UN);
    close(lock);
}

class LevelScreenshotTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelScreenshotTest, ShowsItsBlocksBonesAndTheDogFromTheStart) {
    const int number = GetParam();
    const std::string folder = std::filesystem::current_path().string() + "/screenshots/levels/";
    std::filesystem::create_directories(folder);
    PlayThrough::Options options;
    options.backend = PlayThrough::OPENGL;
    PlayThrough play(options);
    play.Start();
    play.EnterLevel(number - 1);
    // The waiting dog's camera comes round; drawing those frames would change nothing.
    for (int f = 0; f < SETTLE_FRAMES; ++f)
        play.App().update(1.0f / 60.0f);

    play.Capture(true);
    Shooter shooter(play);
    const std::vector<unsigned char> shot = shooter.draw();
    ASSERT_EQ(size_t(WIDTH) * HEIGHT * 3, shot.size());
    shooter.showParts(false);
    const int blocks = changed(shot, shooter.draw());
    shooter.showParts(true);
    shooter.showBones(false);
    const int bones = changed(shot, shooter.draw());
    shooter.showBones(true);
    shooter.showDog(false);
    const int dog = changed(shot, shooter.draw());
    shooter.showDog(true);
    play.Capture(false);

    EXPECT_GT(blocks, WIDTH * HEIGHT / 8) << "the level's blocks fill much of the frame";
    EXPECT_GT(bones, 150) << "bones in sight";
    EXPECT_GT(dog, 2000) << "the dog in the middle";
    EXPECT_TRUE(tools::writePng(folder + shotName(number), WIDTH, HEIGHT, 3, shot.data()));
    writeContactSheet(folder);
}

INSTANTIATE_TEST_SUITE_P(Shipped, LevelScreenshotTest, ::testing::ValuesIn(levels()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

} // namespace
