/*
 * Runs the menu module once for its test and checks the pictures it writes by their PNG headers
 * alone, without decoding pixels. The set-up makes the files in a temporary folder and keeps the
 * list of names the module reported. The test then compares that list and each header with a table
 * of the least sizes and the colour type needed.
 */
#include "ContentModule.h"
#include "ContentOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The defaults match no valid header. Interlace and colour type start at -1 because 0 is a legal
// value for both.
struct PngHeader {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colorType = -1;
    int interlace = -1;
};

PngHeader readHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being read as a function
    // declaration.
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PngHeader h;
    // The 8-byte signature, the 4-byte length, the 4-byte chunk type and the 13 bytes of header
    // data make 29. A missing or shorter file returns the defaults, which the size checks then
    // refuse.
    if (b.size() < 29)
        return h;
    // PNG numbers have the high byte first: 0, 0, 1, 224 gives 256 + 224 = 480.
    auto be32 = [&](size_t at) { return (b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]; };
    h.width = be32(16);
    h.height = be32(20);
    h.bitDepth = b[24];
    h.colorType = b[25];
    h.interlace = b[28];
    return h;
}

// The menu module alone, into a fresh folder.
class MenuModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "movra-menu-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        ASSERT_NE(nullptr, mkdtemp(buffer.data()));
        root = buffer.data();
        ContentOutput out(root + "/Media", root + "/Sound",
                          std::string(MOVRA_SOURCE_DIR) + "/tools/content/data");
        for (ContentModule* module : ContentModule::all())
            if (module->name() == "menu")
                module->make(out);
        // The output object ends with this method, so the names are copied into the fixture for
        // the test.
        names = out.mediaNames();
        EXPECT_TRUE(out.soundNames().empty());
    }
    void TearDown() override {
        std::error_code error;
        fs::remove_all(root, error);
    }
    std::string root;
    std::set<std::string> names;
};

TEST_F(MenuModuleTest, TheSharedMenuTexturesHoldEveryCropTheScreensCut) {
    struct Image {
        const char* name;
        // The smallest size the crops need: the farthest crop edges.
        int width;
        int height;
        bool alpha;
    };
    // The sizes are where the farthest crop ends: CREDITS at 128 + 64 = 192, card 4 at 384 + 128 =
    // 512, the lock of the map at 256 + 64 = 320 down.
    const Image images[] = {
        {"Misc/mainmenuicons.png", 192, 64, true},     // PLAY (0,0,128,64), CREDITS (128,0,64,64)
        {"Misc/levelselecticons.png", 256, 256, true}, // silver (192,0), gold (128,128), LOCK (0,192)
        {"Misc/levelicons.png", 256, 384, true},       // four levels a row, six groups
        {"Misc/map.png", 384 + 128, 320, true},        // card 4 (384,0,128,192), lock (256,256,64,64)
        {"Misc/map_background.png", 1, 1, false},      // stretched over the screen
        {"Misc/Background.png", 480, 1920, false},     // six 480 x 320 frames
    };
    // Equal counts, together with finding each name below, mean the module wrote these files and
    // no others.
    EXPECT_EQ(std::size(images), names.size());
    for (const Image& image : images) {
        SCOPED_TRACE(image.name);
        EXPECT_EQ(1u, names.count(image.name));
        const PngHeader h = readHeader(root + "/Media/" + image.name);
        EXPECT_GE(h.width, image.width);
        EXPECT_GE(h.height, image.height);
        EXPECT_EQ(8, h.bitDepth);
        // In a PNG header colour type 6 is RGB with alpha and 2 is RGB without.
        EXPECT_EQ(image.alpha ? 6 : 2, h.colorType) << "RGBA for the atlases, RGB for the pictures";
        EXPECT_EQ(0, h.interlace);
    }
    // The background column is exactly its six frames.
    const PngHeader background = readHeader(root + "/Media/Misc/Background.png");
    // The loop accepts larger pictures, but here the size must be exact: 6 * 320 = 1920.
    EXPECT_EQ(480, background.width);
    EXPECT_EQ(1920, background.height);
}

} // namespace
