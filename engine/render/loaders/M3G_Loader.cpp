/*
 * Turns the sections of an M3G file into engine objects, and turns engine objects back into the
 * same records. Reading goes section by section: a section reader is set up, a chunk reader is cut
 * from it for each object, and the type byte picks the parser that reads a record, checks it and
 * copies it into an object. Objects land in one table in file order, and references are indices
 * into that table, so an object can refer just to those before it. The objects that nothing
 * referred to are handed back as the roots. Writing runs the other way: a record is filled from an
 * object, references become indices of objects already in the table, and the record goes to the
 * same member stream that the parsers read from. Malformed input and values that a record cannot
 * hold end in an exception through parseError.
 */
#include "render/loaders/M3G_Loader.h"

#include "core/DataIO.h"
#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/FileSystem.h"
#include "core/HashTable.h"
#include "core/IOException.h"
#include "core/MemoryStream.h"
#include "core/Stream.h"
#include "core/String.h"
#include "render/AnimationController.h"
#include "render/AnimationTrack.h"
#include "render/Appearance.h"
#include "render/ArithmeticException.h"
#include "render/Background.h"
#include "render/Camera.h"
#include "render/CompositingMode.h"
#include "render/Fog.h"
#include "render/Graphics3D.h"
#include "render/Group.h"
#include "render/Image2D.h"
#include "render/IndexBuffer.h"
#include "render/KeyframeSequence.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/MorphingMesh.h"
#include "render/Node.h"
#include "render/PolygonMode.h"
#include "render/SkinnedMesh.h"
#include "render/Sprite3D.h"
#include "render/Texture2D.h"
#include "render/Transformable.h"
#include "render/TriangleListArray.h"
#include "render/TriangleStripArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "render/World.h"
#include "render/loaders/Loader.h"
#include "render/loaders/M3G_Deserialize.h"
#include "render/loaders/M3G_Serialize.h"

#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace render {

namespace {

// Allocation tag that getSectionObjectStream shares between its allocations; the line number
// passed with it tells them apart.
const char SECTION_TAG[] = "render::M3G_Loader::getSectionObjectStream";

// The files whose loads are under way, outermost first, and how many of
// them were started by an external reference.
std::vector<std::string>& filesInLoad() {
    // Built on the first call, so the list does not depend on the order in which static objects of
    // different source files are set up.
    static std::vector<std::string> files;
    return files;
}
// Shared by every loader object, because a nested file is loaded through Loader::load and not by
// the loader that met the reference. There is no lock on it or on filesInLoad(), so two loads must
// not run on different threads at once.
int referenceLoadDepth = 0;

// Notes a file as being loaded for as long as the object lives.
class FileInLoad {
public:
    // A stream without a name is not noted, since an empty name could not be told apart from
    // another empty one when references are compared.
    explicit FileInLoad(const core::String& name) : noted(name.length() != 0) {
        if (noted)
            filesInLoad().push_back(name.c_str());
    }
    // Runs on a normal return and on an exception alike. Popping the last entry is right because
    // the objects are locals of nested load calls: the one made last is destroyed first.
    ~FileInLoad() {
        if (noted)
            filesInLoad().pop_back();
    }
    // A copy would pop a second entry for a single push and take away the name of an outer file.
    FileInLoad(const FileInLoad&) = delete;
    FileInLoad& operator=(const FileInLoad&) = delete;

private:
    // Remembers whether the constructor pushed a name, so that the destructor pops just what this
    // object added.
    bool noted;
};

// Counts one load started by an external reference for as long as the object lives.
// ExternalReference::getObject compares the count with MAX_REFERENCE_DEPTH before it makes another
// one.
class ReferenceLoad {
public:
    // The count goes up here and down in the destructor, so a nested load that throws leaves the
    // count as it was before.
    ReferenceLoad() { ++referenceLoadDepth; }
    ~ReferenceLoad() { --referenceLoadDepth; }
    // A copy would lower the count twice after raising it once.
    ReferenceLoad(const ReferenceLoad&) = delete;
    ReferenceLoad& operator=(const ReferenceLoad&) = delete;
};

// A URI that stays inside the mounted folders: no "..", no root, no drive
// and no scheme before the first separator.
bool isConfinedUri(const core::String& uri) {
    // The file system's own name test comes first; the loop below adds the test for a colon.
    if (!core::FileSystem::isSafeName(uri))
        return false;
    // Looks for a colon up to the first separator. "c:ship.m3g" and "res:a/ship.m3g" are refused,
    // while in "a/b:c" the scan ends at the slash and the colon after it is not looked at.
    for (const char* p = uri.c_str(); *p && *p != '/' && *p != '\\'; ++p)
        if (*p == ':')
            return false;
    return true;
}

// 0x00RRGGBB and 0xAARRGGBB of the file's colour bytes.
unsigned int rgb(const unsigned char* c) {
    // The first byte is red and ends up highest: the bytes 0x12, 0x34, 0x56 give 0x00123456.
    // rgbBytes is the inverse used for writing.
    return static_cast<unsigned int>(c[0]) << 16 | static_cast<unsigned int>(c[1]) << 8 | c[2];
}
unsigned int argb(const unsigned char* c) {
    // Alpha is the last byte in the file but the top byte of the result: 0x12, 0x34, 0x56, 0x80
    // give 0x80123456. The cast to unsigned matters, since an alpha of 128 or more shifted by 24
    // does not fit a signed int.
    return static_cast<unsigned int>(c[3]) << 24 | rgb(c);
}

} // namespace

// ---------------------------------------------------------------------------
// Errors

void M3G_Loader::parseError(const char* message) {
    // Logs the message and throws, so it does not return. The checks in this loader rely on that:
    // code after a failed test counts on the tested condition, and some functions with a result
    // end in this call without a return. A null message is treated as an empty one.
    const char* text = message ? message : "";
    core::Debug::log(1, "Parse error: \"%s\"\n", text);
    throw core::IOException(text, Loader::loadingName());
}

void M3G_Loader::parseWarning(const char* message) {
    // Logs and returns, so the load or the write goes on. It serves for input that is odd but
    // still usable, such as an alignment reference that its target does not need.
    core::Debug::log(2, "Parse warning: \"%s\"\n", message ? message : "");
}

// ---------------------------------------------------------------------------
// External references

M3G_Loader::ExternalReference::ExternalReference(const core::String& path, Graphics3D* graphics)
    : path(path), graphics(graphics) {}

// Lets go of the loaded object together with the path it came from.
M3G_Loader::ExternalReference::~ExternalReference() {
    object = nullptr;
    path = core::String();
}

// A reference is a placeholder in the object table for an object of another file, and it offers no
// copy of itself: the caller gets null.
Object3D* M3G_Loader::ExternalReference::duplicate() const {
    return nullptr;
}

// Loads the other file when the reference is first used and keeps the result, so later uses share
// one object. If the file yields no roots the result is null, which getReference then reports as
// an object of the wrong type.
Object3D* M3G_Loader::ExternalReference::getObject() {
    if (object)
        return object;
    // A file that refers to itself, directly or through other files, would otherwise load without
    // end. The comparison is on the exact text of the names, against the files whose loads have
    // begun and not yet finished.
    std::string name = path.c_str();
    for (const std::string& file : filesInLoad())
        if (file == name)
            parseError("External reference refers back to a file that is being loaded.");
    // The test comes before the count is raised, so exactly MAX_REFERENCE_DEPTH nested loads can
    // be open at once; the next one is refused. This bounds long chains of different files, which
    // the name test above does not catch.
    if (referenceLoadDepth >= MAX_REFERENCE_DEPTH)
        parseError("External references nested too deep.");
    // Made after both tests, so a refused reference is not counted, and it stays until the nested
    // load has returned or thrown.
    ReferenceLoad nested;
    core::Vector<core::Ref<Object3D>> loaded;
    Loader::load(path, graphics, loaded);
    // One reference stands for one object, the first root of the other file. Further roots are let
    // go with the local vector unless something else holds them.
    if (loaded.size > 0)
        object = loaded[0];
    return object;
}

// ---------------------------------------------------------------------------
// File structure

M3G_Loader::M3G_Loader(Graphics3D* graphics) : graphics(graphics) {}

// The section stream was made over the data of decompressBuffer, so the readers and the stream go
// first and the buffer last.
M3G_Loader::~M3G_Loader() {
    objects.clear();
    referenced.clear();
    stream = nullptr;
    sectionStream = nullptr;
    sectionSource = nullptr;
    decompressBuffer.clear();
}

// Runs the load in the order the format needs: identifier, header section, external references if
// the header announces them, then the remaining sections. The roots are appended to the caller's
// vector at the very end, so a load that throws adds nothing to it.
void M3G_Loader::load(core::Stream* input, core::Vector<core::Ref<Object3D>>& roots) {
    // Noted before the first byte is read and kept until the function ends, so that a file loaded
    // from here by reference can find this name in the list.
    FileInLoad file(input->getName());
    objects.resize(0);
    referenced.resize(0);
    // Slot 0 stays null because index 0 means "no object" in the records. The header takes slot 1,
    // and the first object after it is index 2.
    objects.push_back(core::Ref<Object3D>());
    referenced.push_back(false);

    // Measured before the identifier is read, because the header's total size counts the file from
    // its first byte. A negative remainder is taken as 0, which then fails the comparison in
    // loadFirstSection.
    int remaining = input->getRemaining();
    unsigned int streamSize = remaining > 0 ? static_cast<unsigned int>(remaining) : 0;
    {
        // The identifier is 12 bytes long and stands before the first section. Its reader has a
        // budget of just these bytes and is gone before the section is opened.
        core::Ref<core::DataIO> identifier =
            new ("render::M3G_Loader::load", __LINE__) core::DataIO(input, 12);
        unsigned char bytes[12];
        identifier->readBytes(bytes, 12);
    }
    loadFirstSection(input, streamSize);

    // One pass per section. A section is 9 bytes of header (1 for the scheme, 4 for each length),
    // the data, and 4 bytes of checksum, so a section without data is 13 bytes long.
    while (input->getRemaining() > 0) {
        // Budgeted with the rest of the file, so that the section's length can be compared with
        // what is really left.
        core::Ref<core::DataIO> outer = new ("render::M3G_Loader::load", __LINE__)
            core::DataIO(input, static_cast<unsigned int>(input->getRemaining()));
        unsigned char scheme;
        unsigned int totalSectionLength;
        unsigned int uncompressedLength;
        outer->readByte(scheme);
        outer->readInt32(totalSectionLength);
        outer->readInt32(uncompressedLength);
        // From here on the section's bytes are read by other readers over the same input. When the
        // objects are parsed, the input stands at the section's checksum.
        sectionStream = getSectionObjectStream(input, scheme, totalSectionLength, uncompressedLength, outer);
        parseSectionObjects();
        // Read with the outer reader, which continues where the section's data ended. This moves
        // the input to the next section header, so leaving it out would shift the reading of every
        // later section by 4 bytes.
        unsigned int checksum;
        outer->readInt32(checksum);
    }

    // An object that no other object refers to is a root. In a file with a vertex array, a vertex
    // buffer, an appearance, a mesh and a world, each used by a later one, the world alone
    // remains. The null slots are skipped.
    for (int i = 0; i < objects.size; ++i)
        if (objects[i] && !referenced[i])
            roots.push_back(objects[i]);
    // The roots now hold what the caller needs, so the table is let go. Objects reached from the
    // roots stay alive through the objects that refer to them.
    objects.clear();
    referenced.clear();
    stream = nullptr;
    sectionStream = nullptr;
    sectionSource = nullptr;
    // The heights are keyed by node address. An entry kept after the load could be found for a new
    // node that happens to get the same address.
    nodeHeights.clear();
}

// Reads the section that holds the header object and nothing else, and compares the sizes stored
// in it with each other and with the stream. It also takes the header's slot in the object table
// and, if the header asks for it, reads the section of external references.
void M3G_Loader::loadFirstSection(core::Stream* input, unsigned int streamSize) {
    core::Ref<core::DataIO> outer = new ("render::M3G_Loader::loadFirstSection", __LINE__)
        core::DataIO(input, static_cast<unsigned int>(input->getRemaining()));
    unsigned char scheme;
    unsigned int totalSectionLength;
    unsigned int uncompressedLength;
    outer->readByte(scheme);
    outer->readInt32(totalSectionLength);
    outer->readInt32(uncompressedLength);
    if (scheme != 0)
        parseError("First section must be uncompressed.");
    // The total counts the 9 header bytes and the 4 checksum bytes, which makes 13 more than the
    // data. The sum is made in 64 bits, so an uncompressed length close to 2^32 does not wrap
    // round to a small number and match.
    if (totalSectionLength != static_cast<unsigned long long>(uncompressedLength) + 13)
        parseError("Section length error in section header for uncompressed data.");
    // The budget is what remains after the 9 header bytes were read, while the total includes
    // them, hence the 9. With 100 bytes left at the start of the section the budget is now 91, and
    // a total of up to 100 passes.
    if (totalSectionLength > static_cast<unsigned long long>(outer->getBudget()) + 9)
        parseError("Small section.");

    unsigned char objectType;
    unsigned int length;
    outer->readByte(objectType);
    outer->readInt32(length);
    if (objectType != 0)
        parseError("First object is not header object.");
    // The object's length is the total less 13 for the section and 5 for the object's own type
    // byte and length field. The signed 64-bit difference is negative for a total below 18, so it
    // equals no length instead of wrapping.
    if (length != static_cast<long long>(totalSectionLength) - 18)
        parseError("First object size mismatch.");

    // The header record is read within its chunk, so its string ends there.
    M3G_HeaderRecord header;
    {
        core::Ref<core::DataIO> record =
            new ("render::M3G_Loader::loadFirstSection", __LINE__) core::DataIO(input, length);
        M3G_deserializeHeader(*record, header);
    }
    // Version 1.0 alone is accepted, since the record layouts read here are those of that version.
    if (header.versionMajor != 1 || header.versionMinor != 0)
        parseError("Unsupported m3g version.");
    // The 17 bytes are 5 of type and length, 2 of version, 1 flag, 8 for the two sizes and the 0
    // byte that ends the string. An authoring field of 3 characters gives an uncompressed length
    // of 20, a total of 33 and an object length of 15.
    if (uncompressedLength != 17ULL + static_cast<unsigned int>(header.authoringField.length()))
        parseError("Size of header object not correct in first section.");
    // Without external references both sizes describe the same content. A difference does no harm
    // to the reading, so it is just logged.
    if (!header.hasExternalReferences && header.approximateContentSize != header.totalFileSize)
        parseWarning("approximateContentSize different than totalFileSize when has no external references.");
    // The header counts as object 1 in the file's numbering. Its slot stays null, so a reference
    // to it is refused by tableEntry, and leaving the slot out would shift all later indices by
    // one.
    objects.push_back(core::Ref<Object3D>());
    referenced.push_back(false);
    // A file cut short, or one with bytes added, is refused here before its other sections are
    // read.
    if (header.totalFileSize != streamSize)
        parseError("TotalFileSize did not matched or small data buf len.");
    unsigned int checksum;
    // A reader of exactly 4 bytes for the checksum that closes the section. After it the input
    // stands at the next section header.
    core::Ref<core::DataIO> tail =
        new ("render::M3G_Loader::loadFirstSection", __LINE__) core::DataIO(input, 4);
    tail->readInt32(checksum);
    // The references stand in the section right after the header, so they have to be read now:
    // they take the indices from 2 on, before the objects of the other sections.
    if (header.hasExternalReferences)
        loadExternalReferences(input);
}

// Reads one section in which each object is an external reference, and puts a placeholder for each
// into the table. Nothing is loaded from the other files yet; that happens when getReference first
// needs an object.
void M3G_Loader::loadExternalReferences(core::Stream* input) {
    core::Ref<core::DataIO> outer = new ("render::M3G_Loader::loadExternalReferences", __LINE__)
        core::DataIO(input, static_cast<unsigned int>(input->getRemaining()));
    unsigned char scheme;
    unsigned int totalSectionLength;
    unsigned int uncompressedLength;
    outer->readByte(scheme);
    outer->readInt32(totalSectionLength);
    outer->readInt32(uncompressedLength);
    sectionStream = getSectionObjectStream(input, scheme, totalSectionLength, uncompressedLength, outer);

    core::String name = input->getName();
    core::String directory;
    const char* text = name.c_str();
    // Finds the last slash of this file's name, because the URIs are relative to the folder of the
    // file that holds them. The directory stays empty for a name without a slash or with one just
    // at its first character.
    for (int i = name.length() - 1; i > 0; --i) {
        if (text[i] == '/') {
            directory = name.substring(0, i);
            break;
        }
    }

    // beginChunk replaces sectionStream by a reader of what follows the chunk, so the budget
    // tested here shrinks with each reference until the section is used up.
    while (sectionStream->getBudget() > 0) {
        try {
            unsigned char objectType;
            unsigned int length;
            sectionStream->readByte(objectType);
            sectionStream->readInt32(length);
            if (objectType != EXTERNAL_REFERENCE)
                parseError(
                    "Object type is not \"external reference\" in the object chunk of external references "
                    "section.");
            // Needs to come before beginChunk, which subtracts the length from the budget in
            // unsigned arithmetic.
            if (length > sectionStream->getBudget())
                parseError("\"External reference\" object size too big.");
            core::Debug::log(4, "\n  Loading external reference");
            beginChunk(sectionStream, length);
            core::String uri;
            M3G_deserializeString(*stream, uri);
            core::Debug::log(4, " \"%s\"", uri.c_str());
            core::Debug::log(4, " Relative to path: \"%s\"", directory.c_str());
            // The test is made on the URI as it stands in the file, before the directory is put in
            // front of it: once joined, a root or a drive at its start would no longer be at the
            // start of the name.
            if (!isConfinedUri(uri))
                parseError("External reference leaves the mounted folders.");
            core::Ref<Object3D> reference = new ("render::M3G_Loader::loadExternalReferences", __LINE__)
                ExternalReference(directory + uri, graphics);
            // The placeholder goes into the table although its file is not loaded, because its
            // position is the index by which later objects refer to it.
            objects.push_back(reference);
            referenced.push_back(false);
            core::Debug::log(4, "  Done!\n");
            // The string with its 0 byte has to fill the chunk exactly. "a.m3g" needs a length of
            // 6; with 7 one byte would be left and the next object would be read from the wrong
            // place.
            if (stream->getBudget() != 0)
                parseError("\"External reference\" object size mismatch.");
            stream = nullptr;
        } catch (...) {
            // Ends the log line begun above and passes the same exception on; nothing is repaired
            // here.
            core::Debug::log(4, "  Error!\n");
            throw;
        }
    }
    // Steps over the section's checksum, so that load finds the next section header.
    unsigned int checksum;
    outer->readInt32(checksum);
}

