// The in-game HUD drawn on a 1280 x 720 window over a plain clear, through the camera
// rig's screen camera, with the game's font and the content tool's Misc/buttons.png:
// the running display and the finish panel, read back where each piece must show.
// Each frame is kept as <test name>.png beside the test binary.

#include "Camera.h"
#include "Font.h"
#include "GameSettings.h"
#include "Globals.h"
#include "UI.h"
#include "common/PngWriter.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "framework/RendererSettings.h"
#include "hal/Display.h"
#include "hal/GLExtensions.h"
#include "render/Background.h"
#include "render/Font2D.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "support/DisplayFixture.h"
#include "support/FrameReadback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

enum { WIDTH = 1280, HEIGHT = 720 };
const unsigned int BACKGROUND = 0x3c4650; // the clear, 0xRRGGBB

struct Box {
    int left = WIDTH, right = -1, top = HEIGHT, bottom = -1;
    int count = 0;
    void add(int x, int y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        ++count;
    }
    double centreX() const { return (left + right + 1) / 2.0; }
    double centreY() const { return (top + bottom + 1) / 2.0; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

class HudDrawTest : public movra_test::DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        ASSERT_EQ(GameSettings::screenWidth, WIDTH);
        ASSERT_EQ(GameSettings::screenHeight, HEIGHT);
        savedScheme = GameSettings::controlScheme;
        GameSettings::controlScheme = 0;
        display = HAL::Display::createDisplayHandle(descriptor("HudDrawTest", WIDTH, HEIGHT));
        framework::RendererSettings settings = rendererSettings();
        settings.batcherShift = 10;
        openRenderer(graphics, display, settings);
        gameRenderer = graphics;
        core::FileSystem::get()->addArchive(
            new core::FileArchive(core::String(MOVRA_GAME_DIR "/Media/"), false), core::String(""));

        font = new Font(core::String("Misc/font2.xml"));
        font->letterSpacing = -2.5f;
        gameFont = font;
        font->Measure();

        rig = new Camera(slm::mat4(1.0f));
        background = new render::Background();
        background->color = 0xff000000u | BACKGROUND;
        ui = new UI();
        useScreenCamera();
        ui->ShowLoading();
        ui->SetTargetTime(45000, 1);
        ui->minutes = 0;
        ui->seconds = 12;
        ui->hundredths = 34;
    }

    void TearDown() override {
        ui = nullptr;
        rig = nullptr;
        background = nullptr;
        gameFont = nullptr;
        font = nullptr;
        gameRenderer = nullptr;
        globals->defaultFont = nullptr;
        graphics->releaseDefaultObjects();
        graphics = nullptr;
        display = nullptr;
        GameSettings::controlScheme = savedScheme;
        DisplayFixture::TearDown();
    }

    void useScreenCamera() {
        graphics->setCamera(rig->screenCamera, *rig->screenCamera->getCompositeTransform());
    }

    // Draws frames HUD frames, the pieces easing as in the game, and reads the last one
    // back, top row first, as RGB; it is kept as a PNG named after the test.
    std::vector<unsigned char> frames(int count, bool finished) {
        std::vector<unsigned char> rgb(size_t(WIDTH) * HEIGHT * 3);
        for (int i = 0; i < count; ++i) {
            graphics->bindTarget();
            useScreenCamera();
            graphics->clear(background);
            ui->Render(finished);
            graphics->flushBatchers();
            if (i == count - 1) {
                rgb = movra_test::FrameReadback::withoutAlpha(movra_test::FrameReadback::rgba(WIDTH, HEIGHT));
            }
            graphics->releaseTarget();
        }
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        EXPECT_TRUE(tools::writePng(name + ".png", WIDTH, HEIGHT, 3, rgb.data()));
        return rgb;
    }

    static const unsigned char* at(const std::vector<unsigned char>& pixels, int x, int y) {
        return &pixels[(size_t(y) * WIDTH + x) * 3];
    }
    static bool near(const unsigned char* p, unsigned int rgb, int tolerance) {
        return std::abs(p[0] - int(rgb >> 16 & 255)) <= tolerance &&
               std::abs(p[1] - int(rgb >> 8 & 255)) <= tolerance &&
               std::abs(p[2] - int(rgb & 255)) <= tolerance;
    }
    // Pixels of a region that pass the test.
    template <class Test>
    static Box find(const std::vector<unsigned char>& pixels, int left, int top, int right, int bottom,
                    Test test) {
        Box box;
        for (int y = std::max(top, 0); y <= std::min(bottom, HEIGHT - 1); ++y)
            for (int x = std::max(left, 0); x <= std::min(right, WIDTH - 1); ++x)
                if (test(at(pixels, x, y)))
                    box.add(x, y);
        return box;
    }
    static Box notBackground(const std::vector<unsigned char>& pixels, int left, int top, int right,
                             int bottom) {
        return find(pixels, left, top, right, bottom,
                    [](const unsigned char* p) { return !near(p, BACKGROUND, 6); });
    }
    static auto colour(unsigned int rgb, int tolerance) {
        return [rgb, tolerance](const unsigned char* p) { return near(p, rgb, tolerance); };
    }

    core::Ref<HAL::Display> display;
    core::Ref<render::OGLES1_Graphics3D> graphics;
    core::Ref<Font> font;
    core::Ref<Camera> rig;
    core::Ref<render::Background> background;
    core::Ref<UI> ui;
    int savedScheme = 0;
};

