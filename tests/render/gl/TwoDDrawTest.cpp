// Text in the built-in font and sprites drawn through the batchers on a real window.

#include "core/EngineGlobals.h"
#include "core/Ref.h"
#include "core/String.h"
#include "framework/RendererSettings.h"
#include "hal/Display.h"
#include "hal/GLExtensions.h"
#include "render/Batcher.h"
#include "render/Camera.h"
#include "render/Font2DBitmap.h"
#include "render/Image2D.h"
#include "render/Sprite3D.h"
#include "render/Text3D.h"
#include "render/Texture2D.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "slm/transform.h"
#include "support/DisplayFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using render::Batcher;
using render::Image2D;
using render::Sprite3D;
using render::Text3D;

// Opens a 128 by 64 window and a renderer with two batchers. The camera maps one unit to one
// pixel, so the tests can work out by hand which pixels a shape covers.
class TwoDDrawTest : public movra_test::DisplayFixture {
protected:
    enum { WIDTH = 128, HEIGHT = 64 };

    void SetUp() override {
        DisplayFixture::SetUp();
        display = HAL::Display::createDisplayHandle(descriptor("TwoDDrawTest", WIDTH, HEIGHT));
        framework::RendererSettings settings;
        settings.setDefaults();
        settings.showStatistics = false;
        settings.logFps = false;
        // Two batchers let two textures be pending at once, which the sprite test depends on.
        settings.batcherCount = 2;
        settings.batcherShift = 10;
        graphics = new ("movra3DMain", 188) render::OGLES1_Graphics3D();
        graphics->type = render::Graphics3D::TYPE_OPENGL;
        graphics->setDisplay(display, &settings);

        // Screen pixels, origin at the bottom left; the scene lies 10 units ahead.
        camera = new render::Camera();
        camera->setOrthographic(0.0f, float(WIDTH), 0.0f, float(HEIGHT), 1.0f, 100.0f);
    }

    // The font and the default objects are released while the renderer and its display still
    // exist, then the renderer goes, then the display.
    void TearDown() override {
        camera = nullptr;
        globals->defaultFont = nullptr;
        graphics->releaseDefaultObjects();
        graphics = nullptr;
        display = nullptr;
        DisplayFixture::TearDown();
    }

    // Puts the camera at z = 10, looking down the negative z axis, so shapes at z = 0 lie between
    // the near plane at 1 and the far plane at 100.
    void beginFrame() {
        graphics->bindTarget();
        graphics->setCamera(camera, slm::translate(slm::vec3(0.0f, 0.0f, 10.0f)));
    }

