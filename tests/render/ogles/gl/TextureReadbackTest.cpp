/*
 * Uploads images whose pixels follow a known pattern, reads the textures back from OpenGL and
 * compares them texel by texel. The fixture swaps the static Image2D decoder for one that writes
 * the same pattern, so an image with a file name needs no file on disk. Both read() and
 * parameter() bind the texture first, so tests that check the binding left by an upload must do so
 * before calling them. The tests cover padding to larger texture sizes, row alignment, filter and
 * wrap state, and restoring textures after a device reset.
 */
#include "core/Ref.h"
#include "framework/RendererSettings.h"
#include "hal/GLExtensions.h"
#include "render/Image2D.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "render/ogles/OGLES1_Texture2D.h"
#include "support/DisplayFixture.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

namespace {

using render::Image2D;
using render::OGLES1_Texture2D;
using render::Texture2D;

struct Rgb {
    unsigned char r, g, b;
};

// Pixel (x, y) of the test pattern: every pixel its own colour, the four corners
// pure red, green, blue and white.
Rgb pattern(int x, int y, int width, int height) {
    // For an image one pixel wide or high, a pixel counts as two corners at once and the first
    // match wins. At 1x256 the top pixel is red and the bottom one blue; at 6x1 the ends are red
    // and green.
    bool left = x == 0, right = x == width - 1, top = y == 0, bottom = y == height - 1;
    if (top && left)
        return {255, 0, 0};
    if (top && right)
        return {0, 255, 0};
    if (bottom && left)
        return {0, 0, 255};
    if (bottom && right)
        return {255, 255, 255};
    // Red and green encode the position, so a shifted or skewed row shows up at once. Pixel (5, 3)
    // becomes 6, 4, 0x88. Blue stays between 0x80 and 0xBF, which no corner colour uses.
    return {static_cast<unsigned char>(1 + x), static_cast<unsigned char>(1 + y),
            static_cast<unsigned char>(0x80 + ((x + y) & 0x3f))};
}

// Needs image->pixels to be allocated already, with three bytes per pixel and no padding between
// rows. In an image 100 wide, pixel (1, 2) starts at byte (2 * 100 + 1) * 3 = 603.
void fillPattern(Image2D* image) {
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            Rgb c = pattern(x, y, image->width, image->height);
            unsigned char* p = image->pixels + (y * image->width + x) * 3;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
}

// Counts decoder calls so that a test can tell how often an image was loaded again. SetUp() sets
// it back to zero.
int decodes = 0;
// A restorable image's file decodes to the test pattern.
void decodePattern(const core::String&, Image2D* image) {
    // The path is ignored; the pattern depends only on the image's own size.
    ++decodes;
    fillPattern(image);
}

class TextureReadbackTest : public movra_test::DisplayFixture {
protected:
    void SetUp() override {
        DisplayFixture::SetUp();
        // The decoder is a static shared by the whole test program, so the old one is kept here
        // and put back in TearDown().
        savedDecoder = Image2D::pixelDecoder;
        Image2D::pixelDecoder = &decodePattern;
        decodes = 0;
        display = HAL::Display::createDisplayHandle(descriptor("TextureReadbackTest", 320, 200));
        framework::RendererSettings settings;
        settings.setDefaults();
        graphics = new render::OGLES1_Graphics3D();
        graphics->setDisplay(display, &settings);
    }
    void TearDown() override {
        // The default objects are released while the renderer still exists, and the renderer is
        // dropped before its display.
        graphics->releaseDefaultObjects();
        graphics = nullptr;
        display = nullptr;
        Image2D::pixelDecoder = savedDecoder;
        DisplayFixture::TearDown();
    }

    OGLES1_Texture2D* create(bool noMipmaps, int format, int width, int height) {
        // The cast is unchecked and relies on graphics being an OGLES1 renderer. Callers put the
        // returned pointer into a core::Ref.
        return static_cast<OGLES1_Texture2D*>(graphics->createNewTexture(noMipmaps, format, width, height));
    }

    static GLint integer(GLenum what) {
        // Starts at -1, which none of the expected values equals, so a query that OpenGL rejects
        // makes the comparison fail.
        GLint value = -1;
        HAL::gl.glGetIntegerv(what, &value);
        return value;
    }

    static GLint parameter(OGLES1_Texture2D* texture, GLenum what) {
        texture->bind();
        // Proves that bind() reached OpenGL; otherwise the value below could belong to another
        // texture.
        EXPECT_EQ(static_cast<GLint>(texture->getGLName()), integer(GL_TEXTURE_BINDING_2D));
        GLint value = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, what, &value);
        return value;
    }

