/*
 * Writes scenes with M3GFileWriter and checks the result in two ways: by taking the bytes apart
 * here, without the loader, and by loading them back through the engine. sections() splits a file
 * and verifies its checksums, and the layout tests then walk the objects inside. collectObjects
 * gives the order in which objects are written, so it serves both to count chunks and to compare a
 * scene before and after a round trip. The remaining tests cover type numbers, refused input and
 * an empty file.
 */
#include "m3g/M3GFileWriter.h"
#include "core/IOException.h"
#include "core/MemoryStream.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "headless/HeadlessEngine.h"
#include "render/Appearance.h"
#include "render/Camera.h"
#include "render/Group.h"
#include "render/Image2D.h"
#include "render/Mesh.h"
#include "render/MorphingMesh.h"
#include "render/SkinnedMesh.h"
#include "render/Sprite3D.h"
#include "render/Text3D.h"
#include "render/Texture2D.h"
#include "render/TriangleListArray.h"
#include "render/TriangleStripArray.h"
#include "render/World.h"
#include "render/loaders/Loader.h"
#include "support/IOExceptionText.h"
#include "support/SampleScene.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using core::Ref;
using m3g::M3GFileWriter;
using movra_test::ioMessage;

typedef std::vector<unsigned char> Bytes;

// Reads four bytes, lowest first: 2A 01 00 00 gives 298. The casts come before the shifts because
// a byte of 0x80 or more, promoted to int, would reach the sign bit when shifted by 24. The caller
// must make sure that four bytes are there.
unsigned int uint32At(const Bytes& bytes, size_t at) {
    return static_cast<unsigned int>(bytes[at]) | static_cast<unsigned int>(bytes[at + 1]) << 8 |
           static_cast<unsigned int>(bytes[at + 2]) << 16 | static_cast<unsigned int>(bytes[at + 3]) << 24;
}

// On disk a section is 1 byte of scheme, 4 of total length, 4 of uncompressed length, the payload
// and 4 of checksum: 13 bytes around the payload. The total length counts all of it.
struct Section {
    size_t start;
    int scheme;
    unsigned int totalLength;
    unsigned int uncompressedLength;
    unsigned int checksum;
    Bytes data; // the object data, inflated when compressed
};

// The sections after the identifier, their checksums checked against their bytes.
std::vector<Section> sections(const Bytes& file) {
    std::vector<Section> found;
    size_t at = 12;
    while (at < file.size()) {
        Section section;
        section.start = at;
        section.scheme = file[at];
        section.totalLength = uint32At(file, at + 1);
        section.uncompressedLength = uint32At(file, at + 5);
        EXPECT_LE(at + section.totalLength, file.size());
        // EXPECT_LE only records the failure, and ASSERT_LE can't be used in a function that
        // returns a value. The break keeps the reads below inside the file.
        if (at + section.totalLength > file.size())
            break;
        section.checksum = uint32At(file, at + section.totalLength - 4);
        // The inner call gives zlib's starting value. The sum covers the section's header and its
        // payload as stored, compressed or not, but not the checksum's own four bytes.
        uLong adler = adler32(adler32(0L, Z_NULL, 0), file.data() + at, section.totalLength - 4);
        EXPECT_EQ(adler, section.checksum) << "section at " << at;
        const unsigned char* payload = file.data() + at + 9;
        // A section of 35 bytes in total, for instance, leaves 22 for the payload.
        size_t payloadSize = section.totalLength - 13;
        if (section.scheme == 1) {
            section.data.resize(section.uncompressedLength);
            // uncompress takes the buffer's capacity here and puts the number of bytes it wrote in
            // its place, so the check below also catches data that inflates to less than
            // announced.
            uLongf size = section.uncompressedLength;
            EXPECT_EQ(Z_OK, uncompress(section.data.data(), &size, payload, static_cast<uLong>(payloadSize)));
            EXPECT_EQ(section.uncompressedLength, size);
        } else {
            section.data.assign(payload, payload + payloadSize);
            EXPECT_EQ(section.uncompressedLength, payloadSize);
        }
        found.push_back(section);
        at += section.totalLength;
    }
    return found;
}

class M3GFileWriterTest : public ::testing::Test {
protected:
    // Runs a file through the engine's own loader. The roots come back as references, so the
    // objects outlive the stream.
    core::Vector<Ref<render::Object3D>> load(const Bytes& file) {
        Ref<core::MemoryStream> stream =
            new core::MemoryStream(file.data(), static_cast<int>(file.size()), false);
        core::Vector<Ref<render::Object3D>> roots;
        render::Loader::loadStream(stream, core::String(), engine.getGraphics(), roots);
        return roots;
    }

    // GoogleTest builds a new fixture for each test, so each has its own engine. As a member it
    // also outlives the references held by the test's local variables.
    headless::HeadlessEngine engine;
};

