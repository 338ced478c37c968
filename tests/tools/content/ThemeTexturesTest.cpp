// The theme texture sets: their files, formats, seams and looks.

#include "ContentModule.h"
#include "ContentOutput.h"
#include "themes/ThemePalette.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A decoded picture, with rows packed one after another without padding.
struct Image {
    int width = 0, height = 0, channels = 0;
    // Starts as true, so an image whose header was never looked at fails the check for
    // interlacing.
    bool interlaced = true;
    std::vector<unsigned char> pixels;

    // Does no range check. With a width of 64 and 4 channels, (2, 1) is at byte (64 + 2) * 4 =
    // 264.
    const unsigned char* at(int x, int y) const {
        return &pixels[(static_cast<size_t>(y) * width + x) * channels];
    }
};

// A file that cannot be opened gives an empty vector, which decode() rejects with an exception.
std::vector<unsigned char> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Decodes a PNG in its own channel count (3 or 4).
Image decode(const std::vector<unsigned char>& bytes) {
    Image result;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    // libpng reads in two steps: this one fills in the size and the stored format, and the
    // finishing call converts to whatever format has been set in between.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error("not a PNG");
    result.channels = (image.format & PNG_FORMAT_FLAG_ALPHA) ? 4 : 3;
    // Grey or palette images are expanded to three or four 8-bit channels, so the channel count
    // tells only whether there is alpha.
    image.format = result.channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    // The size macro depends on the format, so the format has to be set first. The row stride of 0
    // in the call below asks for tightly packed rows, as at() expects.
    result.pixels.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr))
        throw std::runtime_error("the PNG does not decode");
    // The signature takes 8 bytes, the chunk's length and type 8, width and height 8; depth,
    // colour type, compression and filter follow at 24 to 27, which puts this byte at 28.
    result.interlaced = bytes.size() > 28 && bytes[28] != 0; // IHDR interlace method
    return result;
}

// Mean difference of the pixels (dx, dy) apart, over every channel, wrapping around.
double meanStep(const Image& image, int dx, int dy) {
    // The offsets must not be negative, because % would then give a negative index. The sum is
    // divided by the number of channel values, so the result is in levels from 0 to 255.
    double sum = 0;
    long long n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const unsigned char* a = image.at(x, y);
            const unsigned char* b = image.at((x + dx) % image.width, (y + dy) % image.height);
            for (int c = 0; c < image.channels; ++c, ++n)
                sum += std::abs(a[c] - b[c]);
        }
    return sum / n;
}

// Mean difference across the seam of one axis, against the mean step inside the image.
double seamRatio(const Image& image, bool across) {
    double seam = 0, inside = 0;
    // n is the number of lines that cross the seam and length is the number of pixels along each.
    // With across set, the last column is held against the first, otherwise the last row against
    // the first.
    int n = across ? image.height : image.width, length = across ? image.width : image.height;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < length - 1; ++j) {
            const unsigned char* a = across ? image.at(j, i) : image.at(i, j);
            const unsigned char* b = across ? image.at(j + 1, i) : image.at(i, j + 1);
            for (int c = 0; c < image.channels; ++c)
                inside += std::abs(a[c] - b[c]);
        }
    for (int i = 0; i < n; ++i) {
        const unsigned char* a = across ? image.at(length - 1, i) : image.at(i, length - 1);
        const unsigned char* b = across ? image.at(0, i) : image.at(i, 0);
        for (int c = 0; c < image.channels; ++c)
            seam += std::abs(a[c] - b[c]);
    }
    // Both sums become means per pair of pixels, with the channels added up. The 1 added below the
    // line keeps a plain image from dividing by zero and softens the result for very smooth ones:
    // a seam of 12 against a step of 5 inside gives 12 / 6 = 2.
    return (seam / n) / (inside / (n * (length - 1.0)) + 1.0);
}

bool powerOfTwo(int v) {
    // Taking 1 away flips the lowest set bit and all below it: 64 & 63 is 0, but 96 & 95 leaves
    // 64. Zero would pass that test and is ruled out first.
    return v > 0 && (v & (v - 1)) == 0;
}