// Returns a reader over the section's uncompressed objects and sets sectionSource to the stream
// beneath it. For scheme 0 that stream is the input itself; for scheme 1 the data is inflated as a
// whole and read from memory, so the parsers work the same way for both. The outer reader is
// needed just for its budget.
core::Ref<core::DataIO> M3G_Loader::getSectionObjectStream(core::Stream* input, int compressionScheme,
                                                           unsigned int totalSectionLength,
                                                           unsigned int uncompressedLength,
                                                           core::DataIO* outer) {
    // As in the first section, the 9 header bytes are already read and no longer in the budget,
    // but the total still counts them.
    if (totalSectionLength > static_cast<unsigned long long>(outer->getBudget()) + 9)
        parseError("Small section.");
    // Has to come before the subtraction below: a total of 12 would wrap to a data length of
    // almost 2^32.
    if (totalSectionLength < 13)
        parseError("Section length too small in m3g section header.");
    unsigned int dataLength = totalSectionLength - 13;
    if (compressionScheme == 0) {
        // Uncompressed data has the same length before and after, so the two fields have to agree.
        if (uncompressedLength != dataLength)
            parseError("Section length error in section header for uncompressed data.");
        // beginChunk makes its readers over sectionSource, so it has to be set in both branches
        // before the section is parsed.
        sectionSource = input;
        return new (SECTION_TAG, __LINE__) core::DataIO(input, dataLength);
    }
    if (compressionScheme != 1)
        parseError("Unknown compression scheme in m3g section header.");
    // The length comes from the file and decides the size of the buffer below, so it is bounded
    // first. The bound also keeps the casts to int in range.
    if (uncompressedLength == 0 || uncompressedLength > MAX_UNCOMPRESSED_LENGTH)
        parseError("Uncompressed length out of range in m3g section header.");

    // The buffer is a member and not a local, because the stream made over it is read long after
    // this function has returned.
    decompressBuffer.setSize(static_cast<int>(uncompressedLength));
    core::Vector<unsigned char> compressed;
    // Sized to at least one byte, so that a section with no data still gives zlib a valid pointer.
    // The read is skipped in that case and zlib is left to report the missing data.
    compressed.setSize(dataLength > 0 ? static_cast<int>(dataLength) : 1);
    if (dataLength > 0 &&
        input->read(compressed.data, static_cast<int>(dataLength)) != static_cast<int>(dataLength))
        parseError("Failed to read enought data from the stream");
    // Goes in as the size of the output buffer and comes back as the number of bytes written,
    // which is compared with the declared length below.
    uLongf inflated = uncompressedLength;
    int result = uncompress(decompressBuffer.data, &inflated, compressed.data, dataLength);
    if (result == Z_MEM_ERROR)
        parseError("ZLib decompression failed: \"There was not enough memory\"");
    // zlib ran out of room in the output buffer, which was sized by the declared length.
    if (result == Z_BUF_ERROR)
        parseError("Too small \"uncompressed length\" field in m3g section header.");
    if (result != Z_OK)
        parseError("ZLib decompression failed: \"The input data was corrupted\"");
    // The opposite case: the data ended early, and the rest of the buffer does not come from the
    // file. Parsing it would read objects that are not there.
    if (inflated != uncompressedLength)
        parseError("Too big \"uncompressed length\" field in m3g section header.");

    // Kept in the member, since the chunk readers are made over it one after the other until the
    // section ends.
    sectionSource = new (SECTION_TAG, __LINE__)
        core::MemoryStream(decompressBuffer.data, static_cast<int>(uncompressedLength), false);
    return new (SECTION_TAG, __LINE__) core::DataIO(sectionSource, uncompressedLength);
}

// Splits what is left of the section into the chunk of one object, read through stream, and the
// remainder, read through sectionStream. With 50 bytes left after the chunk header and a length of
// 20, stream gets 20 and sectionStream 30. The length must not exceed the section's budget, which
// the callers check.
void M3G_Loader::beginChunk(core::DataIO* section, unsigned int length) {
    // The record reads straight from the section's source, within the chunk.
    stream = new ("render::M3G_Loader::beginChunk", __LINE__) core::DataIO(sectionSource, length);
    // Both readers share one source, so this one is usable just after the chunk has been read to
    // its end. The passed section is the reader being replaced here; its budget is read before the
    // assignment lets it go.
    sectionStream = new ("render::M3G_Loader::beginChunk", __LINE__)
        core::DataIO(sectionSource, section->getBudget() - length);
}

// Reads the objects of one section until its budget is used up, each through the parser that its
// type byte selects. A wrong type, a length beyond the section or a chunk that is not read exactly
// to its end stops the load.
void M3G_Loader::parseSectionObjects() {
    while (sectionStream->getBudget() > 0) {
        unsigned char objectType;
        unsigned int length;
        sectionStream->readByte(objectType);
        sectionStream->readInt32(length);
        // The type byte is the row number in objectTypes. Type 0 is the header, whose row has no
        // parser, and it is allowed just as the first object of the file, so it is refused here
        // along with numbers past the table.
        if (objectType == 0 || objectType >= OBJECT_TYPE_COUNT)
            parseError("Object type is not valid in object chunk.");
        // Keeps the chunk inside the section and the subtraction in beginChunk from wrapping.
        if (length > sectionStream->getBudget())
            parseError("Object size too big.");
        beginChunk(sectionStream, length);
        // Through a copy of the member pointer: GCC's bounds sanitizer misreads the
        // index of a call made straight from the table.
        ParseOperation parse = objectTypes[objectType].parse;
        // The parser takes its bytes from the member stream, which beginChunk has just set to this
        // chunk.
        core::Ref<Object3D> object = (this->*parse)();
        // Added after the parser has returned, so an object's own index is not in the table while
        // it is parsed. References therefore point back to earlier objects and cannot form a ring
        // or lead to the object itself.
        objects.push_back(object);
        referenced.push_back(false);
        // Bytes left over mean that the length and the record do not agree. The source would then
        // stand inside this chunk while sectionStream expects the next one.
        if (stream->getBudget() != 0)
            parseError("Object size mismatch.");
        stream = nullptr;
    }
}

// ---------------------------------------------------------------------------
// References

Object3D* M3G_Loader::tableEntry(unsigned int index) {
    // Looks up an index of the file. An index at or past the end belongs to an object not parsed
    // yet; slots 0 and 1 are null and are refused as well. Records in which 0 means "none"
    // therefore have to test for it before they come here.
    if (index >= static_cast<unsigned int>(objects.size))
        parseError("Reference to unloaded object detected.");
    Object3D* entry = objects[static_cast<int>(index)];
    if (!entry)
        parseError("Reference to unloaded object detected. Reference is nil.");
    return entry;
}

// Turns an index into an object of the wanted class. A placeholder is replaced by the object of
// its file, loaded on demand, and the result is then tested for its class, so an external object
// has to pass the same test as one from this file.
template <class T> core::Ref<T> M3G_Loader::getReference(unsigned int index) {
    Object3D* entry = tableEntry(index);
    if (ExternalReference* external = dynamic_cast<ExternalReference*>(entry))
        entry = external->getObject();
    // The cast gives null for an object of another class and also for a null entry, so a reference
    // whose file had no roots ends in the error below too.
    T* typed = dynamic_cast<T*>(entry);
    if (!typed)
        parseError("Referenced object is not correct type.");
    // Marks the table slot, so load does not return this object as a root. For an external
    // reference it is the placeholder's slot that is marked.
    referenced[static_cast<int>(index)] = true;
    return core::Ref<T>(typed);
}

// The body of the template is in this source file, so other source files can link just to the
// classes instantiated here. A class that is newly needed elsewhere has to be added to the list.
template core::Ref<AnimationController> M3G_Loader::getReference<AnimationController>(unsigned int);
template core::Ref<AnimationTrack> M3G_Loader::getReference<AnimationTrack>(unsigned int);
template core::Ref<Appearance> M3G_Loader::getReference<Appearance>(unsigned int);
template core::Ref<Background> M3G_Loader::getReference<Background>(unsigned int);
template core::Ref<Camera> M3G_Loader::getReference<Camera>(unsigned int);
template core::Ref<CompositingMode> M3G_Loader::getReference<CompositingMode>(unsigned int);
template core::Ref<Fog> M3G_Loader::getReference<Fog>(unsigned int);
template core::Ref<Group> M3G_Loader::getReference<Group>(unsigned int);
template core::Ref<Image2D> M3G_Loader::getReference<Image2D>(unsigned int);
template core::Ref<IndexBuffer> M3G_Loader::getReference<IndexBuffer>(unsigned int);
template core::Ref<KeyframeSequence> M3G_Loader::getReference<KeyframeSequence>(unsigned int);
template core::Ref<Material> M3G_Loader::getReference<Material>(unsigned int);
template core::Ref<Node> M3G_Loader::getReference<Node>(unsigned int);
template core::Ref<PolygonMode> M3G_Loader::getReference<PolygonMode>(unsigned int);
template core::Ref<Texture2D> M3G_Loader::getReference<Texture2D>(unsigned int);
template core::Ref<VertexArray> M3G_Loader::getReference<VertexArray>(unsigned int);
template core::Ref<VertexBuffer> M3G_Loader::getReference<VertexBuffer>(unsigned int);

// ---------------------------------------------------------------------------
// The type table

const M3G_Loader::ObjectType M3G_Loader::objectTypes[OBJECT_TYPE_COUNT] = {
    {"Header Object", nullptr, nullptr, nullptr},
    {"render::AnimationController", &M3G_Loader::parseAnimationController, &M3G_Loader::isAnimationController,
     &M3G_Loader::writeAnimationController},
    {"render::AnimationTrack", &M3G_Loader::parseAnimationTrack, &M3G_Loader::isAnimationTrack,
     &M3G_Loader::writeAnimationTrack},
    {"render::Appearance", &M3G_Loader::parseAppearance, &M3G_Loader::isAppearance,
     &M3G_Loader::writeAppearance},
    {"render::Background", &M3G_Loader::parseBackground, &M3G_Loader::isBackground,
     &M3G_Loader::writeBackground},
    {"render::Camera", &M3G_Loader::parseCamera, &M3G_Loader::isCamera, &M3G_Loader::writeCamera},
    {"render::CompositingMode", &M3G_Loader::parseCompositingMode, &M3G_Loader::isCompositingMode,
     &M3G_Loader::writeCompositingMode},
    {"render::Fog", &M3G_Loader::parseFog, &M3G_Loader::isFog, &M3G_Loader::writeFog},
    {"render::PolygonMode", &M3G_Loader::parsePolygonMode, &M3G_Loader::isPolygonMode,
     &M3G_Loader::writePolygonMode},
    {"render::Group", &M3G_Loader::parseGroup, &M3G_Loader::isGroup, &M3G_Loader::writeGroup},
    {"render::Image2D", &M3G_Loader::parseImage2D, &M3G_Loader::isImage2D, &M3G_Loader::writeImage2D},
    {"render::TriangleStripArray", &M3G_Loader::parseTriangleStripArray, &M3G_Loader::isTriangleStripArray,
     &M3G_Loader::writeTriangleStripArray},
    {"render::Light", &M3G_Loader::parseLight, &M3G_Loader::isLight, &M3G_Loader::writeLight},
    {"render::Material", &M3G_Loader::parseMaterial, &M3G_Loader::isMaterial, &M3G_Loader::writeMaterial},
    {"render::Mesh", &M3G_Loader::parseMesh, &M3G_Loader::isMesh, &M3G_Loader::writeMesh},
    {"render::MorphingMesh", &M3G_Loader::parseMorphingMesh, &M3G_Loader::isMorphingMesh,
     &M3G_Loader::writeMorphingMesh},
    {"render::SkinnedMesh", &M3G_Loader::parseSkinnedMesh, &M3G_Loader::isSkinnedMesh,
     &M3G_Loader::writeSkinnedMesh},
    {"render::Texture2D", &M3G_Loader::parseTexture2D, &M3G_Loader::isTexture2D, &M3G_Loader::writeTexture2D},
    {"render::Sprite", &M3G_Loader::parseSprite, &M3G_Loader::isSprite, &M3G_Loader::writeSprite},
    {"render::KeyframeSequence", &M3G_Loader::parseKeyframeSequence, &M3G_Loader::isKeyframeSequence,
     &M3G_Loader::writeKeyframeSequence},
    {"render::VertexArray", &M3G_Loader::parseVertexArray, &M3G_Loader::isVertexArray,
     &M3G_Loader::writeVertexArray},
    {"render::VertexBuffer", &M3G_Loader::parseVertexBuffer, &M3G_Loader::isVertexBuffer,
     &M3G_Loader::writeVertexBuffer},
    {"render::World", &M3G_Loader::parseWorld, &M3G_Loader::isWorld, &M3G_Loader::writeWorld},
};

// ---------------------------------------------------------------------------
// Checks

void M3G_Loader::checkUserParameters(const M3G_Object3DRecord& record) {
    // Serves both directions: parseObject3D calls it on a record just read, writeObject3D on one
    // just filled. No parameters at all is valid.
    if (record.userParameterCount == 0)
        return;
    // The count field and the vector are stored apart, and setToClass goes by the vector, so a
    // difference would lose or invent parameters.
    if (record.userParameterCount != static_cast<unsigned int>(record.userParameters.size))
        parseError("User parameters count mismatch.");
    for (int i = 0; i < record.userParameters.size; ++i)
        if (record.userParameters[i].length != static_cast<unsigned int>(record.userParameters[i].value.size))
            parseError("User parameters size mismatch.");
}

// Tells errors from oddities: a target outside the accepted values throws, while a reference that
// does not match its target is logged and kept. Used when nodes are read and again by
// writeNodeRecords. The z side takes Z_AXIS and the y side Y_AXIS; ORIGIN and NONE go for both.
void M3G_Loader::validateNodeAlignment(const M3G_NodeRecord& record) {
    if (record.zTarget != Node::Z_AXIS && record.zTarget != Node::ORIGIN && record.zTarget != Node::NONE)
        parseError("Node aligment: Invalid z-target axis");
    if (record.yTarget != Node::Y_AXIS && record.yTarget != Node::ORIGIN && record.yTarget != Node::NONE)
        parseError("Node aligment: Invalid y-target axis");
    // Index 0 leaves the node's reference as it was, so an axis target without a reference object
    // is usable but worth a note in the log.
    if (record.zTarget == Node::Z_AXIS && record.zReference == 0)
        parseWarning("Node aligment: z-axis reference object is 0 when z-target is Z_AXIS");
    if (record.yTarget == Node::Y_AXIS && record.yReference == 0)
        parseWarning("Node aligment: y-axis reference object is 0 when y-target is Y_AXIS");
    // A reference given with ORIGIN is still resolved and stored by setToClass, so it is reported
    // and not dropped.
    if (record.zTarget == Node::ORIGIN && record.zReference != 0)
        parseWarning("Node aligment: z-axis reference object is not 0 when z-target is ORIGIN");
    if (record.yTarget == Node::ORIGIN && record.yReference != 0)
        parseWarning("Node aligment: y-axis reference object is not 0 when y-target is ORIGIN");
}

// A mesh needs a vertex buffer and at least one submesh with both an index buffer and an
// appearance. These indices are tested for 0 here, so the error names the missing part before
// resolveMeshParts looks it up. When writing, a part that is null has become index 0 and is caught
// in the same way.
void M3G_Loader::validateMesh(const M3G_MeshRecord& record) {
    if (record.vertexBuffer == 0)
        parseError("Vertex buffer not specified for mesh.");
    if (record.submeshCount == 0)
        parseError("Submeshes not specified for mesh.");
    // resolveMeshParts goes through the vector, so the vector has to hold as many submeshes as the
    // record declares.
    if (record.submeshCount != static_cast<unsigned int>(record.submeshes.size))
        parseError("Submesh cout did not match to array size.");
    for (int i = 0; i < record.submeshes.size; ++i) {
        if (record.submeshes[i].indexBuffer == 0)
            parseError("Not all index buffers are specified for mesh.");
        if (record.submeshes[i].appearance == 0)
            parseError("Not all appearances are specified for mesh.");
    }
}