    // Level 0 of the texture as tight RGB rows, with its size.
    static std::vector<unsigned char> read(OGLES1_Texture2D* texture, int* width, int* height) {
        texture->bind();
        EXPECT_EQ(static_cast<GLint>(texture->getGLName()), integer(GL_TEXTURE_BINDING_2D));
        // The sizes come from OpenGL rather than from the texture object, so they show what was
        // really allocated.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
        // Three bytes per texel with no padding: a 128x64 texture takes 24576 bytes.
        std::vector<unsigned char> texels(static_cast<size_t>(*width * *height * 3));
        // With the default alignment of 4, a row of one RGB texel would take 4 bytes instead of 3
        // and glGetTexImage would write past the end of the vector.
        HAL::gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        // Puts back OpenGL's default, because pack alignment is global state that later reads
        // share.
        HAL::gl.glPixelStorei(GL_PACK_ALIGNMENT, 4);
        return texels;
    }

    // Compares the image's area of the texture with the pattern; "" when equal.
    static std::string patternMismatch(const std::vector<unsigned char>& texels, int textureWidth, int width,
                                       int height) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Rgb c = pattern(x, y, width, height);
                // Rows are textureWidth apart while the pattern uses the image's size, so the
                // padding to the right of and below the image is skipped.
                const unsigned char* t = &texels[static_cast<size_t>((y * textureWidth + x) * 3)];
                // Stops at the first wrong texel and names its position and colour, which shows up
                // in the failed EXPECT_EQ.
                if (t[0] != c.r || t[1] != c.g || t[2] != c.b)
                    return "texel " + std::to_string(x) + "," + std::to_string(y) + " is " +
                           std::to_string(t[0]) + "," + std::to_string(t[1]) + "," + std::to_string(t[2]);
            }
        return "";
    }

    Image2D::PixelDecoder savedDecoder = nullptr;
    core::Ref<HAL::Display> display;
    core::Ref<render::OGLES1_Graphics3D> graphics;
};

// Checks that a 100x60 image goes into a 128x64 texture unscaled, with its first row at texel row
// 0.
TEST_F(TextureReadbackTest, TheCornersOfANonPowerOfTwoImageLandInTheTextureCorner) {
    core::Ref<OGLES1_Texture2D> texture = create(false, Image2D::RGBA, 0, 0);
    core::Ref<Image2D> image = new Image2D(Image2D::RGB, 100, 60);
    fillPattern(image);
    texture->setImage(image);
    ASSERT_NE(0u, texture->getGLName());
    // setImage() has to leave both alignments at 4 and no texture bound. This comes before read(),
    // which changes the binding.
    EXPECT_EQ(4, integer(GL_UNPACK_ALIGNMENT));
    EXPECT_EQ(4, integer(GL_PACK_ALIGNMENT));
    EXPECT_EQ(0, integer(GL_TEXTURE_BINDING_2D));

    int width = 0, height = 0;
    std::vector<unsigned char> texels = read(texture, &width, &height);
    ASSERT_EQ(128, width);
    ASSERT_EQ(64, height);
    // Offsets use the texture's 128 texels per row but the image's last column 99 and last row 59.
    // The bottom right texel is 59 * 128 + 99 = 7651, at byte 22953.
    const unsigned char* topLeft = &texels[0];
    const unsigned char* topRight = &texels[99 * 3];
    const unsigned char* bottomLeft = &texels[59 * 128 * 3];
    const unsigned char* bottomRight = &texels[(59 * 128 + 99) * 3];
    EXPECT_EQ(std::vector<unsigned char>({255, 0, 0}), std::vector<unsigned char>(topLeft, topLeft + 3));
    EXPECT_EQ(std::vector<unsigned char>({0, 255, 0}), std::vector<unsigned char>(topRight, topRight + 3));
    EXPECT_EQ(std::vector<unsigned char>({0, 0, 255}),
              std::vector<unsigned char>(bottomLeft, bottomLeft + 3));
    EXPECT_EQ(std::vector<unsigned char>({255, 255, 255}),
              std::vector<unsigned char>(bottomRight, bottomRight + 3));
    // The corners alone would miss a fault inside the image, so the whole 100x60 area is compared
    // as well.
    EXPECT_EQ("", patternMismatch(texels, 128, 100, 60));
    EXPECT_EQ(GLenum(GL_NO_ERROR), HAL::gl.glGetError());
}

