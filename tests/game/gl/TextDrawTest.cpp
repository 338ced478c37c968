// The game font drawn on a real window: an outlined line of text and a button with a
// child text, read back from the frame. Each test keeps its frame as <test name>.png
// beside the test binary.

#include "Button.h"
#include "Font.h"
#include "Globals.h"
#include "Sprite.h"
#include "Text.h"
#include "common/PngWriter.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "framework/RendererSettings.h"
#include "hal/Display.h"
#include "hal/GLExtensions.h"
#include "render/Camera.h"
#include "render/Font2D.h"
#include "render/Image2D.h"
#include "render/Texture2D.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "slm/transform.h"
#include "support/DisplayFixture.h"
#include "support/FrameReadback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks the font by colour. SetUp opens a renderer and loads the font, each test builds its text
// or button and hands a drawing callback to frame(), and the pixels that come back are searched
// with find(), which reduces a colour to a bounding box and a count. The assertions compare those
// boxes with each other and with the expected positions. Pixel coordinates count from the top left
// with y down throughout, and at() relies on the four bytes per pixel that frame() returns.
class TextDrawTest : public movra_test::DisplayFixture {
protected:
    enum { WIDTH = 640, HEIGHT = 360 };

    struct Box {
        // Starts inverted, so the first add() sets all four edges. Right and bottom are inclusive,
        // which makes a width right - left + 1. A box with no pixels keeps left 640 and right -1,
        // so check count before trusting the edges.
        int left = WIDTH, right = -1, top = HEIGHT, bottom = -1;
        int count = 0;
        void add(int x, int y) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            ++count;
        }
    };

    void SetUp() override {
        DisplayFixture::SetUp();
        display = HAL::Display::createDisplayHandle(descriptor("TextDrawTest", WIDTH, HEIGHT));
        framework::RendererSettings settings = rendererSettings();
        settings.batcherShift = 10;
        openRenderer(graphics, display, settings);
        // The archive has to be mounted before the font is built, because the font is opened by a
        // path inside the Media folder.
        core::FileSystem::get()->addArchive(
            new core::FileArchive(core::String(MOVRA_GAME_DIR "/Media/"), false), core::String(""));

        font = new Font(core::String("Misc/font2.xml"));
        font->letterSpacing = -2.5f;
        gameFont = font;
        font->Measure();

        // Screen pixels from the top left, y down: a text at (x, y) is drawn at (x, -y, -1).
        camera = new render::Camera();
        camera->setOrthographic(0.0f, float(WIDTH), 0.0f, float(HEIGHT), 0.0f, 1000.0f);
    }

    void TearDown() override {
        // The global and the fixture's member both refer to the font, so both are cleared, and
        // this happens while the renderer still exists.
        gameFont = nullptr;
        font = nullptr;
        camera = nullptr;
        globals->defaultFont = nullptr;
        // Called through graphics, so it has to come before that reference is dropped.
        graphics->releaseDefaultObjects();
        graphics = nullptr;
        display = nullptr;
        DisplayFixture::TearDown();
    }

    // Draws through the callback and reads the frame back, top row first, RGBA; the
    // frame is kept as an RGB PNG named after the test.
    template <class Draw> std::vector<unsigned char> frame(Draw draw) {
        graphics->bindTarget();
        // Shifts the camera's 0..360 height onto y -360..0. A text at y = 120 is drawn at -120 and
        // so appears 120 pixels below the top edge.
        graphics->setCamera(camera, slm::translate(slm::vec3(0.0f, -float(HEIGHT), 0.0f)));
        draw();
        // Drawing may still sit in the batchers at this point; without the flush the readback
        // could miss it. The readback in turn comes before the target is released.
        graphics->flushBatchers();
        std::vector<unsigned char> pixels = movra_test::FrameReadback::rgba(WIDTH, HEIGHT);
        graphics->releaseTarget();
        const std::vector<unsigned char> rgb = movra_test::FrameReadback::withoutAlpha(pixels);
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        EXPECT_TRUE(tools::writePng(name + ".png", WIDTH, HEIGHT, 3, rgb.data()));
        return pixels;
    }

    static const unsigned char* at(const std::vector<unsigned char>& pixels, int x, int y) {
        // No bounds check: x and y must lie inside the frame. Pixel (320, 120) starts at byte (120
        // * 640 + 320) * 4 = 308480.
        return &pixels[(size_t(y) * WIDTH + x) * 4];
    }
    // Compares each channel separately, limits included, and ignores alpha. With the default
    // tolerance 0xff8800 accepts red 243..255, green 124..148 and blue 0..12.
    static bool near(const unsigned char* p, unsigned int rgb, int tolerance = 12) {
        return std::abs(p[0] - int(rgb >> 16 & 255)) <= tolerance &&
               std::abs(p[1] - int(rgb >> 8 & 255)) <= tolerance &&
               std::abs(p[2] - int(rgb & 255)) <= tolerance;
    }
    // The pixels of a colour within a region.
    static Box find(const std::vector<unsigned char>& pixels, unsigned int rgb, int left, int top, int right,
                    int bottom) {
        Box box;
        // The region's edges are inclusive and are not clamped to the frame, so callers pass at
        // most WIDTH - 1 and HEIGHT - 1.
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                if (near(at(pixels, x, y), rgb))
                    box.add(x, y);
        return box;
    }

    core::Ref<render::Texture2D> solid(unsigned char r, unsigned char g, unsigned char b) {
        core::Ref<render::Image2D> image = new render::Image2D(render::Image2D::RGBA, 64, 64);
        for (int i = 0; i < 64 * 64; ++i) {
            image->pixels[i * 4 + 0] = r;
            image->pixels[i * 4 + 1] = g;
            image->pixels[i * 4 + 2] = b;
            // Full alpha keeps the face opaque, so its colour can be matched closely in the frame.
            image->pixels[i * 4 + 3] = 255;
        }
        core::Ref<render::Texture2D> made = graphics->createNewTexture(false, render::Image2D::RGBA, 0, 0);
        made->setImage(image);
        return made;
    }

    core::Ref<HAL::Display> display;
    core::Ref<render::OGLES1_Graphics3D> graphics;
    core::Ref<render::Camera> camera;
    core::Ref<Font> font;
};