TEST_F(HudDrawTest, TheRunningDisplayShowsTimesMedalKnobAndPause) {
    std::vector<unsigned char> pixels = frames(30, false);

    // The pause button: a round face of about 99 pixels centred on (66, 66), see-through.
    Box pause = notBackground(pixels, 0, 0, 150, 150);
    EXPECT_NEAR(pause.centreX(), 66.0, 2.0);
    EXPECT_NEAR(pause.centreY(), 66.0, 2.0);
    EXPECT_NEAR(pause.width(), 99, 5);
    EXPECT_NEAR(pause.height(), 99, 5);
    const unsigned char* face = at(pixels, 66 - 34, 66 + 20);
    EXPECT_GT(face[0], face[1]);
    EXPECT_GT(face[1], face[2]);
    EXPECT_LT(face[0], 250) << "see-through, not the opaque face";
    EXPECT_GT(face[0], 150);

    // The steering knob, 198 pixels round, centred on (316.8, 614.4).
    Box knob = notBackground(pixels, 150, 450, 500, 719);
    EXPECT_NEAR(knob.centreX(), 316.8, 2.5);
    EXPECT_NEAR(knob.centreY(), 614.4, 2.5);
    EXPECT_NEAR(knob.width(), 198, 8);

    // The elapsed time in orange at the top right, ending short of the edge.
    Box time = find(pixels, 900, 0, WIDTH - 1, 80, colour(0xff8800, 40));
    EXPECT_GT(time.count, 300);
    EXPECT_LT(time.right, WIDTH - 10);
    EXPECT_GT(time.right, WIDTH - 60);
    EXPECT_LT(time.top, 20);
    // The gold target below it, and the gold medal to its left.
    Box target = find(pixels, 900, time.bottom + 1, WIDTH - 1, 200, colour(0xffd800, 40));
    EXPECT_GT(target.count, 150);
    EXPECT_GT(target.left, time.left);
    // The medal overlaps the target's first digit: its disc shows left of the text,
    // its red and blue ribbon above the disc (the disc counts among the target's gold).
    const int mx = int(ui->medalIcon->x), my = int(ui->medalIcon->y);
    EXPECT_GT(find(pixels, mx - 18, my - 8, mx - 4, my + 20,
                   [](const unsigned char* p) { return p[0] > 200 && p[1] > 150 && p[2] < 110; })
                  .count,
              60)
        << "a gold disc";
    EXPECT_GT(find(pixels, mx - 20, my - 30, mx + 20, my - 8, colour(0xd83a3a, 40)).count, 10)
        << "red ribbon";
    EXPECT_GT(find(pixels, mx - 20, my - 30, mx + 20, my - 8, colour(0x3a6ad8, 40)).count, 10)
        << "blue ribbon";

    // Nothing of the finish panel.
    EXPECT_EQ(notBackground(pixels, 450, 250, 880, 680).count, 0);
}

TEST_F(HudDrawTest, TheFinishPanelShowsCongratulationsTimeMedalAndButtons) {
    frames(1, false);
    std::vector<unsigned char> pixels = frames(30, true);

    // CONGRATULATIONS! in orange with its white outline, centred above the middle.
    Box congrats = find(pixels, 0, 100, WIDTH - 1, 330, colour(0xff8800, 40));
    Box outline = find(pixels, 0, 100, WIDTH - 1, 330, colour(0xffffff, 20));
    EXPECT_GT(congrats.count, 3000);
    EXPECT_GT(outline.count, 2000);
    // Centred within the font's rounding of its glyph widths.
    EXPECT_NEAR(congrats.centreX(), 640.0, 10.0);
    EXPECT_LT(outline.left, congrats.left);
    EXPECT_GT(outline.right, congrats.right);
    EXPECT_GT(congrats.width(), 700);

    // The final time in white below the middle, the gold medal at its left.
    Box time = find(pixels, 0, 361, WIDTH - 1, 500, colour(0xffffff, 20));
    EXPECT_GT(time.count, 1000);
    Box medal = find(pixels, 0, 361, WIDTH - 1, 500,
                     [](const unsigned char* p) { return p[0] > 200 && p[1] > 170 && p[2] < 110; });
    EXPECT_GT(medal.count, 800);
    EXPECT_LT(medal.right, time.left + 20);
    EXPECT_GT(medal.left, 300);

    // RETRY (blue) and PLAY (green), 135 pixels square, at (496, 600) and (784, 600).
    const struct {
        const char* name;
        double x;
        bool blue;
    } buttons[] = {{"RETRY", 496.0, true}, {"PLAY", 784.0, false}};
    for (const auto& b : buttons) {
        Box box = notBackground(pixels, int(b.x) - 100, 500, int(b.x) + 100, 700);
        EXPECT_NEAR(box.centreX(), b.x, 2.0) << b.name;
        EXPECT_NEAR(box.centreY(), 600.0, 2.0) << b.name;
        EXPECT_NEAR(box.width(), 135, 5) << b.name;
        const unsigned char* p = at(pixels, int(b.x) - 56, 611);
        if (b.blue)
            EXPECT_GT(p[2], p[0] + 60) << b.name;
        else
            EXPECT_GT(p[1], std::max(p[0], p[2]) + 60) << b.name;
        // The white label across the lower half.
        EXPECT_GT(find(pixels, int(b.x) - 60, 610, int(b.x) + 60, 650, colour(0xffffff, 30)).count, 300)
            << b.name;
    }

    // The running pieces are gone: no pause button, no knob.
    EXPECT_EQ(notBackground(pixels, 0, 0, 150, 150).count, 0);
    EXPECT_EQ(notBackground(pixels, 150, 500, 400, 719).count, 0);
}

} // namespace