TEST_F(M3GFileWriterTest, FileHasTheIdentifierAHeaderOfItsRealSizeAndCheckedSections) {
    Ref<render::World> world = movra_test::buildSampleScene(engine.getGraphics());
    M3GFileWriter::Options options;
    options.authoringField = "movra";
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "uncompressed");
        options.compress = compress;
        Bytes file = M3GFileWriter::write(world, options);
        ASSERT_GE(file.size(), 12u);
        EXPECT_EQ(0, std::memcmp(file.data(), render::Loader::M3G_IDENTIFIER, 12));
        std::vector<Section> found = sections(file);
        ASSERT_EQ(2u, found.size());

        const Section& header = found[0];
        // The header section stays uncompressed in both modes.
        EXPECT_EQ(0, header.scheme);
        // The 17 bytes are 2 of version, 1 flag, two sizes of 4 and "movra" with its closing 0
        // byte; the other 5 are the object's type and length.
        EXPECT_EQ(17u + 5u, header.uncompressedLength);
        ASSERT_EQ(header.uncompressedLength, header.data.size());
        EXPECT_EQ(0, header.data[0]); // the header object's type
        EXPECT_EQ(header.uncompressedLength - 5, uint32At(header.data, 1));
        EXPECT_EQ(1, header.data[5]);
        EXPECT_EQ(0, header.data[6]);
        EXPECT_EQ(0, header.data[7]); // no external references
        // Both size fields must match the finished file, compressed or not, so the writer has to
        // know the final length before the header is right.
        EXPECT_EQ(file.size(), uint32At(header.data, 8));
        EXPECT_EQ(file.size(), uint32At(header.data, 12));
        // The text starts after 5 + 2 + 1 + 4 + 4 = 16 bytes, and its closing 0 byte ends the
        // string.
        EXPECT_EQ("movra", std::string(reinterpret_cast<const char*>(header.data.data()) + 16));

        EXPECT_EQ(compress ? 1 : 0, found[1].scheme);
        // The chunks fill the section exactly, and the World comes last.
        size_t at = 0;
        int lastType = -1;
        int chunks = 0;
        while (at < found[1].data.size()) {
            lastType = found[1].data[at];
            // Each chunk is a type byte, a 4-byte length and that many bytes of data. A wrong
            // length would carry the walk past the end, which the check after the loop notices.
            at += 5 + uint32At(found[1].data, at + 1);
            ++chunks;
        }
        EXPECT_EQ(found[1].data.size(), at);
        EXPECT_EQ(22, lastType);
        // One chunk for each collected object: nothing is skipped or written twice.
        EXPECT_EQ(static_cast<int>(M3GFileWriter::collectObjects(world).size()), chunks);
    }
}

TEST_F(M3GFileWriterTest, CompressedAndPlainFilesHoldTheSameChunks) {
    Ref<render::World> world = movra_test::buildSampleScene(engine.getGraphics());
    Bytes plain = M3GFileWriter::write(world, false);
    Bytes packed = M3GFileWriter::write(world, true);
    EXPECT_LT(packed.size(), plain.size());
    // Only the object sections are compared. The header sections differ, since they hold the file
    // sizes.
    EXPECT_EQ(sections(plain)[1].data, sections(packed)[1].data);
    // Writing the same scene twice must give the same bytes, so nothing such as an address may
    // leak into the output.
    EXPECT_EQ(plain, M3GFileWriter::write(world, false));
}

TEST_F(M3GFileWriterTest, FilesLoadWithTheWorldAsTheOnlyRootAndEveryObjectInPlace) {
    Ref<render::World> world = movra_test::buildSampleScene(engine.getGraphics());
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress ? "compressed" : "uncompressed");
        core::Vector<Ref<render::Object3D>> roots = load(M3GFileWriter::write(world, compress));
        ASSERT_EQ(1, roots.size);
        render::World* loaded = dynamic_cast<render::World*>(roots[0].get());
        ASSERT_NE(nullptr, loaded);
        EXPECT_EQ(std::string("world"), loaded->getName().c_str());
        ASSERT_EQ(world->getChildCount(), loaded->getChildCount());
        for (int i = 0; i < world->getChildCount(); ++i)
            EXPECT_EQ(std::string(world->getChild(i)->getName().c_str()),
                      loaded->getChild(i)->getName().c_str());
        // The camera must be the very object among the children, not a second one that looks
        // alike: a reference in the file has to come back as a shared object.
        EXPECT_EQ(loaded->getChild(0), loaded->activeCamera.get());
        ASSERT_NE(nullptr, loaded->background.get());
        EXPECT_NE(nullptr, loaded->background->image.get());
        // Same count of objects reachable, each of the same class in the same place.
        std::vector<render::Object3D*> before = M3GFileWriter::collectObjects(world);
        std::vector<render::Object3D*> after = M3GFileWriter::collectObjects(loaded);
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(M3GFileWriter::getObjectType(before[i]), M3GFileWriter::getObjectType(after[i])) << i;
    }
}

