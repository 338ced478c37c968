/*
 * Tests the frame of an M3G file and not the contents of its objects: identifier, header,
 * sections, compression, chunks, the choice of roots and references to other files. Valid files
 * come from M3GBuilder, while broken ones are put together byte by byte with the helpers below, so
 * that a single length or type can be wrong while the rest agrees. The tests for external
 * references write files into the fixture's folder and load them by name, since a reference is
 * resolved against the folder of the file that holds it.
 */
#include "M3GFixture.h"

#include "render/Group.h"
#include "render/loaders/M3G_Loader.h"
#include "support/LogCapture.h"

#include <filesystem>

using namespace loader_test;

namespace {

// A Group record with the children.
M3GRecord group(const std::vector<uint32_t>& children = {}) {
    // The children are object indices as returned by add or externalReference, so they have to be
    // added to the file before the group.
    return M3GRecord().nodeBase().u32Array(children);
}

// Object data of chunks.
Bytes chunks(std::initializer_list<Bytes> list) {
    // Joins the byte strings without anything between them; the caller places the section frame
    // around the result.
    Bytes data;
    for (const Bytes& bytes : list)
        data.insert(data.end(), bytes.begin(), bytes.end());
    return data;
}

// The identifier and a header section made by hand from its record.
Bytes headed(int scheme, const Bytes& headerChunk, long long total = -1, long long uncompressed = -1) {
    // The last two arguments replace the section's total and uncompressed length. Left at -1, the
    // lengths that fit the chunk are written, which headerFile relies on.
    Bytes file = M3GBuilder::identifier();
    Bytes section = M3GBuilder::sectionBytes(scheme, headerChunk, total, uncompressed);
    file.insert(file.end(), section.begin(), section.end());
    return file;
}

// A header-only file whose total file size is right for its own length.
Bytes headerFile(const std::string& authoring) {
    // The size has to be known before the record is made, as the record contains it. It adds up
    // the identifier (12), the section's scheme, two lengths and checksum (1 + 4 + 4 + 4 = 13),
    // the chunk's type and length (5), the header's fixed fields (2 + 1 + 4 + 4 = 11) and the
    // string with its ending zero. An empty string gives 42.
    uint32_t size = static_cast<uint32_t>(12 + 13 + 5 + 11 + authoring.size() + 1);
    return headed(0, M3GBuilder::chunk(0, M3GBuilder::headerRecord(1, 0, false, size, size, authoring)));
}

class M3GFileTest : public M3GFixture {};

TEST_F(M3GFileTest, HeaderOnlyFileGivesNoObjects) {
    load(M3GBuilder());
    EXPECT_EQ(0, objects.size);
    // An empty authoring string is still one zero byte, the shortest header a file can have.
    load(headerFile(""));
    EXPECT_EQ(0, objects.size);
}

TEST_F(M3GFileTest, HeaderIsChecked) {
    auto withVersion = [](unsigned major, unsigned minor) {
        M3GBuilder file;
        file.versionMajor = major;
        file.versionMinor = minor;
        return file.build();
    };
    // Shifts only the size written in the header; the file keeps its true length, so one byte
    // either way must be noticed.
    auto withSizeDelta = [](long long delta) {
        M3GBuilder file;
        file.totalFileSizeDelta = delta;
        return file.build();
    };
    // The header states a total file size of 0, which is wrong, yet the rows using it expect other
    // messages. They thereby show that framing and string are checked before the file size.
    Bytes header = M3GBuilder::chunk(0, M3GBuilder::headerRecord(1, 0, false, 0, 0, "abc"));
    Bytes notHeader = header;
    // The first byte of a chunk is its type.
    notHeader[0] = 9;
    Bytes longer = header;
    // The extra byte belongs to the section but not to the chunk, so the chunk's length no longer
    // fills the section.
    longer.push_back(0);
    // The record's string runs to its chunk's end; a 0 byte follows in the checksum.
    Bytes unterminated(header.begin(), header.end() - 1);
    // Byte 1 is the low byte of the chunk's little-endian length. The record has 11 + 3 + 1 = 15
    // bytes, so this makes it 14 with no borrow from the next byte, matching the zero byte cut off
    // the end.
    unterminated[1] -= 1;
    Bytes unterminatedFile = headed(0, unterminated);
    // The checksum takes the last four bytes. Zeros at its start would end the string for a reader
    // that runs on past the chunk, so the error proves that the reader stops at the chunk's end.
    unterminatedFile[unterminatedFile.size() - 4] = 0;
    unterminatedFile[unterminatedFile.size() - 3] = 0;

    // In the row for a section beyond the file both lengths are one too large and so agree with
    // each other; only a comparison with the bytes really present can refuse it. The row where the
    // lengths disagree changes one of them.
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"identifier only", M3GBuilder::identifier(), "Small stream buffer"},
        {"version 1.1", withVersion(1, 1), "Unsupported m3g version."},
        {"version 2.0", withVersion(2, 0), "Unsupported m3g version."},
        {"total file size one above", withSizeDelta(1),
         "TotalFileSize did not matched or small data buf len."},
        {"total file size one below", withSizeDelta(-1),
         "TotalFileSize did not matched or small data buf len."},
        {"compressed first section", headed(1, header), "First section must be uncompressed."},
        {"lengths disagree", headed(0, header, -1, header.size() + 1),
         "Section length error in section header for uncompressed data."},
        {"first section beyond the file", headed(0, header, header.size() + 14, header.size() + 1),
         "Small section."},
        {"first object of another type", headed(0, notHeader), "First object is not header object."},
        {"header chunk length off", headed(0, longer), "First object size mismatch."},
        {"header record shorter than its chunk", headed(0, M3GRecord().raw(header).byte(0).data),
         "First object size mismatch."},
        {"string ends in the checksum", unterminatedFile,
         "Small stream buffer or string does not contain terminating NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message, errorOf(c.bytes));
        // A refused file must leave no objects behind.
        EXPECT_EQ(0, objects.size);
    }
}

