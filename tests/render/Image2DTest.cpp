/*
 * Checks how an image sizes, fills, drops and copies its pixel buffer. Images built from data or
 * left blank own their bytes from the start, while images built from a file name stay without a
 * buffer until the pixels are asked for and then go through the static decoder hook. The fixture
 * points that hook at a counting decoder and puts the old one back afterwards, so a test can tell
 * a fresh decode from a reused buffer by the counter and by the first byte.
 */
#include "render/Image2D.h"

#include "core/MemoryManagerException.h"
#include "core/Ref.h"
#include "support/EngineFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using render::Image2D;

// Stands in for the PNG loader: fills the image's buffer with a pattern
// and counts the decodes.
struct Decoder {
    // Static because the hook is a plain function pointer with no object behind it; the fixture
    // therefore has to reset both values before each test.
    static int calls;
    static std::string lastName;
    static void decode(const core::String& name, Image2D* image) {
        ++calls;
        lastName = name.c_str();
        int bytes = Image2D::pixelDataSize(image->format, image->width, image->height);
        // The pattern depends on the decode count, so byte 0 is 1 after the first decode and 2
        // after the second. This shows which decode filled a buffer.
        for (int i = 0; i < bytes; ++i)
            image->pixels[i] = static_cast<unsigned char>(i + calls);
    }
};
int Decoder::calls = 0;
std::string Decoder::lastName;

class Image2DTest : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The hook is shared by the whole process, so the old value must be read before it is
        // replaced, or the teardown would leave the test decoder in place for later tests.
        saved = Image2D::pixelDecoder;
        Image2D::pixelDecoder = &Decoder::decode;
        Decoder::calls = 0;
        Decoder::lastName.clear();
    }
    void TearDown() override {
        Image2D::pixelDecoder = saved;
        EngineFixture::TearDown();
    }
    Image2D::PixelDecoder saved = nullptr;
};

TEST_F(Image2DTest, BufferSizeFollowsTheFormat) {
    struct Case {
        int format;
        int bytes;
    };
    // For 3 x 2 = 6 pixels RGB takes 6 * 3 = 18 bytes. The other four formats take 4 bytes a
    // pixel, even ALPHA, hence 24. The numbers 95 and 101 give a size of 0.
    const Case cases[] = {{Image2D::RGB, 18},
                          {Image2D::ALPHA, 24},
                          {Image2D::LUMINANCE, 24},
                          {Image2D::RGBA, 24},
                          {Image2D::LUMINANCE_ALPHA, 24},
                          {95, 0},
                          {101, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Image2D::pixelDataSize(c.format, 3, 2), c.bytes) << c.format;

    unsigned char data[18];
    for (int i = 0; i < 18; ++i)
        data[i] = static_cast<unsigned char>(i + 1);
    core::Ref<Image2D> image = new Image2D(Image2D::RGB, 3, 2, data);
    EXPECT_FALSE(image->isMutable);
    EXPECT_EQ(std::memcmp(image->getPixels(), data, sizeof data), 0);

    core::Ref<Image2D> blank = new Image2D(Image2D::ALPHA, 3, 2);
    EXPECT_TRUE(blank->isMutable);
    std::vector<unsigned char> zeros(24, 0);
    EXPECT_EQ(std::memcmp(blank->getPixels(), zeros.data(), zeros.size()), 0);
}

TEST_F(Image2DTest, OversizedOrNegativeImagesAreRefusedBeforeAllocating) {
    // Byte counts must be checked without 32-bit wrap: 65536 * 65536 * 4 is 2^34 and would wrap to
    // 0, and two negative sides give the same product. 50000 * 20000 * 3 is 3,000,000,000, beyond
    // the int range. The unchanged block count shows that a refusal leaves nothing allocated.
    int liveBlocks = memoryManager->liveBlocks;
    EXPECT_THROW(Image2D(Image2D::RGBA, 65536, 65536), core::MemoryManagerException);
    EXPECT_THROW(Image2D(Image2D::RGB, 50000, 20000), core::MemoryManagerException);
    EXPECT_THROW(Image2D(Image2D::RGBA, -1, 4), core::MemoryManagerException);
    EXPECT_THROW(Image2D(Image2D::RGBA, -65536, -65536), core::MemoryManagerException);
    EXPECT_THROW(Image2D(Image2D::RGB, 100000, 100000, core::String("big.png")),
                 core::MemoryManagerException);
    EXPECT_EQ(memoryManager->liveBlocks, liveBlocks);
}

TEST_F(Image2DTest, PalettisedImagesAreExpandedAndAShortPaletteIsPadded) {
    const unsigned char palette[] = {10, 20, 30, 40, 50, 60}; // two RGB entries
    // Index 200 lies past the two entries given, so it reads the zero padding and becomes black
    // instead of reading beyond the palette.
    const unsigned char indices[] = {0, 1, 200, 1};
    core::Ref<Image2D> image = new Image2D(Image2D::RGB, 2, 2, indices, palette, sizeof palette);
    const unsigned char expected[] = {10, 20, 30, 40, 50, 60, 0, 0, 0, 40, 50, 60};
    EXPECT_EQ(std::memcmp(image->getPixels(), expected, sizeof expected), 0);
    ASSERT_NE(image->palette, nullptr);
    EXPECT_EQ(std::memcmp(image->palette, palette, sizeof palette), 0);
    // The stored palette has 256 entries of 3 bytes, so this is its last byte, 767.
    EXPECT_EQ(image->palette[255 * 3 + 2], 0);

    core::Ref<Image2D> copy = static_cast<Image2D*>(image->duplicate());
    EXPECT_NE(copy->palette, image->palette);
    EXPECT_EQ(std::memcmp(copy->palette, image->palette, 256 * 3), 0);
    EXPECT_EQ(std::memcmp(copy->getPixels(), expected, sizeof expected), 0);
}

TEST_F(Image2DTest, RestorableImageDecodesOnDemandAndAgainAfterDroppingItsBuffer) {
    core::Ref<Image2D> image = new Image2D(Image2D::RGBA, 2, 1, core::String("Media/dog.png"));
    EXPECT_TRUE(image->isRestorable());
    EXPECT_EQ(image->pixels, nullptr);

    unsigned char* pixels = image->getPixels();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Decoder::calls, 1);
    EXPECT_EQ(Decoder::lastName, "Media/dog.png");
    EXPECT_EQ(pixels[0], 1);
    // A second request finds the buffer in place and must not decode again.
    image->getPixels();
    EXPECT_EQ(Decoder::calls, 1);

    image->freeAllocatadBufferIfRestorable();
    EXPECT_EQ(image->pixels, nullptr);
    ASSERT_NE(image->getPixels(), nullptr);
    EXPECT_EQ(Decoder::calls, 2);
    EXPECT_EQ(image->pixels[0], 2);

    unsigned char data[4] = {1, 2, 3, 4};
    // This image has no file to reload from, so freeing its buffer would lose the pixels for good;
    // the call leaves it alone.
    core::Ref<Image2D> kept = new Image2D(Image2D::RGBA, 1, 1, data);
    kept->freeAllocatadBufferIfRestorable();
    EXPECT_NE(kept->pixels, nullptr);
}