// Uploads images whose RGB rows are not a multiple of four bytes long, where a wrong unpack
// alignment would skew each row after the first or read beyond the pixels.
TEST_F(TextureReadbackTest, NarrowRgbImagesAreReadWithinTheirRows) {
    struct Case {
        int width, height;
    };
    // The rows are 3, 6, 6, 9 and 18 bytes long. Under an alignment of 4 they would be taken as 4,
    // 8, 8, 12 and 20.
    for (const Case& c : {Case{1, 256}, Case{2, 64}, Case{2, 3}, Case{3, 5}, Case{6, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        core::Ref<OGLES1_Texture2D> texture = create(false, Image2D::RGBA, 0, 0);
        core::Ref<Image2D> image = new Image2D(Image2D::RGB, c.width, c.height);
        fillPattern(image);
        texture->setImage(image);
        int width = 0, height = 0;
        std::vector<unsigned char> texels = read(texture, &width, &height);
        // The sizes are asserted first because patternMismatch() uses the width as its row stride
        // and indexes the vector without a bounds check.
        ASSERT_EQ(Texture2D::allocatedSize(c.width), width);
        ASSERT_EQ(Texture2D::allocatedSize(c.height), height);
        EXPECT_EQ("", patternMismatch(texels, width, c.width, c.height));
    }
}

TEST_F(TextureReadbackTest, FiltersAndWrappingReachTheDeviceByTheTable) {
    struct FilterCase {
        int level, image;
        GLint min, mag;
    };
    // At the base level both filters follow the image filter, and FILTER_BASE_LEVEL given as image
    // filter counts as linear. With mipmaps the minifying filter combines both settings, while the
    // magnifying filter follows the level filter: linear levels with a nearest image filter still
    // magnify linearly.
    const FilterCase filters[] = {
        {Texture2D::FILTER_BASE_LEVEL, Texture2D::FILTER_NEAREST, GL_NEAREST, GL_NEAREST},
        {Texture2D::FILTER_BASE_LEVEL, Texture2D::FILTER_LINEAR, GL_LINEAR, GL_LINEAR},
        {Texture2D::FILTER_BASE_LEVEL, Texture2D::FILTER_BASE_LEVEL, GL_LINEAR, GL_LINEAR},
        {Texture2D::FILTER_LINEAR, Texture2D::FILTER_NEAREST, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR},
        {Texture2D::FILTER_LINEAR, Texture2D::FILTER_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR},
        {Texture2D::FILTER_NEAREST, Texture2D::FILTER_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST},
        {Texture2D::FILTER_NEAREST, Texture2D::FILTER_LINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST},
    };
    core::Ref<OGLES1_Texture2D> texture = create(false, Image2D::RGB, 8, 8);
    // Stays at its defaults throughout, to show that changes to texture don't spill over to
    // another one.
    core::Ref<OGLES1_Texture2D> other = create(false, Image2D::RGB, 8, 8);
    for (const FilterCase& c : filters) {
        SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.image));
        // Leaves the wrong texture bound on purpose. If applyFiltering() didn't bind its own
        // texture, the change would land on other and the last two checks would fail.
        other->bind();
        texture->levelFilter = c.level;
        texture->imageFilter = c.image;
        texture->applyFiltering();
        EXPECT_EQ(c.min, parameter(texture, GL_TEXTURE_MIN_FILTER));
        EXPECT_EQ(c.mag, parameter(texture, GL_TEXTURE_MAG_FILTER));
        EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, parameter(other, GL_TEXTURE_MIN_FILTER));
        EXPECT_EQ(GL_LINEAR, parameter(other, GL_TEXTURE_MAG_FILTER));
    }

    struct WrapCase {
        int s, t;
        GLint wrapS, wrapT;
    };
    // The last row passes plain numbers instead of the named constants and expects clamping on
    // both axes.
    const WrapCase wraps[] = {{Texture2D::WRAP_CLAMP, Texture2D::WRAP_REPEAT, GL_CLAMP_TO_EDGE, GL_REPEAT},
                              {Texture2D::WRAP_REPEAT, Texture2D::WRAP_CLAMP, GL_REPEAT, GL_CLAMP_TO_EDGE},
                              {Texture2D::WRAP_REPEAT, Texture2D::WRAP_REPEAT, GL_REPEAT, GL_REPEAT},
                              {0, 242, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE}};
    for (const WrapCase& c : wraps) {
        SCOPED_TRACE(std::to_string(c.s) + "/" + std::to_string(c.t));
        other->bind();
        texture->wrappingS = c.s;
        texture->wrappingT = c.t;
        texture->applyWrapping();
        EXPECT_EQ(c.wrapS, parameter(texture, GL_TEXTURE_WRAP_S));
        EXPECT_EQ(c.wrapT, parameter(texture, GL_TEXTURE_WRAP_T));
        EXPECT_EQ(GL_REPEAT, parameter(other, GL_TEXTURE_WRAP_S));
        EXPECT_EQ(GL_REPEAT, parameter(other, GL_TEXTURE_WRAP_T));
    }

    // The texture defaults: with noMipmaps nearest sampling and no mipmap generation.
    core::Ref<OGLES1_Texture2D> plain = create(true, Image2D::RGB, 8, 8);
    EXPECT_EQ(GL_NEAREST, parameter(plain, GL_TEXTURE_MIN_FILTER));
    EXPECT_EQ(GL_NEAREST, parameter(plain, GL_TEXTURE_MAG_FILTER));
    EXPECT_EQ(GL_FALSE, parameter(plain, GL_GENERATE_MIPMAP));
    // Created with noMipmaps false, so mipmap generation is on here, in contrast to plain.
    EXPECT_EQ(GL_TRUE, parameter(other, GL_GENERATE_MIPMAP));
    EXPECT_EQ(GLenum(GL_NO_ERROR), HAL::gl.glGetError());
}

