/*
 * Draws an image of four coloured quadrants as the scene background and checks the pixels that
 * reach the back buffer. Each test builds a Background over the shared quadrants image, passes it
 * to graphics->clear, reads the frame back and samples points well inside the expected colour
 * areas. Image rows run from the top while frame rows run from the bottom, so red, the top left
 * quadrant, is looked for at high y.
 */
#include "GLCallCounter.h"
#include "RendererFixture.h"

#include "render/Background.h"
#include "render/Image2D.h"

#include <vector>

namespace {

using render::Background;
using render::Image2D;

struct Rgb {
    int r, g, b;
};

const Rgb RED{255, 0, 0}, GREEN{0, 255, 0}, BLUE{0, 0, 255}, WHITE{255, 255, 255}, BLACK{0, 0, 0};

class BackgroundImageDrawTest : public movra_test::RendererFixture {
protected:
    // 8 x 8, quadrants red (top left), green (top right), blue (bottom left) and white;
    // row 0 is the top.
    static core::Ref<Image2D> quadrants() {
        core::Ref<Image2D> image = new Image2D(Image2D::RGB, 8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                Rgb c = y < 4 ? (x < 4 ? RED : GREEN) : (x < 4 ? BLUE : WHITE);
                // Three bytes a texel with no row padding: x = 4, y = 0 starts at byte 12, the
                // first green texel.
                unsigned char* p = image->pixels + (y * 8 + x) * 3;
                p[0] = static_cast<unsigned char>(c.r);
                p[1] = static_cast<unsigned char>(c.g);
                p[2] = static_cast<unsigned char>(c.b);
            }
        return image;
    }

    static core::Ref<Background> background(Image2D* image, int mode, int cropX, int cropY, int cropWidth,
                                            int cropHeight) {
        core::Ref<Background> made = new Background();
        // Opaque black, so that places the image does not cover differ from the four quadrant
        // colours.
        made->color = 0xFF000000;
        made->setImage(image);
        made->imageModeX = made->imageModeY = mode;
        made->cropX = cropX;
        made->cropY = cropY;
        made->cropWidth = cropWidth;
        made->cropHeight = cropHeight;
        return made;
    }

    // The back buffer, bottom row first.
    std::vector<unsigned char> frame() {
        HAL::gl.glFinish();
        // Four bytes a pixel keep each row a multiple of the default pack alignment of 4, so rows
        // follow each other without gaps.
        std::vector<unsigned char> pixels(SIZE * SIZE * 4);
        HAL::gl.glReadPixels(0, 0, SIZE, SIZE, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // y counts from the bottom row, as in the vector from frame(). Channels may differ by 2 to
    // allow for rounding in the driver.
    static void expectAt(const std::vector<unsigned char>& pixels, int x, int y, Rgb c) {
        const unsigned char* p = &pixels[(y * SIZE + x) * 4];
        EXPECT_NEAR(p[0], c.r, 2) << "at " << x << "," << y;
        EXPECT_NEAR(p[1], c.g, 2) << "at " << x << "," << y;
        EXPECT_NEAR(p[2], c.b, 2) << "at " << x << "," << y;
    }
};

TEST_F(BackgroundImageDrawTest, BorderWithTheWholeImageFillsTheViewportsQuadrants) {
    // A light in the scene: the background draws unlit all the same.
    core::Ref<render::Light> light = new render::Light();
    light->mode = render::Light::DIRECTIONAL;
    light->color = 0x202020;
    graphics->addLight(light, slm::mat4(1.0f));
    core::Ref<Image2D> image = quadrants();
    graphics->clear(background(image, Background::BORDER, 0, 0, 8, 8));
    std::vector<unsigned char> pixels = frame();
    expectNoGLError();
    expectAt(pixels, 16, 48, RED);
    expectAt(pixels, 48, 48, GREEN);
    expectAt(pixels, 16, 16, BLUE);
    expectAt(pixels, 48, 16, WHITE);
    // Points near two opposite corners show that the image reaches the edges, not just the
    // quadrant centres.
    expectAt(pixels, 4, 4, BLUE);
    expectAt(pixels, 59, 59, GREEN);
    // Whatever view the background is drawn with, the scene's camera must still be the current one
    // afterwards.
    EXPECT_EQ(graphics->currentCamera.ptr, camera.ptr);
}

TEST_F(BackgroundImageDrawTest, RepeatTilesTheCropOverTheViewportOnePixelUpAndRight) {
    struct Case {
        const char* name;
        int cropX, cropWidth;
        Rgb columns[4]; // the top row of quadrant centres, x = 8, 24, 40, 56
    };
    // The four columns sample the crop at 1/8, 3/8, 5/8 and 7/8 of its width. For cropX 4 and
    // width 8 these are texels 5, 7, 9 and 11; the last two wrap to 1 and 3, which gives green,
    // green, red, red.
    const Case cases[] = {
        {"twice the image width", 0, 16, {RED, GREEN, RED, GREEN}},
        {"the image from its middle", 4, 8, {GREEN, GREEN, RED, RED}},
    };
    core::Ref<Image2D> image = quadrants();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphics->clear(background(image, Background::REPEAT, c.cropX, 0, c.cropWidth, 8));
        std::vector<unsigned char> pixels = frame();
        expectNoGLError();
        for (int column = 0; column < 4; ++column)
            expectAt(pixels, 8 + 16 * column, 48, c.columns[column]);
        // The lower half shows the quadrant under the first column's colour: blue lies under red,
        // white under green.
        expectAt(pixels, 8, 16, c.columns[0].r ? BLUE : WHITE);
        // The quad starts one pixel right of and above the viewport's corner.
        expectAt(pixels, 0, 30, BLACK);
        expectAt(pixels, 30, 0, BLACK);
    }
}

TEST_F(BackgroundImageDrawTest, TwoBackgroundsOfOneImageUploadItOnce) {
    core::Ref<Image2D> image = quadrants();
    core::Ref<Background> first = background(image, Background::BORDER, 0, 0, 8, 8);
    core::Ref<Background> second = background(image, Background::REPEAT, 0, 0, 8, 8);
    // Counting starts before the first clear, so the single upload expected below covers both
    // draws.
    movra_test::GLCallCounter counter;
    graphics->clear(first);
    graphics->clear(second);
    std::vector<unsigned char> pixels = frame();
    EXPECT_EQ(counter.count("glTexImage2D"), 1);
    EXPECT_EQ(counter.count("glGenTextures"), 1);
    // The second clear covers the first, so these pixels come from the REPEAT background, drawn
    // from the texture the first one uploaded.
    expectAt(pixels, 16, 48, RED);
    expectAt(pixels, 48, 16, WHITE);
}

} // namespace