// Checks what can be seen from the record alone and logs the transform references. Their vertex
// ranges are checked in parseSkinnedMesh, where the vertex count is known.
void M3G_Loader::validateSkinnedMesh(const M3G_SkinnedMeshRecord& record) {
    if (record.skeleton == 0)
        parseError("No skeleton set for SkinnedMesh.");
    core::Debug::log(4, "SkinnedMesh:\n");
    core::Debug::log(4, "  Skeleton: %d\n", static_cast<int>(record.skeleton));
    if (record.transformReferenceCount != static_cast<unsigned int>(record.transformReferences.size))
        parseError("Size mismatch in SkinnedMesh transform reference count.");
    for (int i = 0; i < record.transformReferences.size; ++i) {
        const M3G_TransformReference& reference = record.transformReferences[i];
        core::Debug::log(4, "  transformNode:%d, weight:%d, firstVertex:%d, vertexCount:%d\n",
                         static_cast<int>(reference.transformNode), reference.weight,
                         static_cast<int>(reference.firstVertex), static_cast<int>(reference.vertexCount));
    }
}

// Accepts the three encodings that list their indices one by one: 128 with 32-bit, 129 with 8-bit
// and 130 with 16-bit values. The array that belongs to the encoding must not be empty.
// parseTriangleStripArray relies on this when it treats whatever is neither 128 nor 129 as 130.
void M3G_Loader::validateTriangleStripArray(const M3G_TriangleStripArrayRecord& record) {
    if (record.stripLengths.size == 0)
        parseError("Strip Lengths are 0 in TriangleStripArray.");
    if (record.encoding == 128) {
        if (record.rawIndices.size == 0)
            parseError("Raw indices length is 0 in TriangleStripArray.");
    } else if (record.encoding == 129) {
        if (record.byteIndices.size == 0)
            parseError("Byte indices length is 0 in TriangleStripArray.");
    } else if (record.encoding == 130) {
        if (record.shortIndices.size == 0)
            parseError("Uint16 indices length is 0 in TriangleStripArray.");
    } else {
        parseError("Unsupported encoding in TriangleStripArray.");
    }
}

// Checks the shape of a vertex array for reading and for writing. The component count is tested
// before the divisions below, so a count of 0 does not reach them.
void M3G_Loader::validateVertexArray(const M3G_VertexArrayRecord& record) {
    if (record.vertexCount == 0)
        parseError("Zero vertex count in vertex array.");
    if (record.componentCount < 2 || record.componentCount > 4)
        parseError("Component Count out of range.");
    if (record.componentSize != 1 && record.componentSize != 2)
        parseError("Component size out of range.");
    if (record.encoding != 0 && record.encoding != 1)
        parseError("Invalid component encoding");
    // One value per component: 12 bytes with 3 components make 4 vertices. Too few values would
    // let setToClass hand over an array that ends before the last vertex.
    if (record.componentSize == 1) {
        if (record.byteValues.size / record.componentCount != record.vertexCount)
            parseError("Byte vertex array data count did not match vertex count.");
    } else if (record.shortValues.size / record.componentCount != record.vertexCount) {
        parseError("Uint16 vertex array data count did not match vertex count.");
    }
}

// The tests on filters and blending are ranges and so depend on the numeric order of the
// constants. When writing, a value that does not fit a byte arrives here as 0, and a texture
// without an image arrives with index 0.
void M3G_Loader::validateTexture2D(const M3G_Texture2DRecord& record) {
    if (record.image == 0)
        parseError("No image set for texture.");
    if (record.levelFilter < Texture2D::FILTER_BASE_LEVEL || record.levelFilter > Texture2D::FILTER_NEAREST)
        parseError("Unknown level filter.");
    if (record.imageFilter < Texture2D::FILTER_BASE_LEVEL || record.imageFilter > Texture2D::FILTER_NEAREST)
        parseError("Unknown image filter.");
    if (record.wrappingS != Texture2D::WRAP_CLAMP && record.wrappingS != Texture2D::WRAP_REPEAT)
        parseError("Unknown s-wrapping type.");
    if (record.wrappingT != Texture2D::WRAP_CLAMP && record.wrappingT != Texture2D::WRAP_REPEAT)
        parseError("Unknown t-wrapping type.");
    if (record.blending < Texture2D::FUNC_ADD || record.blending > Texture2D::FUNC_REPLACE)
        parseError("Unknown blending type.");
}

namespace {

// This table and the two after it are indexed by the encoding number, so their order matters.
// checkKeyframes is called with 0, 1 and 2, which is as far as they go.
const char* const OTHER_ENCODINGS[] = {
    "Other encoding arrays have values when encoding is 0 in KeyframeSequence.",
    "Other encoding arrays have values when encoding is 1 in KeyframeSequence.",
    "Other encoding arrays have values when encoding is 2 in KeyframeSequence."};
const char* const KEYFRAME_COUNTS[] = {
    "Keyframe count did not matched in Keyframe sequence (encoding 0). Possible bug in Movra3D.",
    "Keyframe count did not matched in Keyframe sequence (encoding 1). Possible bug in Movra3D.",
    "Keyframe count did not matched in Keyframe sequence (encoding 2). Possible bug in Movra3D."};
const char* const COMPONENT_COUNTS[] = {"Component count did not matched in keyframe sequence values array "
                                        "(encoding 0). Possible bug in Movra3D.",
                                        "Component count did not matched in keyframe sequence values array "
                                        "(encoding 1). Possible bug in Movra3D.",
                                        "Component count did not matched in keyframe sequence values array "
                                        "(encoding 2). Possible bug in Movra3D."};

// The three checks of one encoding's keyframes.
template <class Keyframe>
void checkKeyframes(int encoding, bool othersPresent, const core::Vector<Keyframe>& keyframes,
                    const M3G_KeyframeSequenceRecord& record) {
    // A record holds one array per encoding and just the one that the encoding names may have
    // entries. That array then needs one entry per declared keyframe, and each entry one value per
    // component, since setToClass reads values up to the component count without a further test.
    if (othersPresent)
        M3G_Loader::parseError(OTHER_ENCODINGS[encoding]);
    if (static_cast<unsigned int>(keyframes.size) != record.keyframeCount)
        M3G_Loader::parseError(KEYFRAME_COUNTS[encoding]);
    for (int k = 0; k < keyframes.size; ++k)
        if (static_cast<unsigned int>(keyframes[k].values.size) != record.componentCount)
            M3G_Loader::parseError(COMPONENT_COUNTS[encoding]);
}

} // namespace

// Checks the whole record before a sequence is built from it, or before it is written. The order
// counts: signs first, then the array that the encoding names, and the key times last, because
// reading them needs the array to have the declared size.
void M3G_Loader::validateKeyframeSequence(const M3G_KeyframeSequenceRecord& record) {
    // The file's unsigned numbers are taken as int, as the engine does. A count of 2^31 or more
    // becomes negative and fails the tests below together with 0.
    int keyframeCount = static_cast<int>(record.keyframeCount);
    int componentCount = static_cast<int>(record.componentCount);
    if (keyframeCount <= 0)
        parseError("Keyframe count is less than or equal to zero in KeyframeSequence.");
    if (componentCount <= 0)
        parseError("Component count is less than or equal to zero in KeyframeSequence.");
    if (record.interpolation < KeyframeSequence::LINEAR || record.interpolation > KeyframeSequence::STEP)
        parseError("Invalid interpolation type in KeyframeSequence.");
    if (record.repeatMode != KeyframeSequence::CONSTANT && record.repeatMode != KeyframeSequence::LOOP)
        parseError("Invalid repeat mode in KeyframeSequence.");
    // The same reading as for the counts: a duration of 2^31 or more is negative as an int. Zero
    // passes.
    if (static_cast<int>(record.duration) < 0)
        parseError("Duration less than zero in KeyframeSequence.");
    // A sequence has a keyframe array for each of the three encodings; these flags tell which ones
    // are filled, so that a second filled array can be refused.
    bool floats = record.float32Keyframes.size != 0;
    bool bytes = record.byteKeyframes.size != 0;
    bool words = record.uint16Keyframes.size != 0;
    if (record.encoding == 0)
        checkKeyframes(0, bytes || words, record.float32Keyframes, record);
    else if (record.encoding == 1)
        checkKeyframes(1, floats || words, record.byteKeyframes, record);
    else if (record.encoding == 2)
        checkKeyframes(2, floats || bytes, record.uint16Keyframes, record);
    else
        parseError("Unknown KeyframeSequence encoding.");
    // Beyond the format's own checks: the engine interpolates quaternions of
    // four components, and the valid range and key times index the keyframes.
    if (componentCount > 16)
        parseError("Component count is greater than 16 in KeyframeSequence.");
    // SLERP and SQUAD work on quaternions, so a sequence of 3 components with one of them is
    // refused, while LINEAR takes any count up to 16.
    if ((record.interpolation == KeyframeSequence::SLERP ||
         record.interpolation == KeyframeSequence::SQUAD) &&
        componentCount != 4)
        parseError("Component count is not 4 for SLERP or SQUAD interpolation in KeyframeSequence.");
    // Both ends are indices of keyframes: with 5 keyframes 0 to 4 are accepted. The two are not
    // compared with each other, so a first index greater than the last one passes.
    if (record.validRangeFirst >= record.keyframeCount || record.validRangeLast >= record.keyframeCount)
        parseError("Valid range is outside the keyframes in KeyframeSequence.");
    unsigned int previous = 0;
    for (unsigned int k = 0; k < record.keyframeCount; ++k) {
        // The encoding is known to be 0, 1 or 2 here, so the last branch is encoding 2.
        // checkKeyframes has made sure that the chosen array has keyframeCount entries.
        unsigned int time = record.encoding == 0   ? record.float32Keyframes[static_cast<int>(k)].time
                            : record.encoding == 1 ? record.byteKeyframes[static_cast<int>(k)].time
                                                   : record.uint16Keyframes[static_cast<int>(k)].time;
        // Compared as int, because that is the type in which setToClass hands the times to the
        // sequence. Equal neighbours pass: 0, 10, 10, 20 is accepted, 0, 10, 5 is not. The first
        // time has nothing before it to be compared with.
        if (k > 0 && static_cast<int>(time) < static_cast<int>(previous))
            parseError("Keyframe times decrease in KeyframeSequence.");
        previous = time;
    }
}

// ---------------------------------------------------------------------------
// Base records

void M3G_Loader::parseObject3D(Object3D* object) {
    // Reads the part with which the record of an engine object begins. It has to be the first read
    // from the chunk, since the fields follow each other without any marks.
    M3G_Object3DRecord record;
    M3G_deserializeObject3D(*stream, record);
    checkUserParameters(record);
    setToClass(object, record);
}

// Attaches the animation tracks, the user ID and the user parameters. The tracks are found through
// the object table and so have to stand earlier in the file.
void M3G_Loader::setToClass(Object3D* object, const M3G_Object3DRecord& record) {
    for (int i = 0; i < record.animationTracks.size; ++i) {
        core::Ref<AnimationTrack> track = getReference<AnimationTrack>(record.animationTracks[i]);
        object->addAnimationTrack(track);
    }
    object->setUserID(static_cast<int>(record.userID));
    // Without parameters the object's userObject is left alone, so it does not get an empty table.
    if (record.userParameters.size == 0)
        return;
    // Sized for the number of parameters, with 0.75 as the load factor of the hash table.
    core::Ref<Object3D::UserParameters> table = new ("render::M3G_Loader::setToClass", __LINE__)
        Object3D::UserParameters(record.userParameters.size, 0.75f);
    for (int i = 0; i < record.userParameters.size; ++i) {
        const M3G_UserParameter& parameter = record.userParameters[i];
        core::Vector<char> bytes;
        bytes.setSize(parameter.value.size);
        // The record holds unsigned bytes while the table stores char vectors; the cast keeps the
        // bit pattern, and getFromClass turns it back when writing.
        for (int b = 0; b < parameter.value.size; ++b)
            bytes[b] = static_cast<char>(parameter.value[b]);
        table->insert(static_cast<int>(parameter.parameterID), bytes);
    }
    // The same slot is read again by getFromClass, which writes user parameters just when it finds
    // a table of this type there.
    object->userObject = table.get();
}

void M3G_Loader::parseTransformable(Transformable* transformable) {
    // The second part of a node's or a texture's record, read right after the Object3D part.
    M3G_TransformableRecord record;
    M3G_deserializeTransformable(*stream, record);
    setToClass(transformable, record);
}

// The two parts are independent, and a record may carry one, both or neither. What is missing
// leaves the object as its constructor made it.
void M3G_Loader::setToClass(Transformable* transformable, const M3G_TransformableRecord& record) {
    if (record.hasComponentTransform) {
        transformable->setTranslation(record.translation[0], record.translation[1], record.translation[2]);
        transformable->setScale(record.scale[0], record.scale[1], record.scale[2]);
        // The record gives the rotation as an angle, in degrees, followed by its axis.
        transformable->setOrientation(record.orientationAngle, record.orientationAxis[0],
                                      record.orientationAxis[1], record.orientationAxis[2]);
    }
    // The file stores the matrix row by row and the engine column by column, hence the transposing
    // setter. The writer makes the same exchange in its own loop.
    if (record.hasGeneralTransform)
        transformable->setTransformTransposed(record.transform);
}

// Reads the node part, which follows the Transformable part. The targets are checked just when the
// record has an alignment, since otherwise setToClass does not use them.
void M3G_Loader::parseNode(Node* node) {
    M3G_NodeRecord record;
    M3G_deserializeNode(*stream, record);
    if (record.hasAlignment)
        validateNodeAlignment(record);
    setToClass(node, record);
}

void M3G_Loader::setToClass(Node* node, const M3G_NodeRecord& record) {
    node->renderingEnabled = record.renderingEnabled;
    node->pickingEnabled = record.pickingEnabled;
    node->scope = static_cast<int>(record.scope);
    // Maps the byte to 0 to 1: 255 gives 1.0 and 51 gives 0.2.
    node->alphaFactor = record.alphaFactor / 255.0f;
    // Without an alignment the targets and references of the node keep their initial values.
    if (!record.hasAlignment)
        return;
    node->zTarget = record.zTarget;
    node->yTarget = record.yTarget;
    // Index 0 means no reference object and must not reach getReference, which refuses it. Looking
    // the node up also marks it as referenced, so it is not returned as a root.
    if (record.zReference != 0)
        node->zReference = getReference<Node>(record.zReference).get();
    if (record.yReference != 0)
        node->yReference = getReference<Node>(record.yReference).get();
}

// ---------------------------------------------------------------------------
// Nodes

int M3G_Loader::nodeHeight(Node* node) {
    // Gives the number of levels from this node down: 1 for a node without children, 2 for a group
    // that holds just a mesh. Finished groups and skinned meshes have their height stored, so
    // checking a new parent does not walk the whole tree below it again.
    std::unordered_map<const Node*, int>::const_iterator known = nodeHeights.find(node);
    if (known != nodeHeights.end())
        return known->second;
    int height = 1;
    // A group is one level higher than its highest child. The recursion normally ends at the
    // children, whose heights are stored already; nodes from another file are not in this loader's
    // map and are walked through.
    if (Group* group = dynamic_cast<Group*>(node)) {
        for (int i = 0; i < group->children.size; ++i) {
            int below = nodeHeight(group->children[i]);
            if (below + 1 > height)
                height = below + 1;
        }
    }
    // The skeleton hangs below its mesh like a child and counts as a level, although it is not in
    // a children list.
    if (SkinnedMesh* mesh = dynamic_cast<SkinnedMesh*>(node)) {
        if (mesh->skeleton) {
            int below = nodeHeight(mesh->skeleton);
            if (below + 1 > height)
                height = below + 1;
        }
    }
    // The result is not stored here. A group that is still being filled would keep too small a
    // height; the callers store it once the node is complete.
    return height;
}

// Has to be called before addChild. It keeps the nodes a tree: no node below itself, one parent
// per node, and no path longer than MAX_NODE_DEPTH, which bounds recursive walks over the tree.
void M3G_Loader::checkNewChild(Node* parent, Node* child) {
    int depth = 0;
    // Walks from the new parent up to the top, counting levels with the parent included. Meeting
    // the child on the way means it is an ancestor of its future parent. A group that is being
    // parsed has no parent yet, so the depth is 1 there.
    for (Node* node = parent; node; node = node->parent) {
        if (node == child)
            parseError("Node can not be added below itself.");
        ++depth;
    }
    if (child->parent)
        parseError("Node already has a parent.");
    // The longest path after adding is the levels above the child plus the levels from the child
    // down: a depth of 1 and a child of height 3 make 4.
    if (depth + nodeHeight(child) > MAX_NODE_DEPTH)
        parseError("Node hierarchy is too deep.");
}

// Shows the pattern of the node parsers: make the object, then read the Object3D, Transformable
// and Node parts and the object's own fields. The order of the calls is the order of the bytes in
// the chunk, so they cannot be exchanged.
core::Ref<Object3D> M3G_Loader::parseCamera() {
    core::Ref<Camera> camera = new ("render::M3G_Loader::parseCamera", __LINE__) Camera();
    parseObject3D(camera);
    parseTransformable(camera);
    parseNode(camera);
    M3G_CameraRecord record;
    M3G_deserializeCamera(*stream, record);
    // Makes sure that one of the three branches in setProjection applies; with another type the
    // camera would silently keep its default projection.
    if (record.projectionType != Camera::GENERIC && record.projectionType != Camera::PARALLEL &&
        record.projectionType != Camera::PERSPECTIVE)
        parseError("Camera projection type not correct.");
    setToClass(camera, record);
    return camera.get();
}