TEST_F(M3GFileTest, AuthoringFieldMustMatchTheHeaderLength) {
    // A header chunk whose record ends early: its string is shorter than the
    // section says.
    Bytes record = M3GBuilder::headerRecord(1, 0, false, 0, 0, "ab");
    // The fields end after 11 + 2 + 1 = 14 bytes while the chunk counts 15. Chunk and section
    // agree with each other, so only the length computed from the string that was read can show
    // the difference.
    record.push_back('x');
    Bytes file = headed(0, M3GBuilder::chunk(0, record));
    EXPECT_EQ("Size of header object not correct in first section.", errorOf(file));
}

TEST_F(M3GFileTest, ApproximateContentSizeThatDiffersOnlyWarns) {
    M3GBuilder file;
    file.add(M3GScenes::GROUP, group());
    file.approximateContentSize = 5;
    // Has to exist before the load, or the warning would be written without being captured.
    movra_test::LogCapture log;
    load(file);
    EXPECT_EQ(1, objects.size);
    EXPECT_TRUE(
        log.contains("Parse warning: \"approximateContentSize different than totalFileSize when has no "
                     "external references.\"\n"))
        << log.text();
}

TEST_F(M3GFileTest, ChecksumsAreNotVerified) {
    M3GBuilder file;
    file.add(M3GScenes::GROUP, group());
    Bytes bytes = file.build();
    // The end of the header section, added up as in headerFile. The four bytes before it are that
    // section's checksum, and the last four bytes of the file are the checksum of the section with
    // the group.
    size_t headerEnd = 12 + 13 + 5 + 11 + file.authoring.size() + 1;
    for (size_t at : {headerEnd - 4, bytes.size() - 4})
        std::fill(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4, 0);
    load(bytes);
    EXPECT_EQ(1, objects.size);
}

TEST_F(M3GFileTest, CompressedSectionMustInflateToItsDeclaredLength) {
    M3GBuilder exact;
    exact.section(M3GBuilder::ZLIB);
    uint32_t first = exact.add(M3GScenes::GROUP, group());
    exact.add(M3GScenes::GROUP, group({first}));
    exact.section(M3GBuilder::ZLIB);
    exact.add(M3GScenes::GROUP, group());
    load(exact);
    // The first group is a child of the second, so each compressed section contributes one root.
    // Object indices run on through both sections.
    ASSERT_EQ(2, objects.size);
    EXPECT_EQ(1, root<render::Group>(0)->getChildCount());

    Bytes data = M3GBuilder::chunk(M3GScenes::GROUP, group().data);
    // Compresses the same chunk each time but lets the caller choose the uncompressed length in
    // the section header, so one byte more or less is the only difference.
    auto file = [&](uint32_t declared) {
        M3GBuilder builder;
        builder.rawSection(M3GBuilder::compressedSection(data, declared));
        return builder.build();
    };
    EXPECT_EQ("Too big \"uncompressed length\" field in m3g section header.",
              errorOf(file(static_cast<uint32_t>(data.size() + 1))));
    EXPECT_EQ("Too small \"uncompressed length\" field in m3g section header.",
              errorOf(file(static_cast<uint32_t>(data.size() - 1))));
}

