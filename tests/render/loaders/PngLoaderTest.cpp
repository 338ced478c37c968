#include "LoaderFixture.h"

#include "render/loaders/PNG_Loader.h"
#include "support/LogCapture.h"

#include <cstring>
#include <sys/resource.h>

using namespace loader_test;
using png_test::Bytes;
using png_test::PngImage;

namespace {

struct ColourCase {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced;
    bool transparency;
    int width;
    int height;
};

const ColourCase colourCases[] = {
    {"grey 8", PNG_COLOR_TYPE_GRAY, 8, false, false, 5, 3},
    {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, false, 5, 3},
    {"grey 4", PNG_COLOR_TYPE_GRAY, 4, false, false, 5, 3},
    {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false, false, 5, 3},
    {"rgb 16", PNG_COLOR_TYPE_RGB, 16, false, false, 5, 3},
    {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, false, 5, 3},
    {"palette 8 with transparency", PNG_COLOR_TYPE_PALETTE, 8, false, true, 5, 3},
    {"palette 4", PNG_COLOR_TYPE_PALETTE, 4, false, false, 5, 3},
    {"grey-alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, 5, 3},
    {"grey-alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, false, 5, 3},
    {"rgba 8", PNG_COLOR_TYPE_RGBA, 8, false, false, 5, 3},
    {"rgba 16", PNG_COLOR_TYPE_RGBA, 16, false, false, 5, 3},
    {"rgba 8 interlaced", PNG_COLOR_TYPE_RGBA, 8, true, false, 11, 9},
};

PngImage imageOf(const ColourCase& c) {
    return png_test::patternImage(c.colorType, c.bitDepth, c.width, c.height, c.interlaced, c.transparency);
}

Bytes pixelsOf(render::Image2D* image) {
    int bytes = render::Image2D::pixelDataSize(image->format, image->width, image->height);
    return Bytes(image->pixels, image->pixels + bytes);
}

class PngLoaderTest : public LoaderFixture {};

// The process's peak resident memory so far.
long peakKilobytes() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(PngLoaderTest, EveryColourTypeDecodesToEightBitRgbOrRgba) {
    for (const ColourCase& c : colourCases) {
        SCOPED_TRACE(c.name);
        PngImage source = imageOf(c);
        int format = 0;
        Bytes expected = png_test::expectedPixels(source, format);
        Bytes file = png_test::encodePng(source);

        loadBytes(file);
        render::Image2D* decoded = image();
        ASSERT_NE(nullptr, decoded);
        EXPECT_EQ(format, decoded->format);
        EXPECT_EQ(c.width, decoded->width);
        EXPECT_EQ(c.height, decoded->height);
        EXPECT_TRUE(decoded->isMutable);
        EXPECT_FALSE(decoded->isRestorable());
        ASSERT_NE(nullptr, decoded->pixels);
        EXPECT_EQ(expected, pixelsOf(decoded));

        // The same file by name: the header now, the same pixels on demand.
        folder.write("image.png", file);
        loadFile("image.png");
        render::Image2D* restorable = image();
        ASSERT_NE(nullptr, restorable);
        EXPECT_EQ(nullptr, restorable->pixels);
        EXPECT_EQ(format, restorable->format);
        EXPECT_EQ(c.width, restorable->width);
        EXPECT_EQ(c.height, restorable->height);
        ASSERT_NE(nullptr, restorable->getPixels());
        EXPECT_EQ(expected, pixelsOf(restorable));
    }
}

TEST_F(PngLoaderTest, ImageLoadedByNameDecodesAgainAfterItsPixelsAreDropped) {
    PngImage source = png_test::patternImage(PNG_COLOR_TYPE_PALETTE, 8, 6, 4);
    int format = 0;
    Bytes expected = png_test::expectedPixels(source, format);
    folder.write("tiles.png", png_test::encodePng(source));

    loadFile("tiles.png");
    render::Image2D* restorable = image();
    ASSERT_NE(nullptr, restorable);
    EXPECT_TRUE(restorable->isRestorable());
    EXPECT_EQ(core::String("tiles.png"), restorable->sourceName);
    EXPECT_EQ(render::Image2D::RGB, restorable->format);
    EXPECT_EQ(nullptr, restorable->pixels);

    ASSERT_NE(nullptr, restorable->getPixels());
    EXPECT_EQ(expected, pixelsOf(restorable));
    restorable->freeAllocatadBufferIfRestorable();
    EXPECT_EQ(nullptr, restorable->pixels);
    ASSERT_NE(nullptr, restorable->getPixels());
    EXPECT_EQ(expected, pixelsOf(restorable));
}

// Files cut short or damaged: the message, and whether the load by name
// still succeeds because the damage lies past the header.
struct DamageCase {
    const char* name;
    Bytes (*damage)(Bytes file);
    const char* message;
    bool headerLoads;
};

Bytes cutInHeader(Bytes file) {
    file.resize(20);
    return file;
}
Bytes cutInImageData(Bytes file) {
    int idat = png_test::findChunk(file, "IDAT");
    file.resize(static_cast<size_t>(idat) + 8 + 10);
    return file;
}
Bytes badHeaderCrc(Bytes file) {
    file[png_test::findChunk(file, "IHDR") + 8] ^= 0x01;
    return file;
}
Bytes badImageData(Bytes file) {
    int idat = png_test::findChunk(file, "IDAT");
    for (int i = 8; i < 18; ++i)
        file[static_cast<size_t>(idat + i)] ^= 0x5A;
    png_test::fixChunkCrc(file, idat);
    return file;
}

const DamageCase damageCases[] = {
    {"cut in the header", &cutInHeader, "Could not read enought stream data", false},
    {"cut in the image data", &cutInImageData, "Could not read enought stream data", true},
    {"header CRC wrong", &badHeaderCrc, "IHDR: CRC error", false},
    {"image data corrupt", &badImageData, "IDAT: incorrect header check", true},
};

TEST_F(PngLoaderTest, DamagedFilesFailWithTheLoadersErrorAndGiveNothing) {
    Bytes good = png_test::encodePng(png_test::patternImage(PNG_COLOR_TYPE_RGBA, 8, 16, 16));
    for (const DamageCase& c : damageCases) {
        SCOPED_TRACE(c.name);
        Bytes file = c.damage(good);
        movra_test::LogCapture log;

        objects.resize(0);
        std::string message = ioMessage([&] { loadBytes(file); });
        EXPECT_EQ(ioText(c.message), message);
        EXPECT_TRUE(log.contains("Parse error: \"")) << log.text();
        EXPECT_EQ(0, objects.size);

        folder.write("damaged.png", file);
        std::string byName = ioMessage([&] {
            loadFile("damaged.png");
            EXPECT_TRUE(c.headerLoads);
            render::Image2D* restorable = image();
            ASSERT_NE(nullptr, restorable);
            restorable->getPixels();
        });
        // Loaded by name, the error names the file.
        EXPECT_EQ(movra_test::ioText("damaged.png", c.message), byName);
        ASSERT_EQ(c.headerLoads ? 1 : 0, objects.size);
        if (c.headerLoads) {
            // The failed decode leaves no buffer behind: asking again fails again.
            EXPECT_EQ(nullptr, image()->pixels);
            EXPECT_EQ(byName, ioMessage([&] { image()->getPixels(); }));
        }
    }
}

TEST_F(PngLoaderTest, OversizedHeaderIsRefusedBeforeAnyPixelMemory) {
    struct Size {
        unsigned width, height;
        bool refused;
    } sizes[] = {{100000, 100000, true}, {16385, 1, true}, {1, 16385, true}, {16384, 2, false}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        Bytes file = png_test::pngSignature();
        for (const Bytes& chunk :
             {png_test::pngChunk("IHDR", png_test::ihdrData(s.width, s.height, 8, 6)),
              png_test::pngChunk("IDAT", Bytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}),
              png_test::pngChunk("IEND", Bytes())})
            file.insert(file.end(), chunk.begin(), chunk.end());
        folder.write("huge.png", file);

        if (!s.refused) {
            loadFile("huge.png");
            ASSERT_NE(nullptr, image());
            EXPECT_EQ(nullptr, image()->pixels);
            EXPECT_EQ(static_cast<int>(s.width), image()->width);
            continue;
        }
        std::string message = ioMessage([&] { loadBytes(file); });
        EXPECT_NE(std::string::npos, message.find("too large")) << message;
        EXPECT_EQ(movra_test::ioText("huge.png", message.substr(ioText("").size())),
                  ioMessage([&] { loadFile("huge.png"); }));
        EXPECT_EQ(0, objects.size);
    }
}

TEST_F(PngLoaderTest, ReloadRefusesAFileThatNoLongerMatchesTheImage) {
    struct Replacement {
        const char* name;
        int colorType, width, height;
    } replacements[] = {
        {"wider", PNG_COLOR_TYPE_RGBA, 8, 3},
        {"taller", PNG_COLOR_TYPE_RGBA, 4, 6},
        {"smaller", PNG_COLOR_TYPE_RGBA, 2, 2},
        {"fewer channels", PNG_COLOR_TYPE_RGB, 4, 3},
    };
    for (const Replacement& r : replacements) {
        SCOPED_TRACE(r.name);
        folder.write("changing.png",
                     png_test::encodePng(png_test::patternImage(PNG_COLOR_TYPE_RGBA, 8, 4, 3)));
        loadFile("changing.png");
        core::Ref<render::Image2D> restorable = image();
        ASSERT_NE(nullptr, restorable.get());

        folder.write("changing.png",
                     png_test::encodePng(png_test::patternImage(r.colorType, 8, r.width, r.height)));
        std::string message = ioMessage([&] { restorable->getPixels(); });
        EXPECT_NE(std::string::npos, message.find("no longer matches its image")) << message;
        EXPECT_EQ(4, restorable->width);
        EXPECT_EQ(3, restorable->height);
        EXPECT_EQ(render::Image2D::RGBA, restorable->format);
        EXPECT_EQ(nullptr, restorable->pixels);
        objects.resize(0);
    }
}

TEST_F(PngLoaderTest, ReloadPixelsFillsAnImageThatHasNoBufferYet) {
    PngImage source = png_test::patternImage(PNG_COLOR_TYPE_RGB, 8, 3, 2);
    int format = 0;
    Bytes expected = png_test::expectedPixels(source, format);
    folder.write("direct.png", png_test::encodePng(source));
    core::Ref<render::Image2D> target =
        new render::Image2D(render::Image2D::RGB, 3, 2, core::String("direct.png"));

    render::PNG_Loader::reloadPixels(core::String("direct.png"), target);
    ASSERT_NE(nullptr, target->pixels);
    EXPECT_EQ(expected, pixelsOf(target));
}

TEST_F(PngLoaderTest, LibpngWarningIsLoggedAndTheLoadGoesOn) {
    PngImage source = png_test::patternImage(PNG_COLOR_TYPE_RGB, 8, 4, 4);
    int format = 0;
    Bytes expected = png_test::expectedPixels(source, format);
    Bytes file = png_test::encodePng(source);
    Bytes text = png_test::pngChunk("tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'});
    text.back() ^= 0xFF; // a bad CRC on an ancillary chunk is only a warning
    file.insert(file.begin() + png_test::findChunk(file, "IDAT"), text.begin(), text.end());
    movra_test::LogCapture log;

    loadBytes(file);
    ASSERT_NE(nullptr, image());
    EXPECT_EQ(expected, pixelsOf(image()));
    EXPECT_TRUE(log.contains("Parse warning: \"tEXt: CRC error\"\n")) << log.text();
    EXPECT_FALSE(log.contains("Parse error")) << log.text();
}

TEST_F(PngLoaderTest, AChunkDeclaringGigabytesFailsWithinKilobytes) {
    // The signature, a 1x1 header and a text chunk that declares 0x7FFFFFF0 bytes: 41 bytes.
    for (const char* type : {"tEXt", "zTXt", "iTXt"}) {
        SCOPED_TRACE(type);
        Bytes file = png_test::pngSignature();
        Bytes header = png_test::pngChunk("IHDR", png_test::ihdrData(1, 1, 8, PNG_COLOR_TYPE_RGB));
        file.insert(file.end(), header.begin(), header.end());
        const unsigned char declared[8] = {0x7F,
                                           0xFF,
                                           0xFF,
                                           0xF0,
                                           static_cast<unsigned char>(type[0]),
                                           static_cast<unsigned char>(type[1]),
                                           static_cast<unsigned char>(type[2]),
                                           static_cast<unsigned char>(type[3])};
        file.insert(file.end(), declared, declared + 8);
        ASSERT_EQ(41u, file.size());

        const long before = peakKilobytes();
        movra_test::LogCapture log;
        objects.resize(0);
        EXPECT_EQ(ioText("Could not read enought stream data"), ioMessage([&] { loadBytes(file); }));
        EXPECT_EQ(0, objects.size);
        EXPECT_LT(peakKilobytes() - before, 16 * 1024) << "kilobytes more at the peak";
    }
}

TEST_F(PngLoaderTest, AncillaryChunksThatAreNotUsedAreSkipped) {
    PngImage source = png_test::patternImage(PNG_COLOR_TYPE_RGBA, 8, 4, 4);
    int format = 0;
    Bytes expected = png_test::expectedPixels(source, format);
    Bytes file = png_test::encodePng(source);
    // Text, a colour profile libpng would inflate, and a chunk it does not know.
    Bytes comment = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    comment.resize(300000, 'x');
    Bytes profile = {'p', 0, 0, 0x78, 0x9C};
    profile.resize(5000, 0xAB);
    for (const Bytes& chunk : {png_test::pngChunk("tEXt", comment), png_test::pngChunk("iCCP", profile),
                               png_test::pngChunk("myCh", Bytes(100, 1))})
        file.insert(file.begin() + png_test::findChunk(file, "IDAT"), chunk.begin(), chunk.end());
    movra_test::LogCapture log;

    loadBytes(file);
    ASSERT_NE(nullptr, image());
    EXPECT_EQ(expected, pixelsOf(image()));
    EXPECT_FALSE(log.contains("Parse")) << log.text();
}

} // namespace