// Runs the reset sequence over three textures: one whose image can be decoded again, one whose
// image was filled in memory, and one without an image. The first two must come back with the same
// texels, and the third must be reported and left without a GL name.
TEST_F(TextureReadbackTest, ADeviceLossCycleReproducesEveryTexture) {
    // Must be set before setImage(), so that the restorable image gives up its pixels once they
    // are uploaded. The assertion on restorable->pixels confirms it.
    globals->system.releaseUploadedData = true;
    core::Ref<OGLES1_Texture2D> fromFile = create(false, Image2D::RGBA, 0, 0);
    core::Ref<Image2D> restorable = new Image2D(Image2D::RGB, 100, 60, core::String("Textures/corners.png"));
    fromFile->setImage(restorable);
    ASSERT_EQ(nullptr, restorable->pixels);
    core::Ref<OGLES1_Texture2D> inMemory = create(true, Image2D::RGBA, 0, 0);
    core::Ref<Image2D> kept = new Image2D(Image2D::RGB, 2, 16);
    fillPattern(kept);
    inMemory->setImage(kept);
    core::Ref<OGLES1_Texture2D> empty = create(false, Image2D::RGB, 16, 16);
    inMemory->bind();

    int width = 0, height = 0;
    // Taken before the reset as the reference for the comparison at the end.
    std::vector<unsigned char> fileTexels = read(fromFile, &width, &height);
    std::vector<unsigned char> memoryTexels = read(inMemory, &width, &height);
    ASSERT_EQ("", patternMismatch(fileTexels, 128, 100, 60));

    // Deletes the GL textures, which sets each name to 0. The texture objects themselves live on
    // and get new names in resetDevice().
    graphics->resetBuffers(false);
    EXPECT_EQ(0u, fromFile->getGLName());
    EXPECT_EQ(0u, inMemory->getGLName());
    EXPECT_EQ(0u, empty->getGLName());
    graphics->resetGraphics3D(1);
    // Created just before resetDevice(), so the message found in it comes from that call.
    movra_test::LogCapture log;
    graphics->resetDevice();
    // The texture without an image causes this message, yet its failure must not keep the other
    // two from being restored.
    EXPECT_TRUE(
        log.contains("Graphics3D resetDevice failed because it can not reset Texture2D (Image2D is missing)"))
        << log.text();
    ASSERT_NE(0u, fromFile->getGLName());
    ASSERT_NE(0u, inMemory->getGLName());
    EXPECT_EQ(0u, empty->getGLName());
    // One decode for the first upload and one for the restore. The image in memory has no file
    // name and was filled by the test itself, so it adds none.
    EXPECT_EQ(2, decodes);
    EXPECT_EQ(nullptr, restorable->pixels);

    // Comparing whole vectors also catches a changed texture size, since their lengths would
    // differ.
    EXPECT_EQ(fileTexels, read(fromFile, &width, &height));
    EXPECT_EQ(memoryTexels, read(inMemory, &width, &height));
    EXPECT_EQ(GLenum(GL_NO_ERROR), HAL::gl.glGetError());
}

} // namespace