// Setting a projection can throw an ArithmeticException. It is caught here and leaves through
// parseError, so that it reaches the caller of load as an IOException with the name of the file.
void M3G_Loader::setToClass(Camera* camera, const M3G_CameraRecord& record) {
    try {
        setProjection(camera, record);
    } catch (const ArithmeticException&) {
        // Near and far too close for a projection.
        parseError("Camera near and far planes are equal.");
    }
}

void M3G_Loader::setProjection(Camera* camera, const M3G_CameraRecord& record) {
    if (record.projectionType == Camera::GENERIC) {
        // The record's matrix is in the row order of the file.
        camera->setGeneric(record.projectionMatrix);
    } else if (record.projectionType == Camera::PARALLEL) {
        camera->setParallel(record.fovy, record.aspectRatio, record.nearPlane, record.farPlane);
    } else if (record.projectionType == Camera::PERSPECTIVE) {
        // The fields go in first, because computeProjectionMatrix takes no arguments and works
        // from the camera's own fields.
        camera->projectionType = Camera::PERSPECTIVE;
        camera->fovy = record.fovy;
        camera->aspectRatio = record.aspectRatio;
        camera->nearPlane = record.nearPlane;
        camera->farPlane = record.farPlane;
        camera->computeProjectionMatrix();
    }
}

core::Ref<Object3D> M3G_Loader::parseLight() {
    core::Ref<Light> light = new ("render::M3G_Loader::parseLight", __LINE__) Light();
    parseObject3D(light);
    parseTransformable(light);
    parseNode(light);
    M3G_LightRecord record;
    M3G_deserializeLight(*stream, record);
    // A range test, so it depends on the light modes being numbered without gaps from AMBIENT to
    // SPOT.
    if (record.mode < Light::AMBIENT || record.mode > Light::SPOT)
        parseError("The Light mode field does not hold a valid enumerated value, as specified in the class "
                   "definition.");
    setToClass(light, record);
    return light.get();
}

void M3G_Loader::setToClass(Light* light, const M3G_LightRecord& record) {
    light->mode = record.mode;
    light->constantAttenuation = record.constantAttenuation;
    light->linearAttenuation = record.linearAttenuation;
    light->quadraticAttenuation = record.quadraticAttenuation;
    // The file gives a light's colour as three bytes without alpha; the top byte of the packed
    // value stays 0.
    light->color = rgb(record.color);
    light->intensity = record.intensity;
    light->spotAngle = record.spotAngle;
    light->spotExponent = record.spotExponent;
}

// Reads a group: the common node parts, then a count and as many object indices for the children.
// The children have to stand before the group in the file.
core::Ref<Object3D> M3G_Loader::parseGroup() {
    core::Ref<Group> group = new ("render::M3G_Loader::parseGroup", __LINE__) Group();
    parseObject3D(group);
    parseTransformable(group);
    parseNode(group);
    M3G_GroupRecord record;
    M3G_deserializeUInt32Array(*stream, record.childCount, record.children);
    setToClass(group, record);
    return group.get();
}

// Resolves and attaches the children in file order. An index listed twice is refused the second
// time, because the node has a parent by then.
void M3G_Loader::setToClass(Group* group, const M3G_GroupRecord& record) {
    for (int i = 0; i < record.children.size; ++i) {
        core::Ref<Node> child = getReference<Node>(record.children[i]);
        // Checked for each child just before it is added, as every added child changes what the
        // next check sees.
        checkNewChild(group, child);
        group->addChild(child);
    }
    // Stored after the last child, when the height no longer changes. The right side has to be
    // evaluated first, as C++17 orders it: the index operator adds an entry of 0, which nodeHeight
    // would otherwise find and return.
    nodeHeights[group] = nodeHeight(group);
}

// A world is read as a group followed by two more indices, so it goes through the group's code for
// its children and then reads its own record.
core::Ref<Object3D> M3G_Loader::parseWorld() {
    core::Ref<World> world = new ("render::M3G_Loader::parseWorld", __LINE__) World();
    parseObject3D(world);
    parseTransformable(world);
    parseNode(world);
    M3G_GroupRecord group;
    M3G_deserializeUInt32Array(*stream, group.childCount, group.children);
    // The cast selects the overload for groups; the one for worlds takes another record.
    setToClass(static_cast<Group*>(world), group);
    parseWorldRecord(world);
    return world.get();
}

// Two object indices close the chunk of a world: the active camera and the background.
void M3G_Loader::parseWorldRecord(World* world) {
    M3G_WorldRecord record;
    stream->readInt32(record.activeCamera);
    stream->readInt32(record.background);
    setToClass(world, record);
}

void M3G_Loader::setToClass(World* world, const M3G_WorldRecord& record) {
    // A world may lack a camera or a background: index 0 leaves the member unset.
    if (record.activeCamera != 0)
        world->activeCamera = getReference<Camera>(record.activeCamera);
    if (record.background != 0)
        world->background = getReference<Background>(record.background);
}

// ---------------------------------------------------------------------------
// Meshes

void M3G_Loader::readMeshBase(M3G_Object3DRecord& object, M3G_TransformableRecord& transformable,
                              M3G_NodeRecord& node, M3G_MeshRecord& mesh) {
    // Reads the common parts of a mesh into records without building anything. The constructors of
    // the mesh classes need the vertex buffer, index buffers and appearances, whose indices come
    // after the base parts, so the base records are kept and applied later by applyMeshBase.
    M3G_deserializeObject3D(*stream, object);
    checkUserParameters(object);
    M3G_deserializeTransformable(*stream, transformable);
    M3G_deserializeNode(*stream, node);
    if (node.hasAlignment)
        validateNodeAlignment(node);
    M3G_deserializeMesh(*stream, mesh);
    // Comes before resolveMeshParts, which takes for granted that the indices of the mesh are not
    // 0.
    validateMesh(mesh);
}

void M3G_Loader::resolveMeshParts(const M3G_MeshRecord& record, core::Ref<VertexBuffer>& vertexBuffer,
                                  core::Vector<core::Ref<IndexBuffer>>& indexBuffers,
                                  core::Vector<core::Ref<Appearance>>& appearances) {
    // Turns the indices of the mesh record into objects. Both vectors grow together, so entry i of
    // each belongs to submesh i.
    for (int i = 0; i < record.submeshes.size; ++i) {
        indexBuffers.push_back(getReference<IndexBuffer>(record.submeshes[i].indexBuffer));
        appearances.push_back(getReference<Appearance>(record.submeshes[i].appearance));
    }
    vertexBuffer = getReference<VertexBuffer>(record.vertexBuffer);
    // The vertex count needed below is that of the vertex buffer, and a buffer without positions
    // has nothing to draw.
    if (!vertexBuffer->positions)
        parseError("Vertex buffer of mesh has no positions.");
    // The index buffers and the vertex buffer are separate objects of the file, so this is the
    // first place where the indices can be held against the vertices.
    int vertexCount = vertexBuffer->getVertexCount();
    for (int i = 0; i < indexBuffers.size; ++i) {
        const core::Vector<unsigned short>& indices = indexBuffers[i]->indices;
        // With 4 vertices the indices 0 to 3 pass and 4 is refused. An index beyond the end would
        // make drawing read past the vertex data.
        for (int k = 0; k < indices.size; ++k)
            if (indices[k] >= vertexCount)
                parseError("Vertex index out of range of the vertex buffer of mesh.");
    }
}

void M3G_Loader::applyMeshBase(Mesh* mesh, const M3G_Object3DRecord& object,
                               const M3G_TransformableRecord& transformable, const M3G_NodeRecord& node) {
    // Applies the records that readMeshBase kept. The casts pick the overload for each base class,
    // in the same order in which the other parsers apply these parts.
    setToClass(static_cast<Object3D*>(mesh), object);
    setToClass(static_cast<Transformable*>(mesh), transformable);
    setToClass(static_cast<Node*>(mesh), node);
}

// The mesh parsers work in four steps: read the records, resolve the parts, construct the mesh
// from them, then apply the base records to it.
core::Ref<Object3D> M3G_Loader::parseMesh() {
    M3G_Object3DRecord object;
    M3G_TransformableRecord transformable;
    M3G_NodeRecord node;
    M3G_MeshRecord record;
    readMeshBase(object, transformable, node, record);
    core::Ref<VertexBuffer> vertexBuffer;
    core::Vector<core::Ref<IndexBuffer>> indexBuffers;
    core::Vector<core::Ref<Appearance>> appearances;
    resolveMeshParts(record, vertexBuffer, indexBuffers, appearances);
    core::Ref<Mesh> mesh =
        new ("render::M3G_Loader::parseMesh", __LINE__) Mesh(vertexBuffer, indexBuffers, appearances);
    applyMeshBase(mesh, object, transformable, node);
    return mesh.get();
}

core::Ref<Object3D> M3G_Loader::parseMorphingMesh() {
    M3G_Object3DRecord object;
    M3G_TransformableRecord transformable;
    M3G_NodeRecord node;
    M3G_MeshRecord record;
    readMeshBase(object, transformable, node, record);
    // Read before anything is resolved: the bytes follow the mesh record directly, and resolving
    // reads nothing from the chunk.
    M3G_MorphingMeshRecord morphing;
    M3G_deserializeMorphingMesh(*stream, morphing);
    core::Ref<VertexBuffer> vertexBuffer;
    core::Vector<core::Ref<IndexBuffer>> indexBuffers;
    core::Vector<core::Ref<Appearance>> appearances;
    resolveMeshParts(record, vertexBuffer, indexBuffers, appearances);
    core::Vector<core::Ref<VertexBuffer>> targets;
    // Morph targets are required references: an index of 0 is refused by getReference. They keep
    // the order of the record, to which the weights refer.
    for (int i = 0; i < morphing.morphTargets.size; ++i)
        targets.push_back(getReference<VertexBuffer>(morphing.morphTargets[i].morphTarget));
    core::Ref<MorphingMesh> mesh = new ("render::M3G_Loader::parseMorphingMesh", __LINE__)
        MorphingMesh(vertexBuffer, indexBuffers, appearances, targets);
    applyMeshBase(mesh, object, transformable, node);
    // Sets the weights after the constructor has taken the targets.
    setToClass(mesh, morphing);
    return mesh.get();
}

void M3G_Loader::setToClass(MorphingMesh* mesh, const M3G_MorphingMeshRecord& record) {
    // Weight i belongs to morph target i, so the vector is sized to the number of targets.
    mesh->morphWeights.setSize(record.morphTargets.size);
    for (int i = 0; i < record.morphTargets.size; ++i)
        mesh->morphWeights[i] = record.morphTargets[i].initialWeight;
}

// Adds to the steps of parseMesh a skeleton and transform references that bind ranges of vertices
// to bones. All checks are made before the mesh is constructed.
core::Ref<Object3D> M3G_Loader::parseSkinnedMesh() {
    M3G_Object3DRecord object;
    M3G_TransformableRecord transformable;
    M3G_NodeRecord node;
    M3G_MeshRecord record;
    readMeshBase(object, transformable, node, record);
    M3G_SkinnedMeshRecord skinned;
    M3G_deserializeSkinnedMesh(*stream, skinned);
    validateSkinnedMesh(skinned);
    core::Ref<VertexBuffer> vertexBuffer;
    core::Vector<core::Ref<IndexBuffer>> indexBuffers;
    core::Vector<core::Ref<Appearance>> appearances;
    resolveMeshParts(record, vertexBuffer, indexBuffers, appearances);
    // The skeleton has to be a group, or an object of a class derived from it.
    core::Ref<Group> skeleton = getReference<Group>(skinned.skeleton);
    // The mesh takes the skeleton for itself. One that already hangs in a group or belongs to
    // another mesh would end up with two parents.
    if (skeleton->parent)
        parseError("Node already has a parent.");
    // The 1 is the level of the mesh itself, which stands above the skeleton. checkNewChild is not
    // used here, because the mesh does not exist yet.
    if (nodeHeight(skeleton) + 1 > MAX_NODE_DEPTH)
        parseError("Node hierarchy is too deep.");
    unsigned long long vertexCount = static_cast<unsigned long long>(vertexBuffer->getVertexCount());
    for (int i = 0; i < skinned.transformReferences.size; ++i) {
        const M3G_TransformReference& reference = skinned.transformReferences[i];
        // The sum is made in 64 bits, since two 32-bit numbers from the file could wrap to a small
        // one. With 10 vertices a first vertex of 8 and a count of 2 pass, and a count of 3 is
        // refused.
        if (static_cast<unsigned long long>(reference.firstVertex) + reference.vertexCount > vertexCount)
            parseError("Transform reference vertices out of range in SkinnedMesh.");
    }
    core::Ref<SkinnedMesh> mesh = new ("render::M3G_Loader::parseSkinnedMesh", __LINE__)
        SkinnedMesh(vertexBuffer, indexBuffers, appearances, skeleton);
    applyMeshBase(mesh, object, transformable, node);
    setToClass(mesh, skinned);
    // Stored when the skeleton is in place, so that a group which later takes this mesh as a child
    // finds its height. As in the group's case, the right side has to run before the index
    // operator adds the entry.
    nodeHeights[mesh.get()] = nodeHeight(mesh);
    return mesh.get();
}

// Binds each reference to its bone. The ranges were checked against the vertex count in
// parseSkinnedMesh, so first vertex and count fit an int here.
void M3G_Loader::setToClass(SkinnedMesh* mesh, const M3G_SkinnedMeshRecord& record) {
    for (int i = 0; i < record.transformReferences.size; ++i) {
        const M3G_TransformReference& reference = record.transformReferences[i];
        core::Ref<Node> bone = getReference<Node>(reference.transformNode);
        mesh->addTransform(bone, reference.weight, static_cast<int>(reference.firstVertex),
                           static_cast<int>(reference.vertexCount));
    }
}

core::Ref<Object3D> M3G_Loader::parseSprite() {
    parseError("No implementation yet.");
}

// ---------------------------------------------------------------------------
// Geometry

core::Ref<Object3D> M3G_Loader::parseTriangleStripArray() {
    // Reads triangle strips in one of three index widths, brings the indices to 16 bits and puts a
    // triangle list into the table. Meshes that refer to this object therefore see a list and not
    // the strips of the file.
    M3G_Object3DRecord object;
    M3G_deserializeObject3D(*stream, object);
    checkUserParameters(object);
    M3G_TriangleStripArrayRecord record;
    M3G_deserializeTriangleStripArray(*stream, record);
    validateTriangleStripArray(record);

    core::Vector<unsigned short> indices;
    if (record.encoding == 128) {
        indices.setSize(record.rawIndices.size);
        for (int i = 0; i < record.rawIndices.size; ++i) {
            // The engine's indices are 16 bits wide, so the accepted values are 0 to 65535. A
            // larger one would be cut by the cast and point to another vertex.
            if (record.rawIndices[i] > 65535)
                parseError("Too big data in triangle strip. Values must be in range -32768 ... 32767");
            indices[i] = static_cast<unsigned short>(record.rawIndices[i]);
        }
    } else if (record.encoding == 129) {
        indices.setSize(record.byteIndices.size);
        for (int i = 0; i < record.byteIndices.size; ++i)
            indices[i] = record.byteIndices[i];
    } else {
        // Encoding 130, whose values already have the width of the engine;
        // validateTriangleStripArray has refused the rest.
        indices = record.shortIndices;
    }
    core::Vector<int> lengths;
    lengths.setSize(record.stripLengths.size);
    // 64 bits wide, so that many large lengths cannot wrap to a total that happens to match.
    unsigned long long total = 0;
    for (int i = 0; i < record.stripLengths.size; ++i) {
        if (record.stripLengths[i] == 0)
            parseError("Strip length is 0 in TriangleStripArray.");
        total += record.stripLengths[i];
        // The clamp keeps the value an int can hold. It does not change the outcome: a length that
        // needs clamping makes the total larger than the number of indices can be, and the test
        // below refuses the array.
        lengths[i] =
            static_cast<int>(record.stripLengths[i] < 0x7fffffffu ? record.stripLengths[i] : 0x7fffffffu);
    }
    // The strips cut the index list into pieces without gaps: lengths of 4 and 3 need exactly 7
    // indices. With a larger total the last strip would read past the end.
    if (total != static_cast<unsigned long long>(indices.size))
        parseError("Strip lengths do not add up to the index count in TriangleStripArray.");

    core::Ref<TriangleStripArray> strip = new ("render::M3G_Loader::parseTriangleStripArray", __LINE__)
        TriangleStripArray(lengths.size, lengths.data, indices.data, indices.size, IndexBuffer::USAGE_STATIC);
    setToClass(static_cast<Object3D*>(strip), object);
    // The strips are a step on the way; the list made from them is what is returned.
    core::Ref<TriangleListArray> list =
        TriangleListArray::convertTriangleStripArrayToTriangleListArray(strip);
    return list.get();
}

// Reads the values of one vertex attribute. The record is checked before the array is made,
// because its counts size the array.
core::Ref<Object3D> M3G_Loader::parseVertexArray() {
    M3G_Object3DRecord object;
    M3G_deserializeObject3D(*stream, object);
    checkUserParameters(object);
    M3G_VertexArrayRecord record;
    M3G_deserializeVertexArray(*stream, record);
    validateVertexArray(record);
    core::Ref<VertexArray> array = new ("render::M3G_Loader::parseVertexArray", __LINE__)
        VertexArray(record.vertexCount, record.componentCount, record.componentSize, 0);
    setToClass(static_cast<Object3D*>(array), object);
    // Fills in the values, which are still as they were in the file, possibly as differences.
    setToClass(array, record);
    return array.get();
}