TEST_F(TextDrawTest, AnOutlinedLineShowsItsFillInsideItsOutline) {
    core::Ref<Text> text = new Text(core::String("PLAY"), false);
    text->SetText("PLAY");
    text->SetScale(1.5f);
    text->SetPosition(320.0f, 120.0f);
    std::vector<unsigned char> pixels = frame([&] { text->Render(false); });

    const unsigned int orange = 0xff8800, white = 0xffffff;
    Box fill = find(pixels, orange, 0, 0, WIDTH - 1, HEIGHT - 1);
    Box outline = find(pixels, white, 0, 0, WIDTH - 1, HEIGHT - 1);
    // Fatal checks, since the edges and the middle row below mean nothing for an empty box.
    ASSERT_GT(fill.count, 1500);
    ASSERT_GT(outline.count, 1000);
    // The fill lies inside the outline, which rims it by about six pixels at scale 1.5.
    for (int d : {fill.left - outline.left, outline.right - fill.right, fill.top - outline.top,
                  outline.bottom - fill.bottom}) {
        // Each difference is positive when the outline reaches further out than the fill on that
        // side, so a missing rim on one side fails here.
        EXPECT_GE(d, 4);
        EXPECT_LE(d, 9);
    }
    // Centred on (320, 120) within a pixel or two, as wide as measured.
    EXPECT_NEAR((outline.left + outline.right) / 2.0, 320.0, 3.0);
    EXPECT_NEAR(outline.right - outline.left + 1, text->width, 12.0);
    EXPECT_LT(outline.bottom - outline.top, text->height);
    // Across the middle row every run of fill is bounded by outline on both sides.
    int row = (fill.top + fill.bottom) / 2;
    bool inFill = false;
    // Starts one pixel left of the outline, outside the fill, so the first run also gets its left
    // edge checked.
    for (int x = outline.left - 1; x <= outline.right + 1; ++x) {
        const unsigned char* p = at(pixels, x, row);
        bool isFill = near(p, orange, 40);
        if (isFill && !inFill) {
            // x is the first fill pixel, so this looks four pixels before it, the thinnest rim
            // accepted above. It only rules out background; white or neighbouring fill both pass.
            EXPECT_FALSE(near(at(pixels, x - 4, row), 0x000000, 40)) << "fill edge at " << x;
        }
        if (!isFill && inFill) {
            // x is already one past the run, so x + 3 is again four pixels from the last fill
            // pixel.
            EXPECT_FALSE(near(at(pixels, x + 3, row), 0x000000, 40)) << "fill edge at " << x;
        }
        inFill = isFill;
    }
    // Outside the outline: the black background.
    EXPECT_TRUE(near(at(pixels, outline.left - 3, row), 0x000000, 2));
    EXPECT_TRUE(near(at(pixels, outline.right + 3, row), 0x000000, 2));
    EXPECT_TRUE(near(at(pixels, 320, outline.top - 3), 0x000000, 2));
}