// Generates the textures once for the whole suite, into the folders "a" and "b". The tests only
// read them, so their order does not matter.
class ThemeTexturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process number keeps test processes that run side by side out of each other's
        // folders.
        root = fs::temp_directory_path() / ("theme-textures-" + std::to_string(::getpid()));
        for (const char* run : {"a", "b"})
            make(root / run);
    }
    static void TearDownTestSuite() { fs::remove_all(root); }

    // Runs only the "themes" module, with its media and sound folders below the given one.
    static void make(const fs::path& folder) {
        ContentOutput out((folder / "Media").string(), (folder / "Sound").string(),
                          std::string(MOVRA_SOURCE_DIR) + "/tools/content/data");
        for (ContentModule* module : ContentModule::all())
            if (module->name() == "themes")
                module->make(out);
    }
    // Reads and decodes the file anew on each call. A missing or broken file throws, which fails
    // the test that asked for it.
    static Image load(int theme, const std::string& file, const char* run = "a") {
        return decode(readFile(root / run / "Media" / ("Themes/Theme" + std::to_string(theme)) / file));
    }

    static fs::path root;
};

fs::path ThemeTexturesTest::root;

const char* const FILES[] = {"ground2.png", "ground.png", "dirt.png", "rock.png", "decorations.png"};

TEST_F(ThemeTexturesTest, EveryThemeHasItsFiveTexturesWithPowerOfTwoSidesAndAlphaOnlyWhereCutOut) {
    for (int theme = 1; theme <= 5; ++theme)
        for (const char* file : FILES) {
            SCOPED_TRACE(std::string("Theme") + std::to_string(theme) + "/" + file);
            Image image = load(theme, file);
            EXPECT_TRUE(powerOfTwo(image.width)) << image.width;
            EXPECT_TRUE(powerOfTwo(image.height)) << image.height;
            EXPECT_FALSE(image.interlaced);
            // Only these two files may have alpha. An opaque file with an alpha channel fails too,
            // even if every pixel is solid.
            bool cutOut = std::string(file) == "rock.png" || std::string(file) == "decorations.png";
            EXPECT_EQ(image.channels, cutOut ? 4 : 3);
        }
}

TEST_F(ThemeTexturesTest, TheOutputIsTheSameOnEveryRun) {
    for (int theme = 1; theme <= 5; ++theme)
        for (const char* file : FILES) {
            fs::path name = fs::path("Media") / ("Themes/Theme" + std::to_string(theme)) / file;
            // Compares the files, not the pixels, so the PNG encoding has to repeat as well.
            EXPECT_EQ(readFile(root / "a" / name), readFile(root / "b" / name)) << name;
        }
}

TEST_F(ThemeTexturesTest, RepeatingTexturesAreSeamlessAndTheEdgeStripRepeatsEveryHalfWidth) {
    for (int theme = 1; theme <= 5; ++theme) {
        SCOPED_TRACE(theme);
        // These three are tiled both ways, so both seams are checked.
        for (const char* file : {"ground2.png", "dirt.png", "rock.png"}) {
            Image image = load(theme, file);
            EXPECT_LT(seamRatio(image, true), 3.0) << file << " across";
            EXPECT_LT(seamRatio(image, false), 3.0) << file << " down";
        }
        // ground.png repeats along s only, and shows one cell in each half.
        Image strip = load(theme, "ground.png");
        EXPECT_LT(seamRatio(strip, true), 3.0);
        // Each pixel is held against the one half a width further on, wrapping round. The halves
        // may differ by less than one level on average.
        EXPECT_LT(meanStep(strip, strip.width / 2, 0), 1.0);
    }
}

