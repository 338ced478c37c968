// The level's sprite sheet: its format and that every crop the level cuts holds a picture.

#include "bones/BoneSheet.h"

#include <gtest/gtest.h>
#include <png.h>

#include <stdexcept>
#include <vector>

namespace {

// A decoded sheet as 4 bytes a pixel, rows from the top. alphaAt() does no range check, so x and y
// must lie inside the picture.
struct Pixels {
    int width = 0, height = 0;
    bool alpha = false;
    std::vector<unsigned char> rgba;
    int alphaAt(int x, int y) const { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; }
};

Pixels decode(const std::vector<unsigned char>& bytes) {
    Pixels result;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error("not a PNG");
    // Read before the format is overwritten below: this is what the file itself carries, and after
    // the request for RGBA the flag would be set for any picture.
    result.alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr))
        throw std::runtime_error("the PNG does not decode");
    return result;
}

// A rectangle in sheet pixels, measured from the top left corner.
struct Crop {
    const char* what;
    int x, y, w, h;
    bool standing; // grows from the crop's bottom edge
};

TEST(BoneSheetTest, EveryCropTheLevelCutsHoldsAPictureInsideItsRectangle) {
    const std::vector<unsigned char> bytes = BoneSheet::draw();
    const Pixels sheet = decode(bytes);
    ASSERT_EQ(256, sheet.width);
    ASSERT_EQ(256, sheet.height);
    ASSERT_TRUE(sheet.alpha);
    // The PNG header puts the interlace method here: 8 bytes of signature, 8 of chunk length and
    // type, 8 of width and height, then four single bytes before it.
    EXPECT_EQ(0, bytes[28]) << "not interlaced";

    // Many crops touch, such as the two grasses at x = 191 and 192, so a picture that runs over
    // its edge would show up in its neighbour.
    const Crop crops[] = {
        {"bone", 0, 0, 64, 64, false},         {"golden bone", 0, 128, 96, 64, false},
        {"bone shadow", 0, 64, 64, 32, false}, {"dog shadow", 64, 64, 64, 64, false},
        {"sparkle", 0, 96, 32, 32, false},     {"smoke", 32, 96, 32, 32, false},
        {"grass 1", 128, 32, 64, 32, true},    {"grass 2", 192, 32, 64, 32, true},
        {"flowers 1", 128, 64, 64, 32, true},  {"flowers 2", 192, 64, 64, 32, true},
        {"scrub", 128, 96, 64, 32, true},      {"cactus", 192, 96, 64, 32, true},
        {"confetti", 128, 0, 32, 32, false},   {"oil stain", 128, 128, 64, 64, false},
        {"leaves", 192, 128, 64, 64, false},
    };
    for (const Crop& c : crops) {
        // Each counts pixels, with its own alpha limit: covered over the whole crop, rim on the
        // left, right and top edges, bottom on the last row. The bottom corners belong to bottom
        // alone, so that a standing plant may fill its last row and still have a clear rim.
        int covered = 0, rim = 0, bottom = 0;
        for (int y = c.y; y < c.y + c.h; ++y)
            for (int x = c.x; x < c.x + c.w; ++x) {
                const int a = sheet.alphaAt(x, y);
                covered += a > 32;
                const bool edge = x == c.x || y == c.y || x == c.x + c.w - 1 || y == c.y + c.h - 1;
                if (edge && y != c.y + c.h - 1)
                    rim += a > 8;
                if (y == c.y + c.h - 1)
                    bottom += a > 128;
            }
        // A 64 x 64 crop needs more than 341 such pixels and a 32 x 32 one more than 85, so a few
        // stray dots are no picture.
        EXPECT_GT(covered, c.w * c.h / 12) << c.what;
        EXPECT_EQ(0, rim) << c.what << " bleeds over the crop's edge";
        // A standing crop 64 wide needs at least 17 pixels of more than half opacity on its last
        // row. The others may have none there, though fainter ones pass.
        if (c.standing)
            EXPECT_GT(bottom, c.w / 4) << c.what << " stands on the crop's bottom edge";
        else
            EXPECT_EQ(0, bottom) << c.what;
    }
    EXPECT_EQ(bytes, BoneSheet::draw()) << "the same bytes on every run";
}

} // namespace