TEST_F(Image2DTest, DuplicatingARestorableImageDecodesTheFileAgain) {
    core::Ref<Image2D> image = new Image2D(Image2D::RGB, 2, 2, core::String("a.png"));
    image->getPixels();
    // The copy is filled by a decode of its own, the second one, so its first byte is 2 and not
    // the 1 held by the source.
    core::Ref<Image2D> copy = static_cast<Image2D*>(image->duplicate());
    EXPECT_EQ(Decoder::calls, 2);
    EXPECT_TRUE(copy->isRestorable());
    EXPECT_TRUE(copy->isMutable);
    EXPECT_NE(copy->pixels, image->pixels);
    EXPECT_EQ(copy->pixels[0], 2);

    unsigned char data[3] = {7, 8, 9};
    core::Ref<Image2D> plain = new Image2D(Image2D::RGB, 1, 1, data);
    core::Ref<Image2D> plainCopy = static_cast<Image2D*>(plain->duplicate());
    EXPECT_EQ(Decoder::calls, 2);
    // Writing to the copy must not show in the source, which proves that the bytes were copied and
    // not shared.
    plainCopy->pixels[0] = 0;
    EXPECT_EQ(plain->pixels[0], 7);
    EXPECT_EQ(plainCopy->pixels[1], 8);
}

TEST_F(Image2DTest, FillFirstPixelWritesTheValue255MostSignificantByteFirst) {
    // As a four-byte number 255 is 0, 0, 0, 255, and as a three-byte one 0, 0, 255. In the RGB
    // image the second pixel must stay zero.
    core::Ref<Image2D> rgba = new Image2D(Image2D::RGBA, 1, 1);
    rgba->fillFirstPixel();
    const unsigned char four[] = {0, 0, 0, 255};
    EXPECT_EQ(std::memcmp(rgba->pixels, four, 4), 0);

    core::Ref<Image2D> rgb = new Image2D(Image2D::RGB, 2, 1);
    rgb->fillFirstPixel();
    const unsigned char three[] = {0, 0, 255, 0, 0, 0};
    EXPECT_EQ(std::memcmp(rgb->pixels, three, 6), 0);

    // Nothing to write into an empty image.
    core::Ref<Image2D> empty = new Image2D(Image2D::RGBA, 0, 0);
    empty->fillFirstPixel();
}

} // namespace

namespace {

// Throws before touching the image, as a loader would on an unreadable file.
void failingDecode(const core::String&, Image2D*) {
    throw 7;
}

} // namespace

TEST_F(Image2DTest, AFailedDecodeLeavesNoBufferAndTheNextRequestDecodesAgain) {
    core::Ref<Image2D> image = new Image2D(Image2D::RGB, 4, 4, core::String("Textures/a.png"));
    // The hook is looked up when pixels are requested, not when the image is built, so it can be
    // swapped here. The failed try must free what it allocated; a buffer left behind would count
    // as decoded, and the next request would return it. The counter ends at 1 because the failing
    // decoder does not count.
    Image2D::pixelDecoder = &failingDecode;
    EXPECT_THROW(image->getPixels(), int);
    EXPECT_EQ(image->pixels, nullptr);
    Image2D::pixelDecoder = &Decoder::decode;
    ASSERT_NE(image->getPixels(), nullptr);
    EXPECT_EQ(Decoder::calls, 1);
}
