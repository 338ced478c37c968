/*
 * Checks how the loader picks a decoder, reports failures and handles the debug log mask around a
 * load. The fixture feeds it files from a temporary folder or bytes in memory, and the results
 * land in the shared list objects. ProbeStream is the source where a test has to watch the mask
 * during reads, start a second load inside the first, or make a read fail.
 */
#include "LoaderFixture.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

using namespace loader_test;
using png_test::Bytes;

namespace {

class LoaderTest : public LoaderFixture {
protected:
    Bytes smallPng() { return png_test::encodePng(png_test::patternImage(PNG_COLOR_TYPE_RGBA, 8, 2, 2)); }
};

// PNG bytes under an m3g name still come out as an image, because the extension does not decide.
// The given name is kept as sourceName.
TEST_F(LoaderTest, FormatFollowsTheContentNotTheName) {
    folder.write("scene.m3g", smallPng());
    loadFile("scene.m3g");
    render::Image2D* loaded = image();
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(render::Image2D::RGBA, loaded->format);
    EXPECT_EQ(core::String("scene.m3g"), loaded->sourceName);
}

TEST_F(LoaderTest, ContentThatIsNoImageFailsAndEmptiesTheList) {
    Bytes m3g(render::Loader::M3G_IDENTIFIER, render::Loader::M3G_IDENTIFIER + 12);
    Bytes pngHeaded = smallPng();
    // Twelve bytes replace the 8-byte PNG signature and the 4-byte length of the first chunk, so
    // the data is taken for M3G and fails there.
    std::copy(m3g.begin(), m3g.end(), pngHeaded.begin());
    // Nineteen bytes are enough to pass the size check that stops the ten-byte case.
    Bytes text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a',
                  'g', 'e', ' ', 'a', 't', ' ', 'a', 'l', 'l'};
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"M3G identifier over PNG bytes", pngHeaded, "First section must be uncompressed."},
        {"text", text, "Unsupported file format\n"},
        {"ten bytes", Bytes(pngHeaded.begin() + 12, pngHeaded.begin() + 22), "Too small file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objects.resize(0);
        // The list starts with one entry, so the final size of 0 shows that the failed load
        // emptied it.
        objects.push_back(core::Ref<render::Object3D>(new render::Image2D(render::Image2D::RGB, 1, 1)));
        movra_test::LogCapture log;

        std::string message = ioMessage([&] { loadBytes(c.bytes); });
        EXPECT_NE(std::string::npos, message.find(c.message)) << message;
        // ioText of an empty message is just the exception's prefix; cutting off its length leaves
        // the bare text that the log quotes.
        EXPECT_TRUE(log.contains(std::string("Parse error: \"") + message.substr(ioText("").size()) + "\"\n"))
            << log.text();
        EXPECT_EQ(0, objects.size);
    }
}

TEST_F(LoaderTest, FileOutsideTheMountedFoldersFailsNamingIt) {
    std::string message = ioMessage([&] { loadFile("Levels/missing.png"); });
    EXPECT_EQ(
        movra_test::ioText("Levels/missing.png",
                           "Loader can not load file, because file system does not have access to read file: "
                           "\"Levels/missing.png\". Check given file name or use FileSystem::addArchive to "
                           "add new archives.\n"),
        message);
}

TEST_F(LoaderTest, LoadIsLoggedAtTheLoadingLevel) {
    folder.write("logo.png", smallPng());
    // Only the bit of value 4 is on, and with it alone both the starting line and the success line
    // must appear.
    debug->levelMask = 4;
    movra_test::LogCapture log;

    loadFile("logo.png");
    std::string text = log.text();
    EXPECT_NE(std::string::npos, text.find("\nLoader loading stream: \"logo.png\"\n")) << text;
    EXPECT_NE(std::string::npos, text.find("Stream \"logo.png\" loaded okay in ")) << text;
}

// A stream over bytes that notes the log mask whenever it is read, and can
// run something in the middle of the load.
class ProbeStream : public core::Stream {
public:
    explicit ProbeStream(const Bytes& content) : bytes(content) {}

