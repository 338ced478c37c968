// The menus of the game run in-process under the X server of the test run (Xvfb), with the
// shipped content in a copy of the game folder: the application starts as movra-game does,
// and a script of touches at the buttons' centres goes from the title screen to the map,
// into the first level group's selection and presses PLAY. The title, the map and the level
// selection are kept as <test name>_<screen>.png beside the test binary, each checked for
// the buttons, pictures and texts where the layout puts them.

#include "GameEngine.h"
#include "GameSettings.h"
#include "Globals.h"
#include "LevelInfo.h"
#include "MyApplication.h"
#include "WinMain.h"
#include "common/PngWriter.h"
#include "core/EngineGlobals.h"
#include "framework/Framework.h"
#include "framework/Settings.h"
#include "hal/GLExtensions.h"
#include "hal/InputState.h"
#include "hal/System.h"
#include "render/Font2D.h"
#include "render/Graphics3D.h"
#include "screens/Levelselect.h"
#include "screens/Map.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#if defined(MOVRA_SANITIZE)
// The X, GL and SDL libraries keep memory until exit; weak, so that the test entry's own
// setting wins where it has one.
extern "C" __attribute__((weak)) const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

namespace {

namespace fs = std::filesystem;

const int W = 1280;
const int H = 720;
const float STEP = 1.0f / 60.0f;

struct Rgb {
    int r, g, b;
};

// A frame read back from the window, top row first.
struct Shot {
    std::vector<unsigned char> rgb;

    Rgb at(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * W + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Pixels within the box (centre, half sizes) whose colour lies within the tolerance.
    int count(int cx, int cy, int halfW, int halfH, unsigned int color, int tolerance = 40) const {
        int n = 0;
        for (int y = std::max(0, cy - halfH); y <= std::min(H - 1, cy + halfH); ++y)
            for (int x = std::max(0, cx - halfW); x <= std::min(W - 1, cx + halfW); ++x) {
                const Rgb p = at(x, y);
                if (std::abs(p.r - int(color >> 16 & 255)) <= tolerance &&
                    std::abs(p.g - int(color >> 8 & 255)) <= tolerance &&
                    std::abs(p.b - int(color & 255)) <= tolerance)
                    ++n;
            }
        return n;
    }
    // The mean brightness of a box.
    double brightness(int cx, int cy, int halfW, int halfH) const {
        double sum = 0;
        int n = 0;
        for (int y = cy - halfH; y <= cy + halfH; ++y)
            for (int x = cx - halfW; x <= cx + halfW; ++x) {
                const Rgb p = at(x, y);
                sum += (p.r + p.g + p.b) / 3.0;
                ++n;
            }
        return sum / n;
    }
    // The number of distinct colours in a box, quantised to 32 levels a channel.
    int colours(int cx, int cy, int halfW, int halfH) const {
        std::vector<bool> seen(32 * 32 * 32);
        int n = 0;
        for (int y = cy - halfH; y <= cy + halfH; ++y)
            for (int x = cx - halfW; x <= cx + halfW; ++x) {
                const Rgb p = at(x, y);
                const size_t key = static_cast<size_t>((p.r >> 3) * 1024 + (p.g >> 3) * 32 + (p.b >> 3));
                if (!seen[key]) {
                    seen[key] = true;
                    ++n;
                }
            }
        return n;
    }
};

class MenuRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buffer[4096];
        ASSERT_NE(nullptr, getcwd(buffer, sizeof buffer));
        home = buffer;
        std::string pattern = (fs::temp_directory_path() / "movra-menus-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        folder = pattern;
        fs::copy(std::string(MOVRA_GAME_DIR) + "/Media", folder + "/Media", fs::copy_options::recursive);
        fs::copy(std::string(MOVRA_GAME_DIR) + "/Sound", folder + "/Sound", fs::copy_options::recursive);
        ASSERT_EQ(0, chdir(folder.c_str()));

        settings.display.width = W;
        settings.display.height = H;
        fw = movra3DMain(settings);
        ASSERT_NE(nullptr, fw);
        app = static_cast<MyApplication*>(fw->app.get());
        graphics = fw->graphics3D;
    }