namespace {

// Adds each component of the previous vertex, in the width of the values.
template <class T> void undoDeltas(core::Vector<T>& values, int vertexCount, int componentCount) {
    // The first vertex is stored in full, so the loop begins at the second. It has to run
    // forwards, as each vertex needs the restored one before it: with 2 components 10, 20, 1, 2,
    // 1, 2 become 10, 20, 11, 22, 12, 24.
    for (int v = 1; v < vertexCount; ++v)
        for (int c = 0; c < componentCount; ++c) {
            int i = v * componentCount + c;
            // The sum is made as an int and cut back to the width of the values, so differences
            // may wrap: for bytes 250 and a difference of 10 give 4.
            values[i] = static_cast<T>(values[i] + values[i - componentCount]);
        }
}

} // namespace

// Undoes the difference coding if there is any and hands the values to the array in their own
// width. Encoding 0 holds plain values, 1 holds differences to the previous vertex.
void M3G_Loader::setToClass(VertexArray* array, const M3G_VertexArrayRecord& record) {
    if (record.componentSize == 1) {
        // A copy, since the record is constant and undoDeltas changes the values in place.
        core::Vector<unsigned char> values(record.byteValues);
        if (record.encoding == 1)
            undoDeltas(values, record.vertexCount, record.componentCount);
        array->set(record.vertexCount, values.data);
    } else {
        core::Vector<short> values(record.shortValues);
        if (record.encoding == 1)
            undoDeltas(values, record.vertexCount, record.componentCount);
        array->set(record.vertexCount, values.data);
    }
}

// The buffer is created through Graphics3D with this loader's graphics object, so the renderer
// decides which kind of buffer it is.
core::Ref<Object3D> M3G_Loader::parseVertexBuffer() {
    core::Ref<VertexBuffer> buffer = Graphics3D::createNewVertexBuffer(graphics, VertexBuffer::USAGE_STATIC);
    parseObject3D(buffer);
    M3G_VertexBufferRecord record;
    M3G_deserializeVertexBuffer(*stream, record);
    setToClass(buffer, record);
    return buffer.get();
}

// Connects the vertex arrays to the buffer. An index of 0 leaves that attribute out; the others
// are tested for the component counts that the attribute allows, and at the end for a common
// number of vertices.
void M3G_Loader::setToClass(VertexBuffer* buffer, const M3G_VertexBufferRecord& record) {
    if (record.normals != 0) {
        core::Ref<VertexArray> normals = getReference<VertexArray>(record.normals);
        // A normal has the three parts x, y and z.
        if (normals->componentCount != 3)
            parseError("Component count is not 3 in normals data.");
        buffer->setNormals(normals);
    }
    if (record.colors != 0) {
        core::Ref<VertexArray> colors = getReference<VertexArray>(record.colors);
        // Colours have one byte per channel; 16-bit components are refused.
        if (colors->componentSize != 1)
            parseError("Referenced colors object does not have correct component type. Should be 1.");
        if (colors->componentCount != 3 && colors->componentCount != 4)
            parseError("Component count is not 3 or 4 in colors data.");
        // Colours without alpha are widened to four bytes per vertex, with alpha 255, so that the
        // vertex buffer gets RGBA in either case.
        if (colors->componentCount == 3) {
            int vertexCount = colors->getVertexCount();
            core::Ref<VertexArray> widened =
                new ("render::M3G_Loader::setToClass", __LINE__) VertexArray(vertexCount, 4, 1, 0);
            core::Vector<char> rgba;
            rgba.setSize(vertexCount * 4);
            for (int v = 0; v < vertexCount; ++v) {
                // Vertex v moves from byte 3v to byte 4v: vertex 2 is read from bytes 6 to 8 and
                // written to 8 to 10, and byte 11 takes its alpha.
                for (int c = 0; c < 3; ++c)
                    rgba[v * 4 + c] = colors->byteData[v * 3 + c];
                rgba[v * 4 + 3] = static_cast<char>(0xFF);
            }
            widened->set(vertexCount, rgba.data);
            if (record.colors >= static_cast<unsigned int>(objects.size))
                parseError("Reference to unloaded object detected.");
            if (!objects[static_cast<int>(record.colors)])
                parseError("Reference to unloaded object detected. Reference is nil.");
            // The widened array takes the old one's place in the table, so a later vertex buffer
            // with the same index gets the four-component array and does not widen it again.
            objects[static_cast<int>(record.colors)] = widened.get();
            // Fetched again, so that colors is the array that now stands in the table and not the
            // one it replaced.
            colors = getReference<VertexArray>(record.colors);
        }
        buffer->setColors(colors);
    }
    if (record.positions != 0) {
        core::Ref<VertexArray> positions = getReference<VertexArray>(record.positions);
        // Positions are x, y and z. The scale and bias passed on below belong to them and are
        // stored with the vertex buffer, not with the array.
        if (positions->componentCount != 3)
            parseError("Component count is not 3 in positions data.");
        buffer->setPositions(positions, record.positionScale, record.positionBias);
    }
    for (int i = 0; i < record.textureCoordinates.size; ++i) {
        const M3G_TextureCoordinate& entry = record.textureCoordinates[i];
        // Index 0 leaves the unit empty; the later units keep their places.
        if (entry.textureCoordinates == 0)
            continue;
        core::Ref<VertexArray> coordinates = getReference<VertexArray>(entry.textureCoordinates);
        // Texture coordinates have two or three parts, and each unit brings a scale and bias of
        // its own.
        if (coordinates->componentCount != 2 && coordinates->componentCount != 3)
            parseError("Component count is not 2 or 3 in texture coordinate data.");
        // The position in the record is the number of the texture unit, which is why i is passed
        // and not a count of the units filled so far.
        buffer->setTexCoords(i, coordinates, entry.scale, entry.bias);
    }
    buffer->setDefaultColor(argb(record.defaultColor));

    // Every array describes the same vertices.
    int vertexCount = buffer->getVertexCount();
    // An index buffer addresses all attributes with one number, so an array that is shorter than
    // the others would be read past its end. Attributes that are not set are left out of the
    // comparison.
    bool mismatch = (buffer->normals && buffer->normals->getVertexCount() != vertexCount) ||
                    (buffer->colors && buffer->colors->getVertexCount() != vertexCount);
    for (int unit = 0; unit < buffer->texCoords.size; ++unit) {
        VertexBuffer::TexCoordContainer* container = buffer->texCoords[unit];
        // A unit may be missing or have no array; neither counts as a mismatch.
        if (container && container->array && container->array->getVertexCount() != vertexCount)
            mismatch = true;
    }
    if (mismatch)
        parseError("Vertex arrays of VertexBuffer do not have the same vertex count.");
}

// ---------------------------------------------------------------------------
// Appearance

core::Ref<Object3D> M3G_Loader::parseAppearance() {
    // Reads the base part into the new object and leaves the appearance's own fields to
    // parseAppearanceRecord.
    core::Ref<Appearance> appearance = new ("render::M3G_Loader::parseAppearance", __LINE__) Appearance();
    parseObject3D(appearance);
    parseAppearanceRecord(appearance);
    return appearance.get();
}

void M3G_Loader::parseAppearanceRecord(Appearance* appearance) {
    M3G_AppearanceRecord record;
    M3G_deserializeAppearance(*stream, record);
    // The record keeps the layer in an unsigned byte, but it means a signed number: 255 is layer
    // -1 and 193 is -63, both accepted, while 192 is -64 and refused.
    int layer = static_cast<signed char>(record.layer);
    if (layer < -63 || layer > 63)
        parseError("Appearance layer is not correct.");
    setToClass(appearance, record);
}

// Each part of an appearance is optional: index 0 keeps what the constructor set. The same signed
// reading of the layer is made again here, after the range has been checked.
void M3G_Loader::setToClass(Appearance* appearance, const M3G_AppearanceRecord& record) {
    appearance->layer = static_cast<signed char>(record.layer);
    if (record.compositingMode != 0)
        appearance->compositingMode = getReference<CompositingMode>(record.compositingMode);
    if (record.fog != 0)
        appearance->fog = getReference<Fog>(record.fog);
    if (record.material != 0)
        appearance->material = getReference<Material>(record.material);
    if (record.polygonMode != 0)
        appearance->polygonMode = getReference<PolygonMode>(record.polygonMode);
    for (int i = 0; i < record.textures.size; ++i) {
        // Index 0 leaves the unit empty; the later units keep their places.
        if (record.textures[i] == 0)
            continue;
        // The unit is the position in the record, so textures behind an empty entry stay where the
        // file put them.
        appearance->setTexture(i, getReference<Texture2D>(record.textures[i]));
    }
}

core::Ref<Object3D> M3G_Loader::parseBackground() {
    core::Ref<Background> background = new ("render::M3G_Loader::parseBackground", __LINE__) Background();
    parseObject3D(background);
    parseBackgroundRecord(background);
    return background.get();
}

// Checks the two image modes, which have two allowed values each, before anything is copied to the
// background.
void M3G_Loader::parseBackgroundRecord(Background* background) {
    M3G_BackgroundRecord record;
    M3G_deserializeBackground(*stream, record);
    if (record.imageModeX != Background::BORDER && record.imageModeX != Background::REPEAT)
        parseError("Background image mode X is not valid enum value.");
    if (record.imageModeY != Background::BORDER && record.imageModeY != Background::REPEAT)
        parseError("Background image mode Y is not valid enum value.");
    setToClass(background, record);
}

void M3G_Loader::setToClass(Background* background, const M3G_BackgroundRecord& record) {
    // The background's colour has an alpha byte, so it is packed with argb and not with rgb.
    background->color = argb(record.backgroundColor);
    background->colorClearEnabled = record.colorClearEnabled;
    background->cropX = record.cropX;
    background->cropY = record.cropY;
    background->cropWidth = record.cropWidth;
    background->cropHeight = record.cropHeight;
    background->depthClearEnabled = record.depthClearEnabled;
    background->imageModeX = record.imageModeX;
    background->imageModeY = record.imageModeY;
    // A background may be a plain colour: index 0 leaves it without an image.
    if (record.backgroundImage != 0)
        background->setImage(getReference<Image2D>(record.backgroundImage));
}

core::Ref<Object3D> M3G_Loader::parseCompositingMode() {
    core::Ref<CompositingMode> mode =
        new ("render::M3G_Loader::parseCompositingMode", __LINE__) CompositingMode();
    parseObject3D(mode);
    M3G_CompositingModeRecord record;
    M3G_deserializeCompositingMode(*stream, record);
    // A range test over the blending constants, which have to be numbered from ALPHA to REPLACE.
    if (record.blending < CompositingMode::ALPHA || record.blending > CompositingMode::REPLACE)
        parseError("CompositingMode blending mode is not correct.");
    setToClass(mode, record);
    return mode.get();
}

void M3G_Loader::setToClass(CompositingMode* mode, const M3G_CompositingModeRecord& record) {
    mode->setBlending(record.blending);
    // The factor is 1/256, so 128 becomes 0.5 and 255 becomes 0.99609375. The writer multiplies by
    // 256 to match; changing one of the two alone would shift the threshold with each read and
    // write.
    mode->setAlphaThreshold(record.alphaThreshold * 0.00390625f);
    mode->setAlphaWriteEnable(record.alphaWriteEnabled);
    mode->setColorWriteEnable(record.colorWriteEnabled);
    mode->setDepthWriteEnable(record.depthWriteEnabled);
    mode->setDepthTestEnable(record.depthTestEnabled);
    mode->setDepthOffset(record.depthOffsetFactor, record.depthOffsetUnits);
}

core::Ref<Object3D> M3G_Loader::parseFog() {
    core::Ref<Fog> fog = new ("render::M3G_Loader::parseFog", __LINE__) Fog();
    // Gives the fields a defined start, because the record sets either the distances or the
    // density, depending on the mode, and the other fields keep these values.
    fog->modificationCounter = 0;
    fog->color = 0;
    fog->density = 1.0f;
    fog->nearDistance = 0.0f;
    fog->farDistance = 0.0f;
    fog->mode = Fog::LINEAR;
    parseObject3D(fog);
    parseFogRecord(fog);
    return fog.get();
}

// The mode byte decides what follows it: two distances for linear fog, one density for exponential
// fog. The record therefore cannot be read in one call and is read piece by piece.
void M3G_Loader::parseFogRecord(Fog* fog) {
    M3G_FogRecord record;
    M3G_deserializeColorRGB(*stream, record.color);
    stream->readByte(record.mode);
    if (record.mode == Fog::LINEAR) {
        M3G_deserializeFogDistances(*stream, record);
    } else if (record.mode == Fog::EXPONENTIAL) {
        M3G_deserializeFloat32(*stream, record.density);
        // Written as a negated comparison, so that a value that is not a number would fail as well
        // as 0 and negative ones.
        if (!(record.density > 0.0f))
            parseError("Exponential fog density not greater than zero.");
    } else {
        parseError("Fog mode must be render::Fog::EXPONENTIAL or render::Fog::LINEAR.");
    }
    setToClass(fog, record);
}

void M3G_Loader::setToClass(Fog* fog, const M3G_FogRecord& record) {
    fog->setColor(rgb(record.color));
    fog->setMode(record.mode);
    // Passes on just what the mode uses; the record's other fields were not read from the file.
    if (record.mode == Fog::LINEAR)
        fog->setLinear(record.nearDistance, record.farDistance);
    else
        fog->setDensity(record.density);
}

core::Ref<Object3D> M3G_Loader::parsePolygonMode() {
    core::Ref<PolygonMode> mode = new ("render::M3G_Loader::parsePolygonMode", __LINE__) PolygonMode();
    parseObject3D(mode);
    parsePolygonModeRecord(mode);
    return mode.get();
}

// Reads the record and refuses values outside the constants. Culling is tested as a range from
// CULL_BACK to CULL_NONE, shading and winding against their two values.
void M3G_Loader::parsePolygonModeRecord(PolygonMode* mode) {
    M3G_PolygonModeRecord record;
    M3G_deserializePolygonMode(*stream, record);
    if (record.culling < PolygonMode::CULL_BACK || record.culling > PolygonMode::CULL_NONE)
        parseError("Polygon mode culling not correct value.");
    if (record.shading != PolygonMode::SHADE_FLAT && record.shading != PolygonMode::SHADE_SMOOTH)
        parseError("Polygon mode shading not correct value.");
    if (record.winding != PolygonMode::WINDING_CCW && record.winding != PolygonMode::WINDING_CW)
        parseError("Polygon mode winding not correct value.");
    setToClass(mode, record);
}

void M3G_Loader::setToClass(PolygonMode* mode, const M3G_PolygonModeRecord& record) {
    mode->setCulling(record.culling);
    mode->setShading(record.shading);
    mode->setWinding(record.winding);
    mode->setTwoSidedLightingEnable(record.twoSidedLightingEnabled);
    mode->setLocalCameraLightingEnable(record.localCameraLightingEnabled);
    mode->setPerspectiveCorrectionEnable(record.perspectiveCorrectionEnabled);
}

core::Ref<Object3D> M3G_Loader::parseMaterial() {
    core::Ref<Material> material = new ("render::M3G_Loader::parseMaterial", __LINE__) Material();
    parseObject3D(material);
    parseMaterialRecord(material);
    return material.get();
}

// The colours accept every byte value, so there is no check on the enumerations as in the other
// parsers.
void M3G_Loader::parseMaterialRecord(Material* material) {
    M3G_MaterialRecord record;
    M3G_deserializeMaterial(*stream, record);
    setToClass(material, record);
}

void M3G_Loader::setToClass(Material* material, const M3G_MaterialRecord& record) {
    material->setAmbientColor(rgb(record.ambientColor));
    // The diffuse colour is the one with an alpha byte and is packed with argb; the other three
    // have three bytes in the file.
    material->setDiffuseColor(argb(record.diffuseColor));
    material->setEmissiveColor(rgb(record.emissiveColor));
    material->setSpecularColor(rgb(record.specularColor));
    material->setShininess(record.shininess);
    material->setVertexColorTrackingEnable(record.vertexColorTrackingEnabled);
}

// ---------------------------------------------------------------------------
// Images and textures