TEST_F(ThemeTexturesTest, DecalsHaveSolidAndCutOutTexelsAndDecorationsStayInsideTheirQuarters) {
    for (int theme = 1; theme <= 5; ++theme) {
        SCOPED_TRACE(theme);
        // rock.png: texels below alpha 0.8 are cut; both kinds are there.
        Image rock = load(theme, "rock.png");
        int solid = 0;
        // 0.8 * 255 is 204, so texels from 204 up count as solid. The step of four bytes relies on
        // rock.png having alpha.
        for (int i = 0; i < rock.width * rock.height; ++i)
            solid += rock.pixels[i * 4 + 3] >= 204;
        double share = static_cast<double>(solid) / (rock.width * rock.height);
        EXPECT_GT(share, 0.08);
        EXPECT_LT(share, 0.95);

        // decorations.png: clamped, so the edges of each quarter are clear; each quarter
        // holds a picture above the 0.2 cut.
        Image decorations = load(theme, "decorations.png");
        // The loop below uses the same positions for rows and for columns, which is right only for
        // a square image.
        ASSERT_EQ(decorations.width, decorations.height);
        const int half = decorations.width / 2;
        // Checks two texels on each side of the middle lines and two along each outer border, as
        // rows and as columns. Neighbouring quarters then stay apart when the texture is filtered.
        // It asserts, so the first stray texel ends the test.
        for (int i = 0; i < decorations.width; ++i)
            for (int edge :
                 {0, 1, half - 2, half - 1, half, half + 1, decorations.width - 2, decorations.width - 1}) {
                ASSERT_EQ(decorations.at(i, edge)[3], 0) << i << "," << edge;
                ASSERT_EQ(decorations.at(edge, i)[3], 0) << edge << "," << i;
            }
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                int shown = 0;
                // 0.2 * 255 is 51, the lowest alpha that counts as shown.
                for (int y = qy * half; y < (qy + 1) * half; ++y)
                    for (int x = qx * half; x < (qx + 1) * half; ++x)
                        shown += decorations.at(x, y)[3] >= 51;
                // More than a tenth of the quarter must show: with a half of 128 that is over 1638
                // texels.
                EXPECT_GT(shown, half * half / 10) << "quarter " << qx << "," << qy;
            }
    }
}

TEST_F(ThemeTexturesTest, TheFiveThemesLookClearlyDifferent) {
    for (const char* file : {"ground2.png", "dirt.png"}) {
        // Indexed by theme number, so row 0 stays empty. Both files are opaque, which is why the
        // pixels are read in steps of three.
        double mean[6][3] = {};
        for (int theme = 1; theme <= 5; ++theme) {
            Image image = load(theme, file);
            for (int i = 0; i < image.width * image.height; ++i)
                for (int c = 0; c < 3; ++c)
                    mean[theme][c] += image.pixels[i * 3 + c] / double(image.width * image.height);
        }
        // Starting b after a takes each pair once, ten in all.
        for (int a = 1; a <= 5; ++a)
            for (int b = a + 1; b <= 5; ++b) {
                // The straight distance between two mean colours in RGB. Differences of 24, 32 and
                // 0 give exactly 40, which is not enough.
                double d = std::hypot(mean[a][0] - mean[b][0],
                                      std::hypot(mean[a][1] - mean[b][1], mean[a][2] - mean[b][2]));
                EXPECT_GT(d, 40.0) << file << ": themes " << a << " and " << b;
            }
    }
}

TEST(ThemePaletteTest, AFaultyPaletteNamesItsLine) {
    // A complete theme 1. On its own it parses line by line without an error, so the last case
    // reaches the check that comes after the lines, for themes that are missing.
    const std::string good =
        "theme 1 meadow\ntop grass 010203 040506 070809\nside earth 010203 040506 070809\n"
        "decal stones 010203 040506 070809\naccent 010203 040506 070809\n";
    struct Case {
        std::string text;
        std::string message;
    };
    // In the other cases the number after the file name is the line of the mistake, counted from
    // 1. The bad colour has four digits where the good ones have six.
    const Case cases[] = {
        {"top grass 010203 040506 070809\n", "palette.txt:1: 'top' before the first 'theme'"},
        {"theme 6 far\n", "palette.txt:1: 'theme' takes a number 1 to 5 and a name"},
        {"theme 1 meadow\ntop grass 0102 040506 070809\n", "palette.txt:2: bad colour '0102'"},
        {"theme 1 meadow\nside earth 010203 040506\n",
         "palette.txt:2: 'side' takes a style and three colours"},
        {"theme 1 meadow\nsky 010203\n", "palette.txt:2: unknown statement 'sky'"},
        {good, "theme 2 needs a top, side, decal and accent line"},
    };
    for (const Case& c : cases) {
        try {
            ThemePalette::parse(c.text);
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const std::runtime_error& e) {
            // Looks for the message inside the error text, so the parser may put more around it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

} // namespace