    int write(const void*, int) override { return 0; }
    int read(void* buffer, int n) override {
        // Noted before anything else, so even a read that throws leaves a record.
        masks.insert(core::engineGlobals->debug->levelMask);
        // The requested length counts, not the bytes delivered: with failAt 20, a read of 8 at
        // position 16 reaches 24 and throws.
        if (failAt >= 0 && position + n > failAt)
            throw core::IOException("device gone", core::String("probe"));
        if (duringLoad) {
            // The callback is copied to a local and cleared before it runs, so it runs once and a
            // read made during it cannot start it again.
            std::function<void()> once = duringLoad;
            duringLoad = nullptr;
            once();
        }
        // At the end of the data the read comes up short: 30 bytes, position 24 and n 10 give 6. A
        // position beyond the end gives 0 instead of a negative count.
        int count = std::max(0, std::min(n, static_cast<int>(bytes.size()) - position));
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(count));
        position += count;
        return count;
    }
    // Clamps as read does, but leaves position alone, notes no mask and does not look at failAt or
    // duringLoad.
    int peek(void* buffer, int n) override {
        int count = std::max(0, std::min(n, static_cast<int>(bytes.size()) - position));
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(count));
        return count;
    }
    void setSeek(int p) override { position = p; }
    void close() override {}
    int getSeek() override { return position; }
    int getRemaining() override { return static_cast<int>(bytes.size()) - position; }
    core::String getName() override { return core::String(); }

    Bytes bytes;
    int position = 0;
    std::set<int> masks;
    std::function<void()> duringLoad;
    int failAt = -1; // a read reaching past this offset throws
};

// Reads must see mask 3 whatever the mask was before, on success and on failure. Afterwards 0 and
// 15 come back unchanged, while 4 comes back as 7, which is 4 with the bits of 3 added.
TEST_F(LoaderTest, LogMaskIsQuietDuringALoadAndRestoredAfterwards) {
    Bytes good = smallPng();
    // The signature takes 8 bytes and the IHDR chunk 25, so 30 bytes end inside that chunk's
    // checksum.
    Bytes cut(good.begin(), good.begin() + 30);
    struct Case {
        const char* name;
        int mask;
        const Bytes* bytes;
        int after;
    } cases[] = {
        {"no console", 0, &good, 0},        {"verbose", 15, &good, 15},
        {"loading only", 4, &good, 7},      {"failing, no console", 0, &cut, 0},
        {"failing, verbose", 15, &cut, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debug->levelMask = c.mask;
        core::Ref<ProbeStream> stream = new ProbeStream(*c.bytes);
        try {
            render::Loader::loadStream(stream, core::String(), nullptr, objects);
        } catch (const core::IOException&) {
            EXPECT_EQ(&cut, c.bytes);
        }
        // An empty set would not match, so this also demands at least one read.
        EXPECT_EQ(std::set<int>{3}, stream->masks);
        EXPECT_EQ(c.after, debug->levelMask);
    }
}

// The inner load runs in the middle of the outer one's first read. When it ends the mask must
// still be 3, because the outer load is not finished. An inner load that overwrote the saved mask
// would leave 3 at the end instead of 15.
TEST_F(LoaderTest, NestedLoadKeepsTheOuterLoadsSavedMask) {
    Bytes good = smallPng();
    for (bool innerFails : {false, true}) {
        SCOPED_TRACE(innerFails ? "inner load fails" : "inner load succeeds");
        debug->levelMask = 15;
        core::Ref<ProbeStream> outer = new ProbeStream(good);
        core::Ref<ProbeStream> inner =
            new ProbeStream(innerFails ? Bytes(good.begin(), good.begin() + 40) : good);
        int maskAfterInner = -1;
        outer->duringLoad = [&] {
            core::Vector<core::Ref<render::Object3D>> innerObjects;
            try {
                render::Loader::loadStream(inner, core::String(), nullptr, innerObjects);
            } catch (const core::IOException&) {
            }
            maskAfterInner = debug->levelMask;
        };

        render::Loader::loadStream(outer, core::String(), nullptr, objects);
        EXPECT_EQ(std::set<int>{3}, inner->masks);
        EXPECT_EQ(3, maskAfterInner);
        EXPECT_EQ(15, debug->levelMask);
        // On the second pass objects still holds the first image when the load starts, so a size
        // of 1 means a load replaces the list's contents.
        EXPECT_EQ(1, objects.size);
    }
}

TEST_F(LoaderTest, StreamErrorInsideTheDecoderPassesOnUnchanged) {
    Bytes good = png_test::encodePng(png_test::patternImage(PNG_COLOR_TYPE_RGB, 8, 32, 32));
    // 20 falls inside the header chunk and the other offset inside the compressed pixels, so the
    // error strikes at two stages of decoding.
    for (int failAt : {20, png_test::findChunk(good, "IDAT") + 12}) {
        SCOPED_TRACE(failAt);
        debug->levelMask = 15;
        core::Ref<ProbeStream> stream = new ProbeStream(good);
        stream->failAt = failAt;
        // The stream's own name and message must come through, not a text made by the loader or
        // the decoder.
        EXPECT_EQ("IO Name: probe. Message: device gone",
                  ioMessage([&] { render::Loader::loadStream(stream, core::String(), nullptr, objects); }));
        EXPECT_EQ(0, objects.size);
        EXPECT_EQ(15, debug->levelMask);
    }
}

} // namespace