core::Ref<Object3D> M3G_Loader::parseImage2D() {
    // Reads an image as one of three kinds: mutable without pixels, palettised with one index byte
    // per pixel, or plain with the pixels in full. The sizes are checked against width and height
    // before the image is made from the raw data.
    M3G_Object3DRecord object;
    M3G_deserializeObject3D(*stream, object);
    checkUserParameters(object);
    M3G_Image2DRecord record;
    M3G_deserializeImage2D(*stream, record);
    // Just the formats RGB and RGBA are taken, so bytesPerPixel below is asked about these two
    // alone.
    if (record.format != Image2D::RGB && record.format != Image2D::RGBA)
        parseError("Unsuported image format.");
    // An image that cannot be changed later has to bring its pixels with it.
    if (!record.isMutable && record.pixels.size == 0)
        parseError("No pixels specified for immutable object");
    // Bounded before the sides are turned into int, and before a mutable image, which has no pixel
    // data to compare with, is allocated by them.
    if (record.width == 0 || record.height == 0 || record.width > MAX_IMAGE_SIDE ||
        record.height > MAX_IMAGE_SIDE)
        parseError("Image size out of range.");
    int width = static_cast<int>(record.width);
    int height = static_cast<int>(record.height);
    // 64 bits wide, so the comparisons with the data size cannot be met by a product that wrapped.
    unsigned long long pixelCount = static_cast<unsigned long long>(record.width) * record.height;
    unsigned int bytesPerPixel = static_cast<unsigned int>(Image2D::bytesPerPixel(record.format));

    core::Ref<Image2D> image;
    // A mutable image is made from its format and size alone.
    if (record.isMutable) {
        image = new ("render::M3G_Loader::parseImage2D", __LINE__) Image2D(record.format, width, height);
    } else if (record.palette.size > 0) {
        // The palette has to consist of whole colours, and a byte can select at most 256 of them:
        // for RGB that is up to 768 bytes, in steps of 3.
        if (record.palette.size % bytesPerPixel != 0 || record.palette.size / bytesPerPixel > 256)
            parseError("Image palette size not correct.");
        if (static_cast<unsigned long long>(record.pixels.size) != pixelCount)
            parseError("Image pixel data size not correct.");
        int entries = static_cast<int>(record.palette.size / bytesPerPixel);
        // An index equal to or above the number of entries would read past the palette. With 48
        // bytes of RGB there are 16 entries, and 0 to 15 pass.
        for (int i = 0; i < record.pixels.size; ++i)
            if (record.pixels[i] >= entries)
                parseError("Image palette index out of range.");
        image = new ("render::M3G_Loader::parseImage2D", __LINE__) Image2D(
            record.format, width, height, record.pixels.data, record.palette.data, record.palette.size);
    } else {
        // Without a palette the data holds the pixels themselves: an RGB image of 4 by 2 needs
        // exactly 24 bytes.
        if (static_cast<unsigned long long>(record.pixels.size) != pixelCount * bytesPerPixel)
            parseError("Image pixel data size not correct.");
        image = new ("render::M3G_Loader::parseImage2D", __LINE__)
            Image2D(record.format, width, height, record.pixels.data);
    }
    setToClass(static_cast<Object3D*>(image), object);
    return image.get();
}

core::Ref<Object3D> M3G_Loader::parseTexture2D() {
    // The texture comes from the engine's renderer, not from the graphics object of this loader,
    // so textures cannot be loaded before the engine has one.
    Graphics3D* renderer = core::engineGlobals ? core::engineGlobals->graphics3D.get() : nullptr;
    if (!renderer)
        parseError("No renderer to create textures.");
    // Made with a size of 0 by 0, because the image is known just after the record has been read;
    // setImage supplies it.
    core::Ref<Texture2D> texture = renderer->createNewTexture(false, Image2D::RGBA, 0, 0);
    if (!texture)
        parseError("Renderer did not create a texture.");
    // A texture has a transform but is no node, so the Node part is missing between these reads
    // and its own record.
    parseObject3D(texture);
    parseTransformable(texture);
    M3G_Texture2DRecord record;
    M3G_deserializeTexture2D(*stream, record);
    validateTexture2D(record);
    setToClass(texture, record);
    return texture.get();
}

void M3G_Loader::setToClass(Texture2D* texture, const M3G_Texture2DRecord& record) {
    // The image index is not 0 here, as validateTexture2D has refused that.
    texture->setImage(getReference<Image2D>(record.image));
    texture->blendColor = rgb(record.blendColor);
    texture->blending = record.blending;
    texture->levelFilter = record.levelFilter;
    texture->imageFilter = record.imageFilter;
    // Called after both filters are stored, since it takes no arguments and works from the fields.
    texture->applyFiltering();
    texture->wrappingS = record.wrappingS;
    texture->wrappingT = record.wrappingT;
    // In the same way this needs both wrapping modes to be set first.
    texture->applyWrapping();
}

// ---------------------------------------------------------------------------
// Animation

core::Ref<Object3D> M3G_Loader::parseAnimationController() {
    core::Ref<AnimationController> controller =
        new ("render::M3G_Loader::parseAnimationController", __LINE__) AnimationController();
    parseObject3D(controller);
    parseAnimationControllerRecord(controller);
    return controller.get();
}

void M3G_Loader::parseAnimationControllerRecord(AnimationController* controller) {
    M3G_AnimationControllerRecord record;
    M3G_deserializeAnimationController(*stream, record);
    // Equal start and end pass; the test refuses just an interval that runs backwards.
    if (record.activeIntervalStart > record.activeIntervalEnd)
        parseError("AnimationController start time is greater than end time.");
    if (record.weight < 0.0f)
        parseError("AnimationController weight less than 0.");
    // The fields are copied directly, as a controller refers to no other object of the file.
    controller->speed = record.speed;
    controller->weight = record.weight;
    controller->activeIntervalStart = record.activeIntervalStart;
    controller->activeIntervalEnd = record.activeIntervalEnd;
    controller->referenceSequenceTime = record.referenceSequenceTime;
    controller->referenceWorldTime = record.referenceWorldTime;
}

// The track's own three fields are read at once, but its base record is applied after
// construction, because the constructor needs the sequence and the property.
core::Ref<Object3D> M3G_Loader::parseAnimationTrack() {
    M3G_Object3DRecord object;
    M3G_deserializeObject3D(*stream, object);
    checkUserParameters(object);
    M3G_AnimationTrackRecord record;
    stream->readInt32(record.keyframeSequence);
    stream->readInt32(record.animationController);
    stream->readInt32(record.propertyID);
    // The sequence is required. Testing for 0 here gives the error its own text, where
    // getReference would report an unloaded object.
    if (record.keyframeSequence == 0)
        parseError("KeyframeSequence is 0 in AnimationTrack.");
    if (record.propertyID < AnimationTrack::ALPHA || record.propertyID > AnimationTrack::VISIBILITY)
        parseError("Invalid target property ID value in AnimationTrack.");
    core::Ref<KeyframeSequence> sequence = getReference<KeyframeSequence>(record.keyframeSequence);
    // The number of components has to suit the property that is animated, which can be judged just
    // when the sequence itself is at hand.
    if (!AnimationTrack::fits(static_cast<int>(record.propertyID), sequence))
        parseError("KeyframeSequence component count does not fit the property in AnimationTrack.");
    // The controller is passed as null and set afterwards by setToClass if the record names one.
    core::Ref<AnimationTrack> track = new ("render::M3G_Loader::parseAnimationTrack", __LINE__)
        AnimationTrack(nullptr, sequence, static_cast<int>(record.propertyID));
    setToClass(static_cast<Object3D*>(track), object);
    setToClass(track, record);
    return track.get();
}

// Index 0 leaves the track without a controller, as the constructor made it.
void M3G_Loader::setToClass(AnimationTrack* track, const M3G_AnimationTrackRecord& record) {
    if (record.animationController != 0)
        track->controller = getReference<AnimationController>(record.animationController);
}

core::Ref<Object3D> M3G_Loader::parseKeyframeSequence() {
    M3G_Object3DRecord object;
    M3G_deserializeObject3D(*stream, object);
    checkUserParameters(object);
    M3G_KeyframeSequenceRecord record;
    M3G_deserializeKeyframeSequence(*stream, record);
    // Has to come before the constructor, which is given the counts from the file.
    validateKeyframeSequence(record);
    core::Ref<KeyframeSequence> sequence = new ("render::M3G_Loader::parseKeyframeSequence", __LINE__)
        KeyframeSequence(static_cast<int>(record.keyframeCount), static_cast<int>(record.componentCount),
                         record.interpolation);
    setToClass(static_cast<Object3D*>(sequence), object);
    setToClass(sequence, record);
    return sequence.get();
}

// Copies the times and values of the keyframes, turning the two compact encodings into floats. The
// component count and the array sizes were checked by validateKeyframeSequence, so the loops index
// without further tests.
void M3G_Loader::setToClass(KeyframeSequence* sequence, const M3G_KeyframeSequenceRecord& record) {
    sequence->repeatMode = record.repeatMode;
    sequence->duration = static_cast<int>(record.duration);
    sequence->validRangeFirst = static_cast<int>(record.validRangeFirst);
    sequence->validRangeLast = static_cast<int>(record.validRangeLast);
    int components = static_cast<int>(record.componentCount);
    // Encoding 0 stores floats, which go to the sequence as they are.
    if (record.encoding == 0) {
        for (int k = 0; k < record.float32Keyframes.size; ++k)
            sequence->setKeyframe(k, static_cast<int>(record.float32Keyframes[k].time),
                                  record.float32Keyframes[k].values.data);
        return;
    }
    // One buffer for the components of a keyframe, filled anew for each keyframe of the compact
    // encodings.
    core::Vector<float> scratch;
    scratch.setSize(components);
    if (record.encoding == 1) {
        for (int k = 0; k < record.byteKeyframes.size; ++k) {
            // A byte is a position between bias and bias plus scale: with bias 1 and scale 2, the
            // byte 0 gives 1.0, 51 gives 1.4 and 255 gives 3.0. Each component has its own bias
            // and scale.
            for (int c = 0; c < components; ++c)
                scratch[c] =
                    record.byteBias[c] + record.byteScale[c] * record.byteKeyframes[k].values[c] / 255.0f;
            sequence->setKeyframe(k, static_cast<int>(record.byteKeyframes[k].time), scratch.data);
        }
    } else if (record.encoding == 2) {
        for (int k = 0; k < record.uint16Keyframes.size; ++k) {
            // The same with 16 bits and a divisor of 65535: with bias -5 and scale 10, the value 0
            // gives -5, 13107 gives -3 and 65535 gives 5.
            for (int c = 0; c < components; ++c)
                scratch[c] = record.uint16Bias[c] +
                             record.uint16Scale[c] * record.uint16Keyframes[k].values[c] / 65535.0f;
            sequence->setKeyframe(k, static_cast<int>(record.uint16Keyframes[k].time), scratch.data);
        }
    }
}

// ---------------------------------------------------------------------------
// Writing

namespace {

// The three colour bytes of 0x00RRGGBB.
void rgbBytes(unsigned int color, unsigned char* out) {
    // The inverse of rgb(): 0x00123456 gives 0x12, 0x34, 0x56. The casts drop the bits above each
    // byte, so a top byte in the colour is ignored here.
    out[0] = static_cast<unsigned char>(color >> 16);
    out[1] = static_cast<unsigned char>(color >> 8);
    out[2] = static_cast<unsigned char>(color);
}

// The four colour bytes, alpha last, of 0xAARRGGBB.
void rgbaBytes(unsigned int color, unsigned char* out) {
    rgbBytes(color, out);
    // Alpha moves from the top byte to the end, where argb() expects it when the file is read.
    out[3] = static_cast<unsigned char>(color >> 24);
}

// A field that the record holds in a byte; values outside 0 to 255 become 0,
// which no check accepts.
unsigned char byteField(int value) {
    return value >= 0 && value <= 255 ? static_cast<unsigned char>(value) : 0;
}

template <class T> T* cast(Object3D* object) {
    // Used at the start of the write methods, which get a plain Object3D. An object of another
    // class, or null, ends in the error, so the pointer returned is not null.
    T* typed = dynamic_cast<T*>(object);
    if (!typed)
        M3G_Loader::parseError("Object is not of the class of its object type.");
    return typed;
}

const char USER_PARAMETERS_TYPE[] = "user parameters with different type than \"core::HashTable<int, "
                                    "core::Vector<char> >*\" will be not saved.";

} // namespace

// First of the class tests that the type table lists beside the parse and write methods. They go
// by dynamic_cast, so an object of a derived class passes too and null does not; where two rows of
// the table would match the same object, the test has to rule one out.
bool M3G_Loader::isAnimationController(Object3D* object) {
    return dynamic_cast<AnimationController*>(object);
}
bool M3G_Loader::isAnimationTrack(Object3D* object) {
    return dynamic_cast<AnimationTrack*>(object);
}
bool M3G_Loader::isAppearance(Object3D* object) {
    return dynamic_cast<Appearance*>(object);
}
bool M3G_Loader::isBackground(Object3D* object) {
    return dynamic_cast<Background*>(object);
}
bool M3G_Loader::isCamera(Object3D* object) {
    return dynamic_cast<Camera*>(object);
}
bool M3G_Loader::isCompositingMode(Object3D* object) {
    return dynamic_cast<CompositingMode*>(object);
}
bool M3G_Loader::isFog(Object3D* object) {
    return dynamic_cast<Fog*>(object);
}
bool M3G_Loader::isPolygonMode(Object3D* object) {
    return dynamic_cast<PolygonMode*>(object);
}
// A world passes the cast to Group as well. It has a type number of its own with extra fields, so
// it is left out here; otherwise its camera and background could be lost.
bool M3G_Loader::isGroup(Object3D* object) {
    return dynamic_cast<Group*>(object) && !dynamic_cast<World*>(object);
}
bool M3G_Loader::isImage2D(Object3D* object) {
    return dynamic_cast<Image2D*>(object);
}
// Both kinds of index buffer are written under one type number; a list is turned into strips by
// getFromClass.
bool M3G_Loader::isTriangleStripArray(Object3D* object) {
    return dynamic_cast<TriangleStripArray*>(object) || dynamic_cast<TriangleListArray*>(object);
}
bool M3G_Loader::isLight(Object3D* object) {
    return dynamic_cast<Light*>(object);
}
bool M3G_Loader::isMaterial(Object3D* object) {
    return dynamic_cast<Material*>(object);
}
// A skinned mesh is also a Mesh but needs its own record for skeleton and bones, so it does not
// count as a plain one.
bool M3G_Loader::isMesh(Object3D* object) {
    return dynamic_cast<Mesh*>(object) && !dynamic_cast<SkinnedMesh*>(object);
}
bool M3G_Loader::isMorphingMesh(Object3D* object) {
    return dynamic_cast<MorphingMesh*>(object);
}
bool M3G_Loader::isSkinnedMesh(Object3D* object) {
    return dynamic_cast<SkinnedMesh*>(object);
}
bool M3G_Loader::isTexture2D(Object3D* object) {
    return dynamic_cast<Texture2D*>(object);
}
bool M3G_Loader::isSprite(Object3D* object) {
    return dynamic_cast<Sprite3D*>(object);
}
bool M3G_Loader::isKeyframeSequence(Object3D* object) {
    return dynamic_cast<KeyframeSequence*>(object);
}
bool M3G_Loader::isVertexArray(Object3D* object) {
    return dynamic_cast<VertexArray*>(object);
}
bool M3G_Loader::isVertexBuffer(Object3D* object) {
    return dynamic_cast<VertexBuffer*>(object);
}
bool M3G_Loader::isWorld(Object3D* object) {
    return dynamic_cast<World*>(object);
}

// Turns a pointer into the index by which the file refers to it. Null becomes 0, the index that
// the reader takes for "none". The search is linear, so its cost grows with the number of objects
// in the table.
unsigned int M3G_Loader::getObjectIndex(Object3D* object, M3G_Loader* loader) {
    if (!object)
        return 0;
    // An object has to be in the table before anything that refers to it is written. The reader
    // needs the same order, since it refuses indices of objects not yet read.
    for (int i = 0; i < loader->objects.size; ++i)
        if (loader->objects[i].ptr == object)
            return static_cast<unsigned int>(i);
    core::String message;
    message.format("Object reference 0x%llX not yet added to index table.",
                   static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(object)));
    // Ends in the exception, so there is no result for an object missing from the table.
    parseError(message.c_str());
}

// Fills the record from the object, the reverse of setToClass. The vectors are emptied first, so a
// record can be used again.
void M3G_Loader::getFromClass(Object3D* object, M3G_Object3DRecord& record) {
    record.animationTracks.resize(0);
    for (int i = 0; i < object->getAnimationTrackCount(); ++i) {
        core::Debug::log(0x1000, "Object3D: getAnimationTrack (%d)\n", i);
        record.animationTracks.push_back(getObjectIndex(object->getAnimationTrack(i), this));
    }
    record.animationTrackCount = static_cast<unsigned int>(record.animationTracks.size);
    core::Debug::log(0x1000, "Object3D: getUserID = %d\n", object->getUserID());
    record.userID = static_cast<unsigned int>(object->getUserID());
    record.userParameters.resize(0);
    // The object's user data can be of any class, but the format has room just for a table of byte
    // arrays by number. Other data is reported and left out, and the object is still written.
    if (core::Object* user = object->getUserObject()) {
        if (Object3D::UserParameters* table = dynamic_cast<Object3D::UserParameters*>(user)) {
            // The entries are written in the order in which the table lists them, which need not
            // be the order in which they were put in.
            for (int i = 0; i < table->elementCount; ++i) {
                int key = 0;
                core::Vector<char> value;
                table->getEntryAt(i, &key, value);
                M3G_UserParameter parameter;
                parameter.parameterID = static_cast<unsigned int>(key);
                parameter.length = static_cast<unsigned int>(value.size);
                parameter.value.setSize(value.size);
                // The reverse of the cast in setToClass: char to unsigned byte with the same bits.
                for (int b = 0; b < value.size; ++b)
                    parameter.value[b] = static_cast<unsigned char>(value[b]);
                record.userParameters.push_back(parameter);
            }
        } else {
            parseWarning(USER_PARAMETERS_TYPE);
        }
    }
    record.userParameterCount = static_cast<unsigned int>(record.userParameters.size);
}

// Has to be the first call of a write method after its cast, since the reader expects this part at
// the start of the chunk.
void M3G_Loader::writeObject3D(Object3D* object) {
    M3G_Object3DRecord record;
    getFromClass(object, record);
    checkUserParameters(record);
    M3G_serializeObject3D(*stream, record);
}