TEST_F(M3GFileWriterTest, ObjectsFollowEverythingTheyReferToAndComeOnce) {
    Ref<render::World> world = movra_test::buildSampleScene(engine.getGraphics());
    // A second mesh sharing the first one's buffers and appearance.
    render::Group* stage = static_cast<render::Group*>(world->getChild(3));
    // The casts rely on the sample scene's layout: the fourth child is the stage group, and its
    // first child is the panel mesh.
    render::Mesh* panel = static_cast<render::Mesh*>(stage->getChild(0));
    Ref<render::Mesh> twin = new render::Mesh(panel->vertexBuffer, panel->getIndexBuffer(0));
    twin->setAppearance(0, panel->getAppearance(0));
    stage->addChild(twin);

    // The shared buffers and appearance can now be reached through both meshes, which would list
    // them twice if visited objects weren't remembered.
    std::vector<render::Object3D*> order = M3GFileWriter::collectObjects(world);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(world.get(), order.back());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(1, std::count(order.begin(), order.end(), order[i]));
        core::Vector<render::Object3D*> references;
        order[i]->getReferences(&references);
        for (int r = 0; r < references.size; ++r) {
            auto at = std::find(order.begin(), order.end(), references[r]);
            ASSERT_NE(order.end(), at);
            // Every referred object must stand earlier in the list, so a reader going from front
            // to back has already made it when its reference comes up. The root refers to the rest
            // directly or indirectly and so ends up last.
            EXPECT_LT(at - order.begin(), static_cast<long>(i));
        }
    }
    EXPECT_TRUE(M3GFileWriter::collectObjects(nullptr).empty());
}

// A World is also a Group, and skinned and morphing meshes are also Meshes. If the base class were
// tested first, a World would be written as type 9 instead of 22.
TEST_F(M3GFileWriterTest, TheMostDerivedTypeTestDecides) {
    core::Vector<Ref<render::IndexBuffer>> buffers;
    unsigned short indices[3] = {0, 1, 2};
    buffers.push_back(Ref<render::IndexBuffer>(new render::TriangleListArray(3, indices, 0)));
    core::Vector<Ref<render::Appearance>> appearances;
    core::Vector<Ref<render::VertexBuffer>> targets;
    Ref<render::VertexBuffer> vertices = new render::VertexBuffer(engine.getGraphics(), 0);
    Ref<render::Group> skeleton = new render::Group();
    int length = 3;
    // Each case holds a reference, so the objects made in the table live until the loop is done.
    // Both triangle index buffers share type 11, and 0 marks an object with no type in the format.
    struct Case {
        Ref<render::Object3D> object;
        int type;
    } cases[] = {
        {new render::World(), 22},
        {new render::Group(), 9},
        {new render::SkinnedMesh(vertices, buffers, appearances, skeleton), 16},
        {new render::MorphingMesh(vertices, buffers, appearances, targets), 15},
        {new render::Mesh(vertices, buffers[0]), 14},
        {buffers[0], 11},
        {new render::TriangleStripArray(1, &length, indices, 3, 0), 11},
        {new render::Camera(), 5},
        {new render::Sprite3D(nullptr, nullptr), 18},
        {new render::Image2D(render::Image2D::RGB, 1, 1), 10},
        {new render::Text3D(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.type, M3GFileWriter::getObjectType(c.object)) << c.type;
}

TEST_F(M3GFileWriterTest, ObjectsTheWriterRefusesFailTheFileWithTheirMessage) {
    Ref<render::World> world = new render::World();
    Ref<render::Group> group = new render::Group();
    world->addChild(group);
    Ref<render::Text3D> text = new render::Text3D();
    group->addChild(text);
    // The message names the object by its address in upper-case hex, which differs from run to
    // run, so the expected text is built from the actual pointer.
    char address[32];
    std::snprintf(address, sizeof address, "0x%llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(text.get())));
    EXPECT_EQ(movra_test::ioText("", std::string("Object ") + address + " has no M3G object type."),
              ioMessage([&] { M3GFileWriter::write(world); }));

    // The text is taken out first, or the writer would refuse it again and never reach the sprite.
    // A sprite does have a type number, 18, so this refusal comes from writing it and not from the
    // type lookup.
    group->children.resize(0);
    Ref<render::Sprite3D> sprite = new render::Sprite3D(nullptr, nullptr);
    group->addChild(sprite);
    EXPECT_EQ(movra_test::ioText("", "No implementation"), ioMessage([&] { M3GFileWriter::write(world); }));

    M3GFileWriter::Options options;
    // The explicit length keeps all three bytes; a plain literal would stop at the 0 and leave
    // just "a". The field is closed by a 0 byte in the file, so one inside the text would cut it
    // short.
    options.authoringField = std::string("a\0b", 3);
    EXPECT_EQ(movra_test::ioText("", "The authoring field holds a 0 byte."),
              ioMessage([&] { M3GFileWriter::write(nullptr, options); }));
}

TEST_F(M3GFileWriterTest, ANullRootGivesAHeaderOnlyFileThatLoadsEmpty) {
    Bytes file = M3GFileWriter::write(nullptr);
    // 12 bytes of identifier, 13 around the section's payload, 5 of object type and length, and 12
    // of header data, where the empty authoring field is just its closing 0 byte: 42 in all. No
    // object section follows.
    EXPECT_EQ(12u + 13u + 5u + 12u, file.size());
    EXPECT_EQ(1u, sections(file).size());
    EXPECT_EQ(0, load(file).size);
}

} // namespace
