/*
 * Writes a scene graph as an M3G file in memory. The objects are first put in an order where what
 * an object refers to comes before it, then each is written by the loader's own write operation
 * for its type and wrapped in a chunk. The chunks form one section, compressed if asked. The
 * header is built last, because it holds the total length, but stands in front of the objects in
 * the result. Errors go through the loader's parseError.
 */
#include "m3g/M3GFileWriter.h"

#include "core/DataIO.h"
#include "core/MemoryStream.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/Vector.h"
#include "render/Object3D.h"
#include "render/loaders/Loader.h"
#include "render/loaders/M3G_Loader.h"

#include <zlib.h>

#include <cstdint>
#include <set>

namespace m3g {

namespace {

// Lowest byte first: 258 becomes 2, 1, 0, 0.
void appendUInt32(std::vector<unsigned char>& out, unsigned int value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// One section: scheme, total length, uncompressed length, the data, then the
// Adler-32 of every byte before the checksum.
void appendSection(std::vector<unsigned char>& out, const unsigned char* data, size_t size, bool compress) {
    std::vector<unsigned char> payload;
    if (compress) {
        // compressBound gives the worst case for the buffer; compress2 then sets the real size,
        // and the payload is cut to it.
        uLongf compressedSize = compressBound(static_cast<uLong>(size));
        payload.resize(compressedSize);
        if (compress2(payload.data(), &compressedSize, data, static_cast<uLong>(size), Z_BEST_COMPRESSION) !=
            Z_OK)
            render::M3G_Loader::parseError("ZLib compression failed.");
        payload.resize(compressedSize);
    } else {
        payload.assign(data, data + size);
    }
    // The 13 bytes around the payload are the scheme, two lengths and the checksum (1 + 4 + 4 +
    // 4). The limit keeps the total within a signed 32-bit integer.
    if (payload.size() > 0x7fffffffu - 13 || size > 0x7fffffffu)
        render::M3G_Loader::parseError("Section too big.");
    size_t start = out.size();
    out.push_back(compress ? 1 : 0);
    appendUInt32(out, static_cast<unsigned int>(payload.size() + 13));
    appendUInt32(out, static_cast<unsigned int>(size));
    out.insert(out.end(), payload.begin(), payload.end());
    uLong checksum = adler32(0L, Z_NULL, 0);
    // The checksum starts at this section and not at the start of out, which may already hold the
    // file identifier. For 100 uncompressed bytes it covers 109, and the stored length is 113.
    checksum = adler32(checksum, out.data() + start, static_cast<uInt>(out.size() - start));
    appendUInt32(out, static_cast<unsigned int>(checksum));
}

void appendChunk(std::vector<unsigned char>& out, int type, const unsigned char* record, size_t size) {
    out.push_back(static_cast<unsigned char>(type));
    appendUInt32(out, static_cast<unsigned int>(size));
    out.insert(out.end(), record, record + size);
}

[[noreturn]] void noObjectType(render::Object3D* object) {
    core::String message;
    message.format("Object 0x%llX has no M3G object type.",
                   static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(object)));
    render::M3G_Loader::parseError(message.c_str());
}

} // namespace

// Walks the references depth first with its own stack, so a deep scene doesn't use up the call
// stack. An object is added once all its references have been dealt with: if R refers to A and B,
// and A to B, the order is B, A, R. A null root gives an empty list.
std::vector<render::Object3D*> M3GFileWriter::collectObjects(render::Object3D* root) {
    std::vector<render::Object3D*> order;
    if (!root)
        return order;
    struct Frame {
        render::Object3D* object;
        std::vector<render::Object3D*> references;
        size_t next;
    };
    std::set<render::Object3D*> seen;
    std::vector<Frame> stack;
    core::Vector<render::Object3D*> references;
    auto enter = [&](render::Object3D* object) {
        // Marking on entry, not on leaving, lets a shared object appear once and stops a cycle
        // from looping forever.
        seen.insert(object);
        // One vector serves all objects, so it is emptied first and its content copied into the
        // frame before the next object overwrites it.
        references.resize(0);
        object->getReferences(&references);
        stack.push_back(Frame{
            object, std::vector<render::Object3D*>(references.data, references.data + references.size), 0});
    };
    enter(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.references.size()) {
            // The index moves on before enter, which may reallocate the stack and leave top
            // dangling; top must not be used after that call.
            render::Object3D* next = top.references[top.next++];
            if (next && seen.count(next) == 0)
                enter(next);
            continue;
        }
        order.push_back(top.object);
        stack.pop_back();
    }
    return order;
}