void M3G_Loader::getFromClass(Transformable* transformable, M3G_TransformableRecord& record) {
    // Both forms of the transform are written without a test for defaults, so the record may be
    // longer than it needs to be but leaves nothing out.
    record.hasComponentTransform = true;
    record.translation[0] = transformable->translation.x;
    record.translation[1] = transformable->translation.y;
    record.translation[2] = transformable->translation.z;
    record.scale[0] = transformable->scale.x;
    record.scale[1] = transformable->scale.y;
    record.scale[2] = transformable->scale.z;
    // The quaternion as an angle in degrees about a unit axis; no rotation is
    // 0 degrees about z.
    const slm::vec4& q = transformable->orientation;
    // Calculated in double, so that the squares of small parts do not lose precision before the
    // root is taken.
    double x = q.x, y = q.y, z = q.z, w = q.w;
    // The length of the vector part, which is the sine of half the angle for a unit quaternion.
    double length = std::sqrt(x * x + y * y + z * z);
    // Without a direction there is no axis to divide by: a length of 0 would give a division by
    // zero, and an infinite or undefined one would pass on values that the reader refuses.
    if (length == 0.0 || !std::isfinite(length)) {
        record.orientationAngle = 0.0f;
        record.orientationAxis[0] = 0.0f;
        record.orientationAxis[1] = 0.0f;
        record.orientationAxis[2] = 1.0f;
    } else {
        // Half the angle comes from the ratio of the vector part to w, so the quaternion need not
        // have unit length. For z and w both 0.7071 atan2 gives 45 degrees, and the result is 90
        // degrees about the axis 0, 0, 1.
        record.orientationAngle =
            static_cast<float>(2.0 * std::atan2(length, w) * (180.0 / 3.14159265358979323846));
        record.orientationAxis[0] = static_cast<float>(x / length);
        record.orientationAxis[1] = static_cast<float>(y / length);
        record.orientationAxis[2] = static_cast<float>(z / length);
    }
    record.hasGeneralTransform = true;
    // The engine keeps the matrix column by column and the file wants it row by row, so row and
    // column change places: element 1 of the record is element 4 of the transform.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            record.transform[row * 4 + column] = transformable->transform[column * 4 + row];
}

void M3G_Loader::getFromClass(Node* node, M3G_NodeRecord& record) {
    // Written so that a value that is not a number fails too; the cast to a byte below needs a
    // number from 0 to 255.
    if (!(node->alphaFactor >= 0.0f && node->alphaFactor <= 1.0f))
        parseError("Invalid alpha factor in Node");
    // The fraction is cut off, not rounded: 1.0 gives 255 and 0.5 gives 127.
    record.alphaFactor = static_cast<unsigned char>(node->alphaFactor * 255.0f);
    record.renderingEnabled = node->renderingEnabled;
    record.pickingEnabled = node->pickingEnabled;
    record.scope = static_cast<unsigned int>(node->scope);
    // The targets go out as NONE and the references as 0 whatever the node holds. A node that has
    // an alignment causes a warning in the log, and the write goes on.
    record.zTarget = Node::NONE;
    record.yTarget = Node::NONE;
    record.zReference = 0;
    record.yReference = 0;
    record.hasAlignment = node->zTarget != Node::NONE || node->yTarget != Node::NONE;
    if (record.hasAlignment)
        parseWarning("Node aligment not supported.");
}

// Lists the children by index in their order in the group. They have to be in the object table
// already, or getObjectIndex throws.
void M3G_Loader::getFromClass(Group* group, M3G_GroupRecord& record) {
    record.children.resize(0);
    for (int i = 0; i < group->children.size; ++i)
        record.children.push_back(getObjectIndex(group->children[i], this));
    record.childCount = static_cast<unsigned int>(record.children.size);
}

void M3G_Loader::getFromClass(World* world, M3G_WorldRecord& record) {
    // A world without camera or background gives index 0 here, which the reader leaves unset.
    record.activeCamera = getObjectIndex(world->activeCamera, this);
    record.background = getObjectIndex(world->background, this);
}

void M3G_Loader::getFromClass(Camera* camera, M3G_CameraRecord& record) {
    if (camera->projectionType == Camera::GENERIC) {
        record.projectionType = Camera::GENERIC;
        // The same exchange of rows and columns as for the transform, for a matrix that the camera
        // keeps column by column.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                record.projectionMatrix[row * 4 + column] = camera->generic[column * 4 + row];
    } else if (camera->projectionType == Camera::PARALLEL || camera->projectionType == Camera::PERSPECTIVE) {
        // Parallel and perspective cameras share the four parameters, and the type tells them
        // apart. The matrix is not written for them, as the reader calculates it again.
        record.projectionType = static_cast<unsigned char>(camera->projectionType);
        record.fovy = camera->fovy;
        record.aspectRatio = camera->aspectRatio;
        record.nearPlane = camera->nearPlane;
        record.farPlane = camera->farPlane;
    } else {
        parseError("Camera projection type not correct.");
    }
}

void M3G_Loader::getFromClass(Light* light, M3G_LightRecord& record) {
    // The checks are made on the full number before the cast below cuts it to a byte; a mode of
    // 256 plus a valid one would otherwise come out as valid.
    if (light->mode > 255)
        parseError("Too big mode in Light!");
    if (light->mode < Light::AMBIENT || light->mode > Light::SPOT)
        parseError("The Light mode field does not hold a valid enumerated value, as specified in the class "
                   "definition.");
    record.constantAttenuation = light->constantAttenuation;
    record.linearAttenuation = light->linearAttenuation;
    record.quadraticAttenuation = light->quadraticAttenuation;
    rgbBytes(light->color, record.color);
    record.mode = static_cast<unsigned char>(light->mode);
    record.intensity = light->intensity;
    record.spotAngle = light->spotAngle;
    record.spotExponent = light->spotExponent;
}

// Missing parts become index 0 here; writeMeshRecords runs validateMesh afterwards, which refuses
// them.
void M3G_Loader::getFromClass(Mesh* mesh, M3G_MeshRecord& record) {
    record.vertexBuffer = getObjectIndex(mesh->vertexBuffer, this);
    record.submeshes.resize(0);
    for (int i = 0; i < mesh->getSubmeshCount(); ++i) {
        M3G_SubMesh submesh;
        submesh.indexBuffer = getObjectIndex(mesh->getIndexBuffer(i), this);
        submesh.appearance = getObjectIndex(mesh->getAppearance(i), this);
        record.submeshes.push_back(submesh);
    }
    record.submeshCount = static_cast<unsigned int>(record.submeshes.size);
}

void M3G_Loader::getFromClass(SkinnedMesh* mesh, M3G_SkinnedMeshRecord& record) {
    // The skeleton and everything it reaches, each once, in the order found.
    std::vector<Object3D*> reached;
    // Remembers what was found already, so an object reached along several paths is taken once and
    // a ring of references comes to an end.
    std::set<Object3D*> seen;
    if (mesh->skeleton) {
        reached.push_back(mesh->skeleton);
        seen.insert(mesh->skeleton);
    }
    core::Vector<Object3D*> references;
    // The vector grows inside the loop, which is why it goes by index: iterators would become
    // invalid when the vector is enlarged. Objects are visited level by level, starting from the
    // skeleton.
    for (size_t i = 0; i < reached.size(); ++i) {
        references.resize(0);
        reached[i]->getReferences(&references);
        for (int r = 0; r < references.size; ++r)
            if (seen.insert(references[r]).second)
                reached.push_back(references[r]);
    }
    record.skeleton = getObjectIndex(mesh->skeleton, this);
    record.transformReferences.resize(0);
    core::Vector<WeightData> weights;
    for (Object3D* object : reached) {
        // The skeleton also reaches objects that are not nodes, such as tracks or appearances, and
        // these cannot be bones.
        Node* node = dynamic_cast<Node*>(object);
        if (!node)
            continue;
        // Gives the number of vertex ranges bound to this node, with the ranges in weights. Nodes
        // without any take no entry in the record.
        int count = mesh->getBoneVertices(node, weights);
        if (count == 0)
            continue;
        unsigned int index = getObjectIndex(node, this);
        // One reference per range, so a bone with three ranges appears three times with the same
        // node index.
        for (int k = 0; k < count; ++k) {
            M3G_TransformReference reference;
            reference.transformNode = index;
            reference.firstVertex = static_cast<unsigned int>(weights[k].firstVertex);
            reference.vertexCount = static_cast<unsigned int>(weights[k].vertexCount);
            reference.weight = weights[k].weight;
            core::Debug::log(4, "  transformNode:%d, weight:%d, firstVertex:%d, vertexCount:%d\n",
                             static_cast<int>(reference.transformNode), reference.weight,
                             static_cast<int>(reference.firstVertex),
                             static_cast<int>(reference.vertexCount));
            record.transformReferences.push_back(reference);
        }
    }
    record.transformReferenceCount = static_cast<unsigned int>(record.transformReferences.size);
}

void M3G_Loader::getFromClass(MorphingMesh* mesh, M3G_MorphingMeshRecord& record) {
    record.morphTargets.resize(0);
    for (int i = 0; i < mesh->morphTargets.size; ++i) {
        M3G_MorphTarget target;
        target.morphTarget = getObjectIndex(mesh->morphTargets[i], this);
        // A target for which no weight is stored gets 0, so it has no influence until a weight is
        // set.
        target.initialWeight = i < mesh->morphWeights.size ? mesh->morphWeights[i] : 0.0f;
        record.morphTargets.push_back(target);
    }
    record.morphTargetCount = static_cast<unsigned int>(record.morphTargets.size);
}

void M3G_Loader::getFromClass(Appearance* appearance, M3G_AppearanceRecord& record) {
    if (appearance->layer > 255)
        parseError("Too big layer in Appearance!");
    // The layer is read back as a signed byte: a value outside its range
    // would come back as another layer.
    if (appearance->layer < -63 || appearance->layer > 63)
        parseError("Appearance layer is not correct.");
    // Stored through a signed byte, so that -1 becomes 255 and is read back as -1.
    record.layer = static_cast<unsigned char>(static_cast<signed char>(appearance->layer));
    record.compositingMode = getObjectIndex(appearance->compositingMode, this);
    record.fog = getObjectIndex(appearance->fog, this);
    record.polygonMode = getObjectIndex(appearance->polygonMode, this);
    record.material = getObjectIndex(appearance->material, this);
    // Every unit up to the last one with a texture; an empty unit is index 0,
    // so the textures keep their units.
    int units = appearance->textures.size;
    // Just the empty units at the end are cut off: with textures in units 0 and 2 out of four,
    // three entries are written, and the middle one is 0.
    while (units > 0 && !appearance->textures[units - 1])
        --units;
    record.textures.resize(0);
    for (int unit = 0; unit < units; ++unit)
        record.textures.push_back(getObjectIndex(appearance->textures[unit], this));
    record.textureCount = static_cast<unsigned int>(record.textures.size);
}

void M3G_Loader::getFromClass(Background* background, M3G_BackgroundRecord& record) {
    // Tested before the casts below, which would cut a larger number to its low byte.
    if (background->imageModeX > 255)
        parseError("Too big Image mode X in Background!");
    if (background->imageModeY > 255)
        parseError("Too big Image mode Y in Background!");
    if (background->imageModeX != Background::BORDER && background->imageModeX != Background::REPEAT)
        parseError("Background image mode X is not valid enum value.");
    if (background->imageModeY != Background::BORDER && background->imageModeY != Background::REPEAT)
        parseError("Background image mode Y is not valid enum value.");
    rgbaBytes(background->color, record.backgroundColor);
    record.backgroundImage = getObjectIndex(background->image, this);
    record.imageModeX = static_cast<unsigned char>(background->imageModeX);
    record.imageModeY = static_cast<unsigned char>(background->imageModeY);
    record.cropX = background->cropX;
    record.cropY = background->cropY;
    record.cropWidth = background->cropWidth;
    record.cropHeight = background->cropHeight;
    record.depthClearEnabled = background->depthClearEnabled;
    record.colorClearEnabled = background->colorClearEnabled;
}

void M3G_Loader::getFromClass(CompositingMode* mode, M3G_CompositingModeRecord& record) {
    // Refuses thresholds outside 0 to 1 and also values that are not numbers, so the rounding
    // below stays within 0 to 256.
    if (!(mode->alphaThreshold >= 0.0f && mode->alphaThreshold <= 1.0f))
        parseError("Invalid alpha treshold value in CompositingMode!");
    if (mode->blending < CompositingMode::ALPHA || mode->blending > CompositingMode::REPLACE)
        parseError("CompositingMode blending mode is not correct.");
    record.depthTestEnabled = mode->depthTest;
    record.depthWriteEnabled = mode->depthWrite;
    record.colorWriteEnabled = mode->colorWrite;
    record.alphaWriteEnabled = mode->alphaWrite;
    record.blending = static_cast<unsigned char>(mode->blending);
    // Read back as byte / 256: written as threshold x 256, rounded, so every
    // byte survives a read and a write; 1.0 becomes 255.
    long threshold = std::lround(static_cast<double>(mode->alphaThreshold) * 256.0);
    // A threshold of 0.5 gives 128 and is read back as exactly 0.5. The highest value, 256, does
    // not fit the byte and is lowered to 255.
    record.alphaThreshold = static_cast<unsigned char>(threshold > 255 ? 255 : threshold);
    record.depthOffsetFactor = mode->depthOffsetFactor;
    record.depthOffsetUnits = mode->depthOffsetUnits;
}

void M3G_Loader::getFromClass(Fog* fog, M3G_FogRecord& record) {
    // The mode is checked first, as it tells the reader which fields follow the colour. The
    // density is judged just for exponential fog.
    if (fog->mode != Fog::EXPONENTIAL && fog->mode != Fog::LINEAR)
        parseError("Fog mode must be render::Fog::EXPONENTIAL or render::Fog::LINEAR.");
    if (fog->mode == Fog::EXPONENTIAL && !(fog->density > 0.0f))
        parseError("Exponential fog density not greater than zero.");
    rgbBytes(fog->color, record.color);
    record.mode = static_cast<unsigned char>(fog->mode);
    // Density and distances are copied whatever the mode is, so the record is fully set before it
    // is serialized.
    record.density = fog->density;
    record.nearDistance = fog->nearDistance;
    record.farDistance = fog->farDistance;
}

void M3G_Loader::getFromClass(Image2D* image, M3G_Image2DRecord& record) {
    if (image->format != Image2D::RGB && image->format != Image2D::RGBA)
        parseError("Unsuported image format.");
    record.format = static_cast<unsigned char>(image->format);
    // The image is written with its pixels, so it is marked as immutable even if it could be
    // changed in the engine; the reader takes a mutable image without its pixels.
    record.isMutable = false;
    record.width = static_cast<unsigned int>(image->width);
    record.height = static_cast<unsigned int>(image->height);
    // The engine holds a palettised image expanded, so every image is written
    // as its pixels without a palette; pixels that live only in the image's
    // file are decoded first.
    record.palette.resize(0);
    record.paletteCount = 0;
    const unsigned char* pixels = image->getPixels();
    // A size of 0 or less is refused with the missing pixels below, before it is used for the
    // buffer and the copy.
    int bytes = Image2D::pixelDataSize(image->format, image->width, image->height);
    if (!pixels || bytes <= 0)
        parseError("No pixels specified for immutable object");
    record.pixels.setSize(bytes);
    std::memcpy(record.pixels.data, pixels, static_cast<size_t>(bytes));
    record.pixelCount = static_cast<unsigned int>(bytes);
}

void M3G_Loader::getFromClass(Material* material, M3G_MaterialRecord& record) {
    rgbBytes(material->ambientColor, record.ambientColor);
    // As in the reader, the diffuse colour is the one that carries alpha and takes four bytes.
    rgbaBytes(material->diffuseColor, record.diffuseColor);
    rgbBytes(material->emissiveColor, record.emissiveColor);
    rgbBytes(material->specularColor, record.specularColor);
    record.shininess = material->shininess;
    record.vertexColorTrackingEnabled = material->vertexColorTracking;
}

void M3G_Loader::getFromClass(PolygonMode* polygonMode, M3G_PolygonModeRecord& record) {
    // The fields are compared with the constants before they are cut to bytes, so a large number
    // cannot pass as a valid one.
    if (polygonMode->culling != PolygonMode::CULL_BACK && polygonMode->culling != PolygonMode::CULL_FRONT &&
        polygonMode->culling != PolygonMode::CULL_NONE)
        parseError("Polygon mode culling not correct value.");
    if (polygonMode->shading != PolygonMode::SHADE_FLAT && polygonMode->shading != PolygonMode::SHADE_SMOOTH)
        parseError("Polygon mode shading not correct value.");
    if (polygonMode->winding != PolygonMode::WINDING_CCW && polygonMode->winding != PolygonMode::WINDING_CW)
        parseError("Polygon mode winding not correct value.");
    record.culling = static_cast<unsigned char>(polygonMode->culling);
    record.shading = static_cast<unsigned char>(polygonMode->shading);
    record.winding = static_cast<unsigned char>(polygonMode->winding);
    record.twoSidedLightingEnabled = polygonMode->twoSidedLighting;
    record.localCameraLightingEnabled = polygonMode->localCameraLighting;
    record.perspectiveCorrectionEnabled = polygonMode->perspectiveCorrection;
}

void M3G_Loader::getFromClass(Texture2D* texture, M3G_Texture2DRecord& record) {
    record.image = getObjectIndex(texture->image, this);
    rgbBytes(texture->blendColor, record.blendColor);
    // The texture's settings are held as wider numbers. One that does not fit a byte becomes 0,
    // and writeTexture2D runs validateTexture2D on the record before anything of it is written.
    record.blending = byteField(texture->blending);
    record.wrappingS = byteField(texture->wrappingS);
    record.wrappingT = byteField(texture->wrappingT);
    record.levelFilter = byteField(texture->levelFilter);
    record.imageFilter = byteField(texture->imageFilter);
}