    // The back buffer, bottom row first, RGBA.
    std::vector<unsigned char> readBack() {
        HAL::gl.glFinish();
        // A row is 128 * 4 = 512 bytes, a multiple of each pack alignment GL allows, so rows
        // follow one another without padding.
        std::vector<unsigned char> pixels(WIDTH * HEIGHT * 4);
        HAL::gl.glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // Pixel (7, 44) starts at byte (44 * 128 + 7) * 4 = 22556. x must lie in 0 to 127 and y in 0
    // to 63, and the pointer is good only while the vector lives.
    static const unsigned char* at(const std::vector<unsigned char>& pixels, int x, int y) {
        return &pixels[(y * WIDTH + x) * 4];
    }

    // The pixel bounds in the sprite test rest on the 16 by 16 size used here.
    core::Ref<render::Texture2D> solidTexture(unsigned char r, unsigned char g, unsigned char b) {
        core::Ref<Image2D> image = new Image2D(Image2D::RGBA, 16, 16);
        for (int i = 0; i < 16 * 16; ++i) {
            image->pixels[i * 4 + 0] = r;
            image->pixels[i * 4 + 1] = g;
            image->pixels[i * 4 + 2] = b;
            image->pixels[i * 4 + 3] = 255;
        }
        core::Ref<render::Texture2D> made = graphics->createNewTexture(false, Image2D::RGBA, 0, 0);
        made->setImage(image);
        return made;
    }

    core::Ref<HAL::Display> display;
    core::Ref<render::OGLES1_Graphics3D> graphics;
    core::Ref<render::Camera> camera;
};

// Compares the screen with the font's own sheet, so no glyph shapes need to be written down here.
TEST_F(TwoDDrawTest, TextInTheBuiltInFontShowsItsGlyphPixels) {
    render::Font2DBitmap* font = dynamic_cast<render::Font2DBitmap*>(globals->defaultFont.ptr);
    ASSERT_NE(font, nullptr) << "the renderer's reset makes the built-in font";
    ASSERT_EQ(graphics->batchers.size, 2);

    core::Ref<Text3D> text = new Text3D();
    text->setText(core::String("ABC"));
    text->verticalAlignment = Text3D::ALIGN_BOTTOM;
    // With bottom alignment the text stands on y = 40 and starts at x = 8; three cells of 8 by 8
    // cover x 8 to 31 and y 40 to 47.
    slm::mat4 place = slm::translate(slm::vec3(8.0f, 40.0f, 0.0f));
    beginFrame();
    text->render(graphics, &place, 0xFFFF);
    // Glyphs may still be waiting in a batcher, so it has to be flushed before the pixels are
    // read.
    graphics->flushBatchers();
    std::vector<unsigned char> pixels = readBack();
    EXPECT_EQ(GLenum(GL_NO_ERROR), HAL::gl.glGetError());

    // Each cell of the three glyphs, screen row 47 showing sheet row 0.
    Image2D* sheet = font->getTexture()->image;
    ASSERT_TRUE(sheet && sheet->getPixels());
    int lit = 0;
    for (int glyph = 0; glyph < 3; ++glyph)
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column) {
                // The sheet is 80 pixels wide with four bytes a pixel, and alpha 255 marks ink.
                // Glyph 1, row 2, column 3 is pixel 2 * 80 + 8 + 3 = 171, whose alpha is byte 687;
                // on screen it is (19, 45).
                bool ink = sheet->getPixels()[(row * 80 + glyph * 8 + column) * 4 + 3] == 255;
                const unsigned char* p = at(pixels, 8 + glyph * 8 + column, 47 - row);
                int expected = ink ? 255 : 0;
                // Stops at the first wrong pixel, since 192 cells could otherwise each report a
                // failure.
                ASSERT_NEAR(p[0], expected, 2) << "glyph " << glyph << " texel " << column << "," << row;
                ASSERT_NEAR(p[1], expected, 2);
                ASSERT_NEAR(p[2], expected, 2);
                lit += ink;
            }
    // A blank sheet and a blank screen would agree in each cell above; this makes sure there was
    // ink to compare.
    EXPECT_GT(lit, 40);
    // Nothing outside the text.
    EXPECT_EQ(at(pixels, 7, 44)[0], 0);
    // The last cell ends at x = 31 and the top row is 47, so this point and the next lie just
    // outside.
    EXPECT_EQ(at(pixels, 33, 44)[0], 0);
    EXPECT_EQ(at(pixels, 12, 49)[0], 0);
}

// Each sprite is a 16 by 16 square centred on its place: the left one covers x 32 to 47 and y 12
// to 27, the right one x 82 to 97 and the same rows.
TEST_F(TwoDDrawTest, SpritesWithTwoTexturesDrawFromTwoBatchers) {
    core::Ref<render::Texture2D> red = solidTexture(255, 0, 0);
    core::Ref<render::Texture2D> green = solidTexture(0, 255, 0);
    core::Ref<Sprite3D> left = new Sprite3D(nullptr, red);
    core::Ref<Sprite3D> right = new Sprite3D(nullptr, green);
    right->cropWidth = -16; // mirrored: the same square
    slm::mat4 leftPlace = slm::translate(slm::vec3(40.0f, 20.0f, 0.0f));
    slm::mat4 rightPlace = slm::translate(slm::vec3(90.0f, 20.0f, 0.0f));

    beginFrame();
    left->render(graphics, &leftPlace, 0xFFFF);
    right->render(graphics, &rightPlace, 0xFFFF);
    Batcher* first = graphics->batchers[0];
    Batcher* second = graphics->batchers[1];
    // Checked before the flush: the second texture took the free batcher instead of pushing out
    // the first.
    EXPECT_EQ(first->texture.ptr, red.ptr);
    EXPECT_EQ(second->texture.ptr, green.ptr);
    graphics->flushBatchers();
    EXPECT_EQ(graphics->batcherFlushes, 2);
    std::vector<unsigned char> pixels = readBack();

    struct Probe {
        int x, y;
        unsigned char r, g;
    };
    // The probes lie just inside the edges, such as (33, 13) and (46, 27), or just outside, such
    // as (31, 20) and (49, 20); (65, 20) is in the gap between the squares. Blue has no field
    // because it is expected to be 0 at each of them.
    for (Probe p : {Probe{40, 20, 255, 0}, Probe{33, 13, 255, 0}, Probe{46, 27, 255, 0},
                    Probe{90, 20, 0, 255}, Probe{83, 27, 0, 255}, Probe{31, 20, 0, 0}, Probe{49, 20, 0, 0},
                    Probe{40, 29, 0, 0}, Probe{65, 20, 0, 0}}) {
        const unsigned char* c = at(pixels, p.x, p.y);
        EXPECT_NEAR(c[0], p.r, 2) << p.x << "," << p.y;
        EXPECT_NEAR(c[1], p.g, 2) << p.x << "," << p.y;
        EXPECT_NEAR(c[2], 0, 2) << p.x << "," << p.y;
    }
}

} // namespace