int M3GFileWriter::getObjectType(render::Object3D* object) {
    // The search runs from the highest type down and the first match wins, so when several tests
    // accept an object it gets the highest number. Type 0 is the header's and means that nothing
    // matched.
    for (int type = render::M3G_Loader::OBJECT_TYPE_COUNT - 1; type > 0; --type) {
        render::M3G_Loader::TypeTest test = render::M3G_Loader::objectTypes[type].isType;
        if (test && test(object))
            return type;
    }
    return 0;
}

std::vector<unsigned char> M3GFileWriter::write(render::Object3D* root, bool compress) {
    Options options;
    options.compress = compress;
    return write(root, options);
}

std::vector<unsigned char> M3GFileWriter::write(render::Object3D* root, const Options& options) {
    // The authoring field is stored as a string ended by a 0 byte, so one inside it would cut it
    // short for a reader.
    for (char c : options.authoringField)
        if (c == 0)
            render::M3G_Loader::parseError("The authoring field holds a 0 byte.");

    std::vector<render::Object3D*> objects = collectObjects(root);

    // The object chunks, each record written into memory first to learn its length.
    std::vector<unsigned char> chunks;
    core::Ref<render::M3G_Loader> loader =
        new ("m3g::M3GFileWriter::write", __LINE__) render::M3G_Loader(nullptr);
    loader->objects.resize(0);
    loader->referenced.resize(0);
    // In M3G, index 0 stands for null and index 1 for the header, so two empty entries make the
    // first scene object number 2. Both lists must stay the same length.
    for (int i = 0; i < 2; ++i) {
        loader->objects.push_back(core::Ref<render::Object3D>());
        loader->referenced.push_back(false);
    }
    for (render::Object3D* object : objects) {
        int type = getObjectType(object);
        if (type == 0)
            noObjectType(object);
        core::Ref<core::MemoryStream> record =
            new ("m3g::M3GFileWriter::write", __LINE__) core::MemoryStream();
        loader->stream = new ("m3g::M3GFileWriter::write", __LINE__) core::DataIO(record, 0);
        render::M3G_Loader::WriteOperation write = render::M3G_Loader::objectTypes[type].write;
        (loader.get()->*write)(object);
        loader->stream = nullptr;
        appendChunk(chunks, type, record->getData(), static_cast<size_t>(record->getSize()));
        // The object joins the table only after its record is written, so while writing, the table
        // holds just the objects before it.
        loader->objects.push_back(core::Ref<render::Object3D>(object));
        loader->referenced.push_back(false);
    }
    loader->objects.clear();
    loader->referenced.clear();

    std::vector<unsigned char> objectSection;
    if (!objects.empty())
        appendSection(objectSection, chunks.data(), chunks.size(), options.compress);

    // The header chunk: 12 bytes of fields and the authoring string.
    size_t headerRecord = 12 + options.authoringField.size();
    // The section's 13 bytes, the chunk's type and length (5), and the record. This is exact only
    // because the header section is stored uncompressed. With an empty authoring field and a null
    // root, the file is 12 + 30 = 42 bytes.
    size_t headerSection = 13 + 5 + headerRecord;
    unsigned long long total = 12ULL + headerSection + objectSection.size();
    if (total > 0x7fffffffULL)
        render::M3G_Loader::parseError("File too big.");
    std::vector<unsigned char> header;
    header.push_back(1);
    header.push_back(0);
    header.push_back(0);
    appendUInt32(header, static_cast<unsigned int>(total));
    appendUInt32(header, static_cast<unsigned int>(total));
    header.insert(header.end(), options.authoringField.begin(), options.authoringField.end());
    header.push_back(0);
    std::vector<unsigned char> headerChunk;
    appendChunk(headerChunk, 0, header.data(), header.size());

    std::vector<unsigned char> file(render::Loader::M3G_IDENTIFIER,
                                    render::Loader::M3G_IDENTIFIER + sizeof(render::Loader::M3G_IDENTIFIER));
    appendSection(file, headerChunk.data(), headerChunk.size(), false);
    file.insert(file.end(), objectSection.begin(), objectSection.end());
    return file;
}

} // namespace m3g