TEST_F(TextDrawTest, AButtonShowsItsFaceWithItsTextOnTop) {
    core::Ref<Sprite> face = new Sprite(solid(40, 90, 200), false, 0.0f, 0.0f, 64.0f, 64.0f);
    face->baseScale = 3.0f;
    face->SetScale(3.0f);
    face->SetPosition(320.0f, 180.0f);
    core::Ref<Button> button = new Button(face);
    // The label gets no position of its own; the checks at the end expect it at the centre of the
    // face.
    core::Ref<Text> label = new Text(core::String("GO"), false);
    label->SetText("GO");
    label->baseScale = 1.0f;
    button->texts.push_back(label);
    button->Reset();
    std::vector<unsigned char> pixels = frame([&] { button->Render(); });

    // The texture's 40, 90, 200 in hexadecimal.
    const unsigned int blue = 0x285ac8;
    Box faceBox = find(pixels, blue, 0, 0, WIDTH - 1, HEIGHT - 1);
    // 64 texels at scale 3 make 192 pixels, 96 to each side of the centre: columns 224..415 and
    // rows 84..275. The text in the middle hides some blue but leaves these outer edges alone.
    EXPECT_NEAR(faceBox.left, 320 - 96, 1);
    EXPECT_NEAR(faceBox.right, 320 + 95, 1);
    EXPECT_NEAR(faceBox.top, 180 - 96, 1);
    EXPECT_NEAR(faceBox.bottom, 180 + 95, 1);
    // Searching only within the face's box means the text colours found here were drawn over the
    // face, not beside it.
    Box fill = find(pixels, 0xff8800, faceBox.left, faceBox.top, faceBox.right, faceBox.bottom);
    Box outline = find(pixels, 0xffffff, faceBox.left, faceBox.top, faceBox.right, faceBox.bottom);
    EXPECT_GT(fill.count, 400);
    EXPECT_GT(outline.count, 300);
    EXPECT_LT(outline.left, fill.left);
    EXPECT_GT(outline.right, fill.right);
    EXPECT_NEAR((fill.left + fill.right) / 2.0, 320.0, 3.0);
    EXPECT_NEAR((fill.top + fill.bottom) / 2.0, 180.0, 8.0);
    // The face shows around the text.
    EXPECT_TRUE(near(at(pixels, faceBox.left + 5, faceBox.top + 5), blue, 2));
    EXPECT_TRUE(near(at(pixels, faceBox.right - 5, faceBox.bottom - 5), blue, 2));
}

} // namespace