    void TearDown() override {
        if (fw) {
            core::engineGlobals->defaultFont = nullptr;
            delete fw;
        }
        EXPECT_EQ(0, chdir(home.c_str()));
        if (!folder.empty())
            fs::remove_all(folder);
    }

    // One frame of the game's loop with the mouse at a screen pixel, pressed or not: the
    // window's messages, then the touch, the update and the render.
    void frame() {
        HAL::processMessages();
        HAL::updateTouchRecord(mouseX / W, mouseY / H, pressed ? 1.0f : 0.0f);
        app->update(STEP);
        app->render(graphics);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // A press and release at the point, with frames in between as a hand would take.
    void click(float x, float y) {
        pressed = false;
        frames(2);
        mouseX = x;
        mouseY = y;
        pressed = true;
        frames(3);
        pressed = false;
        frames(2);
    }

    // Draws the current screen once more and reads it back before it is presented; the
    // frame is kept as <test name>_<name>.png.
    Shot shoot(const std::string& name) {
        graphics->bindTarget();
        gameEngine->CurrentScreen()->Render();
        graphics->flushBatchers();
        HAL::gl.glFinish();
        std::vector<unsigned char> bottomUp(static_cast<size_t>(W) * H * 4);
        HAL::gl.glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        graphics->releaseTarget();
        Shot shot;
        shot.rgb.resize(static_cast<size_t>(W) * H * 3);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                for (int c = 0; c < 3; ++c)
                    shot.rgb[(static_cast<size_t>(y) * W + x) * 3 + c] =
                        bottomUp[(static_cast<size_t>(H - 1 - y) * W + x) * 4 + c];
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        EXPECT_TRUE(tools::writePng(home + "/" + test + "_" + name + ".png", W, H, 3, shot.rgb.data()));
        return shot;
    }

    std::string home;
    std::string folder;
    framework::Settings settings;
    framework::Framework* fw = nullptr;
    MyApplication* app = nullptr;
    render::Graphics3D* graphics = nullptr;
    float mouseX = 0.0f;
    float mouseY = 0.0f;
    bool pressed = false;
};

TEST_F(MenuRunTest, FromTheTitleThroughTheMapAndTheFirstGroupToPlay) {
    ASSERT_EQ(GameEngine::MAIN_MENU, gameEngine->current);
    frames(40);

    // The title: the scene behind, PLAY and CREDITS in their corners.
    const Shot title = shoot("title");
    EXPECT_GT(title.count(883, 522, 150, 60, 0xff9a2a, 50), 8000) << "the orange PLAY pill";
    EXPECT_GT(title.count(883, 522, 120, 40, 0xffffff, 30), 800) << "its white label";
    EXPECT_GT(title.count(90, 630, 60, 60, 0x8a5ae0, 50), 4000) << "the purple CREDITS button";
    EXPECT_GT(title.colours(640, 200, 600, 150), 60) << "the title scene above the buttons";
    EXPECT_GT(title.brightness(640, 200, 600, 150), 60.0);

    // PLAY leads to the map.
    click(882.8f, 522.0f);
    ASSERT_EQ(GameEngine::MAP, gameEngine->current);
    frames(40);
    const Shot map = shoot("map");
    Map* mapScreen = static_cast<Map*>(gameEngine->CurrentScreen());
    // The shipped catalogue: group 1 has two open levels, groups 2 to 4 and BONUS four locked
    // ones, FINAL one open level.
    const int open[Map::BUTTON_COUNT] = {1, 0, 0, 0, 1, 0, 1};
    for (int b = 0; b < Map::BUTTON_COUNT; ++b)
        EXPECT_EQ(open[b], mapScreen->buttons[b]->value) << b;
    const int cardX[5] = {256, 448, 640, 833, 1027};
    const int cardY[5] = {176, 533, 176, 533, 176};
    for (int b = 0; b < 5; ++b) {
        SCOPED_TRACE(b);
        EXPECT_GT(map.colours(cardX[b], cardY[b] - 40, 90, 100), 20) << "the group's picture";
        if (open[b]) {
            EXPECT_GT(map.count(cardX[b], cardY[b] + 86, 70, 30, 0xffffff, 20), 150) << "the score 0/12";
            EXPECT_LT(map.count(cardX[b], cardY[b] + 16, 20, 20, 0xe0b020, 50), 50) << "no lock";
        } else {
            EXPECT_GT(map.count(cardX[b], cardY[b] + 16, 24, 28, 0xf0c040, 70), 150) << "the lock";
        }
    }
    EXPECT_LT(map.brightness(448, 440, 90, 30), map.brightness(256, 82, 90, 30))
        << "closed groups are greyed";
    EXPECT_GT(map.count(142, 460, 60, 30, 0xffffff, 20), 100) << "the golden-bone tally above BONUS";
    EXPECT_GT(map.count(1190, 630, 60, 60, 0xf26a4a, 50), 3000) << "the red BACK button";

    // A closed group shows its message and stays.
    click(448.2f, 533.3f);
    EXPECT_EQ(GameEngine::MAP, gameEngine->current);
    EXPECT_TRUE(mapScreen->message->Showing());
    frames(20);
    const Shot message = shoot("map_message");
    EXPECT_GT(message.count(640, 206 + 100, 400, 140, 0xff8800, 40), 2000) << "the orange three lines";

    // The first group opens the level selection.
    click(256.0f, 175.6f);
    ASSERT_EQ(GameEngine::LEVELSELECT, gameEngine->current);
    EXPECT_EQ(0, GameSettings::currentLevelGroup);
    frames(40);
    const Shot select = shoot("levelselect");
    Levelselect* selection = static_cast<Levelselect*>(gameEngine->CurrentScreen());
    ASSERT_EQ(6, selection->buttons.size) << "four levels, BACK and PLAY";
    EXPECT_EQ(0, selection->selected);
    const int levelY[4] = {90, 270, 450, 630};
    for (int j = 0; j < 4; ++j)
        EXPECT_GT(select.colours(90, levelY[j], 60, 60), 12) << "the icon of level " << j + 1;
    // Unselected levels are tinted grey: the lock's gold darkens.
    EXPECT_GT(select.count(90, 450, 50, 50, 0xa08030, 50), 300) << "level 3 is locked";
    EXPECT_GT(select.count(640, 30, 200, 25, 0x4aa8e8, 40), 5000) << "the meadow's sky behind";
    EXPECT_GT(select.count(666, 192, 110, 30, 0xffd800, 40), 300) << "the gold time";
    EXPECT_GT(select.count(666, 264, 110, 30, 0x758ab5, 40), 300) << "the silver time";
    EXPECT_GT(select.count(666, 336, 110, 30, 0xd97f3b, 40), 300) << "the bronze time";
    EXPECT_GT(select.count(483, 192, 36, 36, 0xffd800, 60), 150) << "the gold medal beside its time";
    EXPECT_GT(select.count(640, 480, 250, 45, 0xffffff, 20), 800) << "No record";
    EXPECT_GT(select.count(640, 613, 144, 72, 0x5cc83c, 50), 8000) << "the green PLAY button";
    EXPECT_GT(select.count(1190, 630, 60, 60, 0xf26a4a, 50), 3000) << "the red BACK button";

    // A level opened in a level shows its notice when the selection comes back.
    levelInfo->levelUnlockedNotice = true;
    frames(20);
    const Shot notice = shoot("levelselect_notice");
    EXPECT_FALSE(levelInfo->levelUnlockedNotice);
    EXPECT_GT(notice.count(640, 316 + 55, 350, 120, 0x44dd44, 40), 3000) << "New level / unlocked!";

    // PLAY starts level 1 in the playing state.
    click(640.0f, 612.6f);
    EXPECT_EQ(GameEngine::GAME, gameEngine->current);
    EXPECT_EQ(0, GameSettings::currentLevel);
}

} // namespace