TEST_F(M3GFileTest, SectionFramingIsCheckedBeforeAnythingIsRead) {
    Bytes data = M3GBuilder::chunk(M3GScenes::GROUP, group().data);
    // Forty bytes that are no zlib stream: the low four bits of the first byte would have to be 8
    // for deflate and are 10 here. With the frame of 13 bytes the section's total is the 53 used
    // below.
    Bytes garbage(40, 0x5A);
    // Writes the frame exactly as told, checking nothing, with a checksum of 0.
    auto framed = [](int scheme, const Bytes& payload, uint32_t total, uint32_t uncompressed) {
        M3GRecord section;
        section.byte(static_cast<unsigned>(scheme)).u32(total).u32(uncompressed).raw(payload).u32(0);
        return section.data;
    };
    uint32_t size = static_cast<uint32_t>(data.size());
    // In the first row 2 - 13 is -11, which in 32 bits is 0xFFFFFFF5, so a comparison of the two
    // lengths alone would accept it; the minimum of 13 has to be tested first. The rows with
    // garbage and a length of 0 or of one byte above 8 MiB must fail on that length and not on the
    // bad data, which shows that the range is checked before anything is inflated.
    struct Case {
        const char* name;
        Bytes section;
        const char* message;
    } cases[] = {
        {"total below 13, lengths agree in 32 bits", framed(0, data, 2, 0xFFFFFFF5u),
         "Section length too small in m3g section header."},
        {"total 12", framed(1, data, 12, size), "Section length too small in m3g section header."},
        {"total beyond the file", framed(0, data, size + 14, size + 1), "Small section."},
        {"uncompressed length off", framed(0, data, size + 13, size + 1),
         "Section length error in section header for uncompressed data."},
        {"scheme 2", framed(2, data, size + 13, size), "Unknown compression scheme in m3g section header."},
        {"scheme 255", framed(255, data, size + 13, size),
         "Unknown compression scheme in m3g section header."},
        {"compressed to nothing", framed(1, garbage, 53, 0),
         "Uncompressed length out of range in m3g section header."},
        {"compressed beyond the cap", framed(1, garbage, 53, 8 * 1024 * 1024 + 1),
         "Uncompressed length out of range in m3g section header."},
        {"corrupt zlib data", framed(1, garbage, 53, 100),
         "ZLib decompression failed: \"The input data was corrupted\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M3GBuilder file;
        file.rawSection(c.section);
        EXPECT_EQ(c.message, errorOf(file));
    }
}

TEST_F(M3GFileTest, ChunksStayInsideTheirSectionAndTheirLength) {
    Bytes record = group().data;
    uint32_t length = static_cast<uint32_t>(record.size());
    // Keeps the declared length apart from the bytes that follow, so the two can disagree.
    auto chunkWithLength = [&](unsigned type, uint32_t declared, const Bytes& bytes) {
        return M3GRecord().byte(type).u32(declared).raw(bytes).data;
    };
    // One byte that belongs to the chunk but that no field of the group reads.
    Bytes padded = record;
    padded.push_back(0);
    // The rows with a refused type use the right length, so the type alone is at fault. The sprite
    // row has no record at all: the type is turned down before any of its fields are read.
    struct Case {
        const char* name;
        Bytes data;
        const char* message;
    } cases[] = {
        {"external reference type", chunkWithLength(255, length, record),
         "Object type is not valid in object chunk."},
        {"header type", chunkWithLength(0, length, record), "Object type is not valid in object chunk."},
        {"type 23", chunkWithLength(23, length, record), "Object type is not valid in object chunk."},
        {"length beyond the section", chunkWithLength(M3GScenes::GROUP, length + 1, record),
         "Object size too big."},
        // The section holds the whole record; its chunk does not.
        {"record longer than its chunk",
         chunks({chunkWithLength(M3GScenes::GROUP, length - 1, record), Bytes(1, 0)}), "Small stream buffer"},
        {"record shorter than its chunk", chunkWithLength(M3GScenes::GROUP, length + 1, padded),
         "Object size mismatch."},
        {"sprite", chunkWithLength(M3GScenes::SPRITE, 0, {}), "No implementation yet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M3GBuilder file;
        file.rawSection(M3GBuilder::sectionBytes(M3GBuilder::UNCOMPRESSED, c.data));
        EXPECT_EQ(c.message, errorOf(file));
    }
}

TEST_F(M3GFileTest, RootsAreTheObjectsNothingRefersTo) {
    M3GBuilder file;
    uint32_t inner = file.add(M3GScenes::GROUP, group());
    // The first group is referred to here and so is no root, although it comes first in the file.
    // The user IDs 7 and 8 tell the two roots apart and show that they keep the file's order.
    file.add(M3GScenes::GROUP, M3GRecord().nodeBase(7).u32Array({inner}));
    file.add(M3GScenes::GROUP, M3GRecord().nodeBase(8).u32Array({}));
    load(file);
    ASSERT_EQ(2, objects.size);
    render::Group* first = root<render::Group>(0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(7, first->userID);
    ASSERT_EQ(1, first->getChildCount());
    // The child must point back at its parent as well as being listed by it.
    EXPECT_EQ(first, first->getChild(0)->parent);
    EXPECT_EQ(8, root<render::Group>(1)->userID);
}

TEST_F(M3GFileTest, EveryCatalogueSceneLoads) {
    for (const M3GScenes::Scene& scene : M3GScenes::all()) {
        SCOPED_TRACE(scene.name);
        // This is the text errorOf gives when a file loads without an exception.
        EXPECT_EQ("<no IOException>", errorOf(scene.file));
    }
}

class M3GExternalReferenceTest : public M3GFixture {
protected:
    void write(const std::string& name, const M3GBuilder& file) {
        std::filesystem::path path = std::filesystem::path(folder.path()) / name;
        // Names may contain folders, such as scenes/main.m3g, and the folder has to be there
        // before the file is written.
        std::filesystem::create_directories(path.parent_path());
        folder.write(name, file.build());
    }
    // A file whose first object is a group holding a group of the next file.
    M3GBuilder chained(const std::string& next) {
        M3GBuilder file;
        // The index of the reference is used like that of any other object, so the group names it
        // as its child.
        uint32_t reference = file.externalReference(next);
        file.add(M3GScenes::GROUP, group({reference}));
        return file;
    }
};

TEST_F(M3GExternalReferenceTest, UnusedPlaceholdersAreRootsAndTheirFilesAreNeverOpened) {
    M3GBuilder file;
    file.externalReference("missing.m3g");
    file.externalReference("deeper/missing.png");
    file.add(M3GScenes::GROUP, group());
    write("scenes/main.m3g", file);
    loadFile("scenes/main.m3g");
    // Neither reference is used by the group, so both stay in the list as placeholders, ahead of
    // the group as in the file. No file of either name is written, and the load still succeeds.
    ASSERT_EQ(3, objects.size);
    auto* first = dynamic_cast<render::M3G_Loader::ExternalReference*>(objects[0].get());
    auto* second = dynamic_cast<render::M3G_Loader::ExternalReference*>(objects[1].get());
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // The URI is joined to the folder of the file being loaded, here scenes, and the joined path
    // is kept in the placeholder.
    EXPECT_EQ(core::String("scenes/missing.m3g"), first->path);
    EXPECT_EQ(core::String("scenes/deeper/missing.png"), second->path);
    EXPECT_EQ(nullptr, first->object.get());
    EXPECT_NE(nullptr, root<render::Group>(2));

    // From a stream without a name the path is the URI.
    load(file);
    ASSERT_EQ(3, objects.size);
    EXPECT_EQ(core::String("missing.m3g"),
              dynamic_cast<render::M3G_Loader::ExternalReference*>(objects[0].get())->path);
}

TEST_F(M3GExternalReferenceTest, ReferencedFileGivesItsFirstObject) {
    M3GBuilder leaf;
    leaf.add(M3GScenes::GROUP, M3GRecord().nodeBase(42).u32Array({}));
    // A second root in the referenced file. It must not turn up anywhere: only the group with user
    // ID 42, the first, takes the place of the reference.
    leaf.add(M3GScenes::GROUP, group());
    write("scenes/leaf.m3g", leaf);
    write("scenes/main.m3g", chained("leaf.m3g"));
    loadFile("scenes/main.m3g");
    ASSERT_EQ(1, objects.size);
    render::Group* outer = root<render::Group>(0);
    ASSERT_NE(nullptr, outer);
    ASSERT_EQ(1, outer->getChildCount());
    EXPECT_EQ(42, outer->getChild(0)->userID);
}

TEST_F(M3GExternalReferenceTest, UrisStayInsideTheMountedFolders) {
    // Covers a climb out at once and after entering a folder, absolute paths with either slash, a
    // drive letter, and URIs with a scheme. Nothing uses the reference in these files, so the URI
    // is refused while its record is read and not when a file would be opened.
    for (const char* uri : {"../outside.m3g", "a/../../outside.m3g", "/etc/passwd", "\\share\\x.m3g",
                            "C:x.m3g", "http://host/x.m3g", "file:x.m3g"}) {
        SCOPED_TRACE(uri);
        M3GBuilder file;
        file.externalReference(uri);
        EXPECT_EQ("External reference leaves the mounted folders.", errorOf(file));
    }
    M3GBuilder fine;
    // A single dot stays in the same folder and is accepted.
    fine.externalReference("sub/./x.m3g");
    load(fine);
    EXPECT_EQ(1, objects.size);
}

TEST_F(M3GExternalReferenceTest, SectionHoldsOnlyExternalReferences) {
    auto file = [](const Bytes& chunkBytes) {
        // A header that announces references, then the section by hand.
        M3GBuilder builder;
        builder.externalReference("x.m3g");
        Bytes bytes = builder.build();
        // The header section again, where the last 12 bytes are the authoring string with its
        // ending zero. The cut is right only while the builder's default string has 11 characters.
        Bytes header(bytes.begin(), bytes.begin() + 12 + 13 + 5 + 11 + 12);
        Bytes section = M3GBuilder::sectionBytes(M3GBuilder::UNCOMPRESSED, chunkBytes);
        header.insert(header.end(), section.begin(), section.end());
        uint32_t total = static_cast<uint32_t>(header.size());
        // Patches the total file size to fit the new section, low byte first. The field lies
        // behind the identifier (12), the section's scheme and lengths (9), the chunk's type and
        // length (5), and the version and flag (3), so at byte 29. The header's checksum is not
        // renewed, which the loader does not mind.
        for (int i = 0; i < 4; ++i)
            header[12 + 9 + 5 + 3 + i] = static_cast<unsigned char>(total >> (8 * i));
        return header;
    };
    // Five characters and the ending zero make 6 bytes. A declared length of 7 thus runs past the
    // section in one row and, with a zero byte added, leaves one byte unread in the other.
    Bytes uri = M3GRecord().string("x.m3g").data;
    struct Case {
        const char* name;
        Bytes chunk;
        const char* message;
    } cases[] = {
        {"group chunk", M3GBuilder::chunk(M3GScenes::GROUP, group().data),
         "Object type is not \"external reference\" in the object chunk of external references section."},
        {"length beyond the section", M3GRecord().byte(255).u32(7).raw(uri).data,
         "\"External reference\" object size too big."},
        {"URI shorter than its chunk", M3GRecord().byte(255).u32(7).raw(uri).byte(0).data,
         "\"External reference\" object size mismatch."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message, errorOf(file(c.chunk)));
    }
}

TEST_F(M3GExternalReferenceTest, FileThatReferencesItselfFails) {
    write("self.m3g", chained("self.m3g"));
    // Two files that refer to each other need the whole chain of files being loaded to be
    // remembered; a comparison with the current file alone would miss this loop.
    write("a.m3g", chained("b.m3g"));
    write("b.m3g", chained("a.m3g"));
    for (const char* name : {"self.m3g", "a.m3g", "b.m3g"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ("External reference refers back to a file that is being loaded.",
                  messageOf(ioMessage([&] { loadFile(name); })));
        EXPECT_EQ(0, objects.size);
    }
}

TEST_F(M3GExternalReferenceTest, ReferencesNestAtMostEightDeep) {
    // chain0 -> chain1 -> ... -> chain9, a plain group.
    for (int i = 0; i < 9; ++i)
        write("chain" + std::to_string(i) + ".m3g", chained("chain" + std::to_string(i + 1) + ".m3g"));
    M3GBuilder last;
    last.add(M3GScenes::GROUP, group());
    write("chain9.m3g", last);

    // From chain1 to chain9 there are eight references, the most allowed. Starting at chain0 adds
    // a ninth, and that load must fail.
    loadFile("chain1.m3g");
    ASSERT_EQ(1, objects.size);
    render::Node* node = root<render::Group>(0);
    int depth = 0;
    // Follows the first child downwards. At the plain group node becomes null, and a dynamic_cast
    // of null gives null, which ends the loop.
    while (auto* g = dynamic_cast<render::Group*>(node)) {
        node = g->getChildCount() ? g->getChild(0) : nullptr;
        ++depth;
    }
    // Eight references join nine groups, one from each of the files chain1 to chain9.
    EXPECT_EQ(9, depth);
    EXPECT_EQ("External references nested too deep.", messageOf(ioMessage([&] { loadFile("chain0.m3g"); })));
}

} // namespace
