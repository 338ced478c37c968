/*
 * Sends small images through tools::encodePng and reads them back with libpng, so that pixels are
 * compared and not just a success flag. decode() is the way back, and its channel count has to
 * match the one encoded, or the two buffers would differ in size. The remaining tests cover
 * refused input and writePng, whose file must hold exactly the bytes encodePng gives for the same
 * pixels.
 */
#include "common/PngWriter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Decodes with libpng into the given channel count; false when libpng refuses.
bool decode(const std::vector<unsigned char>& bytes, int channels, int& width, int& height,
            std::vector<unsigned char>& pixels) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    // Set before PNG_IMAGE_SIZE is used, since the size follows from the format: 17 x 5 takes 255
    // bytes as RGB and 340 as RGBA.
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.assign(PNG_IMAGE_SIZE(image), 0);
    // A row stride of 0 means tightly packed rows, top row first, the same layout the tests hand
    // to the encoder.
    bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return read;
}

TEST(PngWriterTest, EncodesRgbAndRgbaTopRowFirstAndDecodesToTheSamePixels) {
    struct Case {
        int width, height, channels;
    };
    for (const Case c : {Case{3, 2, 3}, Case{2, 3, 4}, Case{1, 1, 4}, Case{17, 5, 3}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                     std::to_string(c.channels));
        std::vector<unsigned char> pixels(static_cast<size_t>(c.width) * c.height * c.channels);
        // The factor 37 is odd, so the values repeat only after 256 bytes. The largest case has 17
        // * 5 * 3 = 255, so no two bytes of an image are equal and a swapped row or channel shows.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<unsigned char>(i * 37 + 11);
        std::vector<unsigned char> png;
        ASSERT_TRUE(tools::encodePng(c.width, c.height, c.channels, pixels.data(), png));
        int width = 0, height = 0;
        std::vector<unsigned char> decoded;
        ASSERT_TRUE(decode(png, c.channels, width, height, decoded));
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(decoded, pixels);

        std::vector<unsigned char> again;
        ASSERT_TRUE(tools::encodePng(c.width, c.height, c.channels, pixels.data(), again));
        EXPECT_EQ(again, png) << "the same pixels give the same bytes";
    }
}

TEST(PngWriterTest, RefusesSizesChannelsAndMissingPixels) {
    const unsigned char pixels[16] = {};
    struct Case {
        int width, height, channels;
        const unsigned char* pixels;
    };
    // The last case multiplies to 2^62 bytes, which wraps to 0 in 32 bits. It must be refused
    // before a pixel is read, as the array holds just 16 bytes.
    for (const Case c :
         {Case{0, 1, 3, pixels}, Case{1, -1, 3, pixels}, Case{1, 1, 2, pixels}, Case{1, 1, 1, pixels},
          Case{1, 1, 4, nullptr}, Case{0x40000000, 0x40000000, 4, pixels}}) {
        // Starts with three bytes in it, so the check for empty shows that a refusal clears the
        // output.
        std::vector<unsigned char> png(3, 1);
        EXPECT_FALSE(tools::encodePng(c.width, c.height, c.channels, c.pixels, png));
        EXPECT_TRUE(png.empty());
    }
}

TEST(PngWriterTest, WritesTheEncodedBytesAndReportsAFolderItCannotWriteIn) {
    const unsigned char pixels[2 * 2 * 3] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9};
    std::vector<unsigned char> png;
    ASSERT_TRUE(tools::encodePng(2, 2, 3, pixels, png));

    // The process id keeps test processes that share a working folder from writing the same file.
    const std::string path = "png-writer-test-" + std::to_string(getpid()) + ".png";
    ASSERT_TRUE(tools::writePng(path, 2, 2, 3, pixels));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<unsigned char> written((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
    in.close();
    std::remove(path.c_str());
    EXPECT_EQ(written, png);

    EXPECT_FALSE(tools::writePng("no-such-folder-for-png-writer/x.png", 2, 2, 3, pixels));
}

} // namespace