// Strips are used as they are and a triangle list is converted to strips first, because the file's
// record holds strips.
void M3G_Loader::getFromClass(IndexBuffer* buffer, M3G_TriangleStripArrayRecord& record) {
    core::Ref<TriangleStripArray> strips = dynamic_cast<TriangleStripArray*>(buffer);
    if (!strips)
        strips = TriangleStripArray::convertTriangleListArrayToTriangleStripArray(buffer);
    core::Vector<unsigned short> indices;
    core::Vector<int> lengths;
    // Fills the indices of all strips one after the other and the length of each strip, which is
    // the form the record needs.
    strips->convertToTriangleList(indices, lengths);
    // At most 65534 indices are written for one object; a larger index buffer is refused and not
    // split.
    if (indices.size > 65534)
        parseError("Too big data in IndexBuffer (TriangleStripArray)");
    // 16-bit indices, the width in which the engine keeps them, so no value has to be tested or
    // converted.
    record.encoding = 130;
    record.shortIndices.setSize(indices.size);
    for (int i = 0; i < indices.size; ++i)
        record.shortIndices[i] = indices[i];
    record.shortIndexCount = static_cast<unsigned int>(indices.size);
    record.stripLengths.resize(0);
    for (int i = 0; i < lengths.size; ++i)
        record.stripLengths.push_back(static_cast<unsigned int>(lengths[i]));
    record.stripLengthCount = static_cast<unsigned int>(record.stripLengths.size);
}

void M3G_Loader::getFromClass(VertexArray* array, M3G_VertexArrayRecord& record) {
    int size = array->componentSize;
    int vertices = array->getVertexCount();
    // Refuses other component sizes and arrays without vertices with one message. A size of 4
    // passes here but not the check in writeVertexArray.
    if ((size != 1 && size != 2 && size != 4) || vertices < 1)
        parseError("Zero or negative vertex count in VertexArray!");
    if (vertices > 65535)
        parseError("Too big vertex count in VertexArray!");
    if (array->componentCount > 255)
        parseError("Too big component count in VertexArray!");
    if (size > 255)
        parseError("Too big component type in VertexArray!");
    record.componentSize = static_cast<unsigned char>(size);
    record.componentCount = static_cast<unsigned char>(array->componentCount);
    // The values are written in full and not as differences, so undoDeltas is not needed when they
    // are read.
    record.encoding = 0;
    record.vertexCount = static_cast<unsigned short>(vertices);
    // Limits the number of values and not just of vertices: 16383 vertices of 4 components make
    // 65532 and pass, 16384 make 65536 and are refused.
    long long values = static_cast<long long>(vertices) * array->componentCount;
    if (values >= 65535)
        parseError("Too big data in vertex array!");
    record.byteValues.resize(0);
    record.shortValues.resize(0);
    // Only what the storage holds: 4-byte components have no values here and
    // fail the check that follows.
    int count = static_cast<int>(values);
    if (size == 1) {
        // Takes the smaller of what is declared and what is stored. If the storage is short, the
        // record has too few values and validateVertexArray refuses it, so nothing is read past
        // the end.
        int n = count < array->byteData.size ? count : array->byteData.size;
        record.byteValues.setSize(n);
        for (int i = 0; i < n; ++i)
            record.byteValues[i] = static_cast<unsigned char>(array->byteData[i]);
    } else if (size == 2) {
        // The same limit for 16-bit values, which are copied without a change of type.
        int n = count < array->shortData.size ? count : array->shortData.size;
        record.shortValues.setSize(n);
        for (int i = 0; i < n; ++i)
            record.shortValues[i] = array->shortData[i];
    }
}

void M3G_Loader::getFromClass(VertexBuffer* buffer, M3G_VertexBufferRecord& record) {
    rgbaBytes(buffer->defaultColor, record.defaultColor);
    record.positions = getObjectIndex(buffer->positions, this);
    for (int i = 0; i < 3; ++i)
        record.positionBias[i] = buffer->positionBias[i];
    record.positionScale = buffer->positionScale;
    record.normals = getObjectIndex(buffer->normals, this);
    record.colors = getObjectIndex(buffer->colors, this);
    // Every unit up to the last one with coordinates; an empty unit is index 0,
    // so the coordinates keep their units.
    int units = buffer->texCoords.size;
    // A unit counts as empty when it has no container or when its container has no array. Just the
    // empty ones at the end are cut off.
    while (units > 0 && !(buffer->texCoords[units - 1] && buffer->texCoords[units - 1]->array))
        --units;
    record.textureCoordinates.resize(0);
    for (int unit = 0; unit < units; ++unit) {
        M3G_TextureCoordinate entry;
        VertexBuffer::TexCoordContainer* container = buffer->texCoords[unit];
        if (container && container->array) {
            entry.textureCoordinates = getObjectIndex(container->array, this);
            for (int i = 0; i < 3; ++i)
                entry.bias[i] = container->bias[i];
            entry.scale = container->scale;
        } else {
            // An empty unit in the middle still takes a full entry; bias 0 and scale 1 leave
            // coordinates unchanged and give the fields defined values.
            entry.textureCoordinates = 0;
            for (int i = 0; i < 3; ++i)
                entry.bias[i] = 0.0f;
            entry.scale = 1.0f;
        }
        record.textureCoordinates.push_back(entry);
    }
    record.textureCoordinateCount = static_cast<unsigned int>(record.textureCoordinates.size);
}

void M3G_Loader::getFromClass(AnimationController* controller, M3G_AnimationControllerRecord& record) {
    // The same two rules as in parseAnimationControllerRecord, so that a controller that is
    // written can be read again.
    if (controller->activeIntervalStart > controller->activeIntervalEnd)
        parseError("AnimationController start time is greater than end time.");
    if (controller->weight < 0.0f)
        parseError("AnimationController weight less than 0.");
    record.speed = controller->speed;
    record.weight = controller->weight;
    record.activeIntervalStart = controller->activeIntervalStart;
    record.activeIntervalEnd = controller->activeIntervalEnd;
    record.referenceSequenceTime = controller->referenceSequenceTime;
    record.referenceWorldTime = controller->referenceWorldTime;
}

void M3G_Loader::getFromClass(AnimationTrack* track, M3G_AnimationTrackRecord& record) {
    record.keyframeSequence = getObjectIndex(track->sequence, this);
    record.animationController = getObjectIndex(track->controller, this);
    record.propertyID = static_cast<unsigned int>(track->property);
    // The index is 0 just when the track has no sequence, which the reader would refuse. A missing
    // controller is allowed.
    if (record.keyframeSequence == 0)
        parseError("KeyframeSequence is 0 in AnimationTrack.");
    if (track->property < AnimationTrack::ALPHA || track->property > AnimationTrack::VISIBILITY)
        parseError("Invalid target property ID value in AnimationTrack.");
}

// Writes the keyframes as floats, in encoding 0, whatever the encoding of the file they once came
// from; the sequence holds just floats.
void M3G_Loader::getFromClass(KeyframeSequence* sequence, M3G_KeyframeSequenceRecord& record) {
    record.interpolation = byteField(sequence->interpolation);
    record.repeatMode = byteField(sequence->repeatMode);
    record.encoding = 0;
    record.duration = static_cast<unsigned int>(sequence->duration);
    record.validRangeFirst = static_cast<unsigned int>(sequence->validRangeFirst);
    record.validRangeLast = static_cast<unsigned int>(sequence->validRangeLast);
    int components = sequence->componentCount;
    int keyframes = sequence->getKeyframeCount();
    record.componentCount = static_cast<unsigned int>(components);
    record.keyframeCount = static_cast<unsigned int>(keyframes);
    record.float32Keyframes.resize(0);
    // Only keyframes whose values the sequence holds.
    if (components > 0 && static_cast<long long>(keyframes) * components <= sequence->values.size) {
        for (int k = 0; k < keyframes; ++k) {
            M3G_Float32KeyframeSequence keyframe;
            // Stored as unsigned but compared as int by the validation and turned back to int when
            // read.
            keyframe.time = static_cast<unsigned int>(sequence->keyTimes[k].time);
            keyframe.values.setSize(components);
            const float* values = sequence->getKeyframeValues(k);
            for (int c = 0; c < components; ++c)
                keyframe.values[c] = values[c];
            record.float32Keyframes.push_back(keyframe);
        }
    }
}

// Shows the pattern of the write methods: test the class, write the Object3D part, fill the own
// record from the object and serialize it to the member stream. getFromClass throws before its
// record is written, but the base part is in the stream by then.
void M3G_Loader::writeAnimationController(Object3D* object) {
    AnimationController* controller = cast<AnimationController>(object);
    writeObject3D(controller);
    M3G_AnimationControllerRecord record;
    getFromClass(controller, record);
    M3G_serializeAnimationController(*stream, record);
}

void M3G_Loader::writeAnimationTrack(Object3D* object) {
    AnimationTrack* track = cast<AnimationTrack>(object);
    writeObject3D(track);
    M3G_AnimationTrackRecord record;
    getFromClass(track, record);
    M3G_serializeAnimationTrack(*stream, record);
}

// The parts of the appearance are written as indices, so they have to be in the object table
// before this is called.
void M3G_Loader::writeAppearance(Object3D* object) {
    Appearance* appearance = cast<Appearance>(object);
    writeObject3D(appearance);
    M3G_AppearanceRecord record;
    getFromClass(appearance, record);
    M3G_serializeAppearance(*stream, record);
}

void M3G_Loader::writeBackground(Object3D* object) {
    Background* background = cast<Background>(object);
    writeObject3D(background);
    M3G_BackgroundRecord record;
    getFromClass(background, record);
    M3G_serializeBackground(*stream, record);
}

namespace {

// The Transformable and Node records of a node.
void writeNodeRecords(M3G_Loader* loader, Node* node) {
    // Used for the node classes right after writeObject3D, in the order in which the parsers read
    // these two parts.
    M3G_TransformableRecord transformable;
    // The cast picks the overload for transforms; without it the one for nodes would not fit the
    // record.
    loader->getFromClass(static_cast<Transformable*>(node), transformable);
    M3G_serializeTransformable(*loader->stream, transformable);
    M3G_NodeRecord record;
    loader->getFromClass(node, record);
    if (record.hasAlignment)
        M3G_Loader::validateNodeAlignment(record);
    M3G_serializeNode(*loader->stream, record);
}

} // namespace

// Mirrors parseCamera: base part, the two node parts, then the projection.
void M3G_Loader::writeCamera(Object3D* object) {
    Camera* camera = cast<Camera>(object);
    writeObject3D(camera);
    writeNodeRecords(this, camera);
    M3G_CameraRecord record;
    getFromClass(camera, record);
    M3G_serializeCamera(*stream, record);
}

void M3G_Loader::writeCompositingMode(Object3D* object) {
    CompositingMode* mode = cast<CompositingMode>(object);
    writeObject3D(mode);
    M3G_CompositingModeRecord record;
    getFromClass(mode, record);
    M3G_serializeCompositingMode(*stream, record);
}

void M3G_Loader::writeFog(Object3D* object) {
    Fog* fog = cast<Fog>(object);
    writeObject3D(fog);
    M3G_FogRecord record;
    getFromClass(fog, record);
    M3G_serializeFog(*stream, record);
}

void M3G_Loader::writePolygonMode(Object3D* object) {
    PolygonMode* polygonMode = cast<PolygonMode>(object);
    writeObject3D(polygonMode);
    M3G_PolygonModeRecord record;
    getFromClass(polygonMode, record);
    M3G_serializePolygonMode(*stream, record);
}

void M3G_Loader::writeGroup(Object3D* object) {
    Group* group = cast<Group>(object);
    writeObject3D(group);
    writeNodeRecords(this, group);
    M3G_GroupRecord record;
    getFromClass(group, record);
    // The children are passed as the vector alone, which carries their number.
    M3G_serializeUInt32Array(*stream, record.children);
}

void M3G_Loader::writeImage2D(Object3D* object) {
    Image2D* image = cast<Image2D>(object);
    writeObject3D(image);
    M3G_Image2DRecord record;
    getFromClass(image, record);
    M3G_serializeImage2D(*stream, record);
}

void M3G_Loader::writeTriangleStripArray(Object3D* object) {
    IndexBuffer* buffer = cast<IndexBuffer>(object);
    // The cast accepts every index buffer, while the conversion to strips is meant for the two
    // classes that the test names.
    if (!isTriangleStripArray(buffer))
        parseError("Object is not of the class of its object type.");
    writeObject3D(buffer);
    M3G_TriangleStripArrayRecord record;
    getFromClass(buffer, record);
    // The record has just been made by a conversion, so it is checked for empty strips or indices
    // before it is written.
    validateTriangleStripArray(record);
    M3G_serializeTriangleStripArray(*stream, record);
}

void M3G_Loader::writeLight(Object3D* object) {
    Light* light = cast<Light>(object);
    writeObject3D(light);
    writeNodeRecords(this, light);
    M3G_LightRecord record;
    getFromClass(light, record);
    M3G_serializeLight(*stream, record);
}

void M3G_Loader::writeMaterial(Object3D* object) {
    Material* material = cast<Material>(object);
    writeObject3D(material);
    M3G_MaterialRecord record;
    getFromClass(material, record);
    M3G_serializeMaterial(*stream, record);
}

namespace {

// The Object3D, Transformable, Node and Mesh records of a mesh.
void writeMeshRecords(M3G_Loader* loader, Mesh* mesh) {
    // Writes the parts that the mesh classes have in common, up to and including the submeshes. It
    // is the counterpart of readMeshBase, and what is special to a class has to follow it.
    loader->writeObject3D(mesh);
    writeNodeRecords(loader, mesh);
    M3G_MeshRecord record;
    loader->getFromClass(mesh, record);
    // Catches a mesh without a vertex buffer or with an incomplete submesh, whose missing parts
    // became index 0, before the mesh record is written.
    M3G_Loader::validateMesh(record);
    M3G_serializeMesh(*loader->stream, record);
}

} // namespace

void M3G_Loader::writeMesh(Object3D* object) {
    writeMeshRecords(this, cast<Mesh>(object));
}

void M3G_Loader::writeMorphingMesh(Object3D* object) {
    MorphingMesh* mesh = cast<MorphingMesh>(object);
    writeMeshRecords(this, mesh);
    M3G_MorphingMeshRecord record;
    getFromClass(mesh, record);
    parseError("Not tested!");
}

// The bones are found by walking the skeleton, so the skeleton and the nodes bound to vertices
// have to be in the object table by now.
void M3G_Loader::writeSkinnedMesh(Object3D* object) {
    SkinnedMesh* mesh = cast<SkinnedMesh>(object);
    writeMeshRecords(this, mesh);
    M3G_SkinnedMeshRecord record;
    getFromClass(mesh, record);
    // Refuses a mesh without a skeleton and logs the references that are about to be written.
    validateSkinnedMesh(record);
    M3G_serializeSkinnedMesh(*stream, record);
}

void M3G_Loader::writeTexture2D(Object3D* object) {
    Texture2D* texture = cast<Texture2D>(object);
    writeObject3D(texture);
    // A texture has the Transformable part but no Node part, so writeNodeRecords is not used;
    // parseTexture2D reads the same order.
    M3G_TransformableRecord transformable;
    getFromClass(static_cast<Transformable*>(texture), transformable);
    M3G_serializeTransformable(*stream, transformable);
    M3G_Texture2DRecord record;
    getFromClass(texture, record);
    validateTexture2D(record);
    M3G_serializeTexture2D(*stream, record);
}

void M3G_Loader::writeSprite(Object3D* object) {
    cast<Sprite3D>(object);
    parseError("No implementation");
}

void M3G_Loader::writeKeyframeSequence(Object3D* object) {
    KeyframeSequence* sequence = cast<KeyframeSequence>(object);
    writeObject3D(sequence);
    M3G_KeyframeSequenceRecord record;
    getFromClass(sequence, record);
    // Catches what getFromClass let through on purpose: settings that became 0, keyframes that
    // were left out, and times that decrease.
    validateKeyframeSequence(record);
    M3G_serializeKeyframeSequence(*stream, record);
}

void M3G_Loader::writeVertexArray(Object3D* object) {
    VertexArray* array = cast<VertexArray>(object);
    writeObject3D(array);
    M3G_VertexArrayRecord record;
    getFromClass(array, record);
    // An array of 4-byte components ends here, as the record has no place for such values.
    validateVertexArray(record);
    M3G_serializeVertexArray(*stream, record);
}

void M3G_Loader::writeVertexBuffer(Object3D* object) {
    VertexBuffer* buffer = cast<VertexBuffer>(object);
    writeObject3D(buffer);
    M3G_VertexBufferRecord record;
    getFromClass(buffer, record);
    M3G_serializeVertexBuffer(*stream, record);
}

// The order mirrors parseWorld: the node parts, the children as for a group, and then the indices
// of the camera and the background.
void M3G_Loader::writeWorld(Object3D* object) {
    World* world = cast<World>(object);
    writeObject3D(world);
    writeNodeRecords(this, world);
    M3G_GroupRecord group;
    // The cast selects the group's overload, which lists the children; the world's own overload
    // fills the other record.
    getFromClass(static_cast<Group*>(world), group);
    M3G_serializeUInt32Array(*stream, group.children);
    M3G_WorldRecord record;
    getFromClass(world, record);
    M3G_serializeWorld(*stream, record);
}

} // namespace render
