// The section and record layer of M3G files. The first byte chooses what the
// rest is: the sections that follow a valid header, the object data of one
// uncompressed or one zlib section, or one record for one record reader.
#include "FuzzEngine.h"

#include "core/DataIO.h"
#include "core/IOException.h"
#include "core/MemoryManagerException.h"
#include "core/MemoryStream.h"
#include "core/Ref.h"
#include "core/String.h"
#include "render/loaders/M3G_Deserialize.h"

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

typedef std::vector<uint8_t> Bytes;

// Appends the value low byte first, the byte order of M3G files: 0x0102 becomes 02 01 00 00.
void put32(Bytes& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// A section around the payload; the checksum is not verified and stays 0.
Bytes section(int scheme, const Bytes& payload, uint32_t uncompressedLength) {
    Bytes bytes;
    bytes.push_back(static_cast<uint8_t>(scheme));
    // The length field counts the whole section and not only the payload: 1 byte of scheme, two
    // 4-byte lengths and the 4-byte checksum make 13, so a payload of 30 bytes is announced as 43.
    put32(bytes, static_cast<uint32_t>(payload.size() + 13));
    // For scheme 0 this equals the payload's size; for the zlib scheme it is the size before
    // compression, which the caller has to pass because the payload no longer shows it.
    put32(bytes, uncompressedLength);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    put32(bytes, 0);
    return bytes;
}

// The identifier and a header section for a file of that many bytes after it.
Bytes file(const Bytes& rest) {
    static const uint8_t identifier[12] = {0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38,
                                           0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    header.push_back(0); // header object
    // Length of the object body that follows: three single bytes, two 32-bit totals and the one
    // byte of the empty string, 3 + 8 + 1 = 12.
    put32(header, 12);
    header.push_back(1);
    header.push_back(0);
    header.push_back(0);
    // The identifier takes 12 bytes, the frame of the header section 13 and the header object 17
    // (1 type byte, 4 length bytes, 12 of body). With 100 bytes in rest the total is 142, exactly
    // the size of what is returned.
    uint32_t total = static_cast<uint32_t>(12 + 13 + 17 + rest.size());
    put32(header, total);
    put32(header, total);
    header.push_back(0); // empty authoring field
    Bytes bytes(identifier, identifier + 12);
    Bytes first = section(0, header, static_cast<uint32_t>(header.size()));
    bytes.insert(bytes.end(), first.begin(), first.end());
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    return bytes;
}

// Record is deduced from the reader's second parameter, so a call names only the reader. The
// record is filled and thrown away: parsing is all that is exercised here.
template <class Record> void read(core::DataIO& io, void (*reader)(core::DataIO&, Record&)) {
    Record record;
    reader(io, record);
}

// Runs one record reader directly on the bytes, without any file or section around them.
// Exceptions from the reader pass through to the caller.
void readRecord(unsigned which, const uint8_t* data, size_t size) {
    // With no bytes left the data pointer is one past the end of the input, so null is passed in
    // its place.
    core::Ref<core::Stream> stream = new ("M3GSectionsTarget", __LINE__)
        core::MemoryStream(size ? data : nullptr, static_cast<int>(size), false);
    // The Ref keeps the DataIO alive until the function returns; io below is only a plain
    // reference to it.
    core::Ref<core::DataIO> holder = new ("M3GSectionsTarget", __LINE__) core::DataIO(stream, size);
    core::DataIO& io = *holder;
    using namespace render;
    // Any byte maps to a reader: 50 % 24 is 2, the transformable. Changing the number or order of
    // the cases changes what existing corpus files mean.
    switch (which % 24) {
    case 0:
        read(io, &M3G_deserializeHeader);
        break;
    case 1:
        read(io, &M3G_deserializeObject3D);
        break;
    case 2:
        read(io, &M3G_deserializeTransformable);
        break;
    case 3:
        read(io, &M3G_deserializeNode);
        break;
    case 4:
        read(io, &M3G_deserializeCamera);
        break;
    case 5:
        read(io, &M3G_deserializeLight);
        break;
    case 6:
        read(io, &M3G_deserializeMesh);
        break;
    case 7:
        read(io, &M3G_deserializeSkinnedMesh);
        break;
    case 8:
        read(io, &M3G_deserializeMorphingMesh);
        break;
    case 9:
        read(io, &M3G_deserializeAppearance);
        break;
    case 10:
        read(io, &M3G_deserializeBackground);
        break;
    case 11:
        read(io, &M3G_deserializeCompositingMode);
        break;
    case 12:
        read(io, &M3G_deserializeImage2D);
        break;
    case 13:
        read(io, &M3G_deserializeMaterial);
        break;
    case 14:
        read(io, &M3G_deserializePolygonMode);
        break;
    case 15:
        read(io, &M3G_deserializeTexture2D);
        break;
    case 16:
        read(io, &M3G_deserializeFogDistances);
        break;
    case 17:
        read(io, &M3G_deserializeTriangleStripArray);
        break;
    case 18:
        read(io, &M3G_deserializeVertexArray);
        break;
    case 19:
        read(io, &M3G_deserializeVertexBuffer);
        break;
    case 20:
        read(io, &M3G_deserializeAnimationController);
        break;
    case 21:
        read(io, &M3G_deserializeKeyframeSequence);
        break;
    case 22:
        read(io, &M3G_deserializeTextureCoordinate);
        break;
    // Only remainder 23 gets here. The string reader fills a core::String, so it is called without
    // the record template.
    default: {
        core::String text;
        M3G_deserializeString(io, text);
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzEngine::start();
    return 0;
}

// Two bytes are the least that every mode can work with: the mode byte, and one more that is
// either content or the choice of record reader. The upper bound of 1 MiB keeps the size casts in
// range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1u << 20))
        return 0;
    Bytes rest(data + 1, data + size);
    // Only the remainder counts, so a first byte of 6 selects the zlib mode, as 2 does.
    switch (data[0] % 4) {
    // The input supplies its own schemes, lengths and checksums, so the section framing itself is
    // put to the test.
    case 0: {
        Bytes bytes = file(rest);
        fuzz::FuzzEngine::loadAndUse(bytes.data(), bytes.size());
        break;
    }
    // Here the framing is always consistent, so the input's bytes act as object data instead of
    // being spent on section lengths.
    case 1: {
        Bytes bytes = file(section(0, rest, static_cast<uint32_t>(rest.size())));
        fuzz::FuzzEngine::loadAndUse(bytes.data(), bytes.size());
        break;
    }
    case 2: {
        // compressBound gives the largest size the result can have. compress2 then overwrites
        // packedSize with the real one, and the buffer is cut to it so that no unused tail gets
        // into the section.
        uLongf packedSize = compressBound(static_cast<uLong>(rest.size()));
        Bytes packed(packedSize);
        if (compress2(packed.data(), &packedSize, rest.data(), static_cast<uLong>(rest.size()), 6) != Z_OK)
            return 0;
        packed.resize(packedSize);
        Bytes bytes = file(section(1, packed, static_cast<uint32_t>(rest.size())));
        fuzz::FuzzEngine::loadAndUse(bytes.data(), bytes.size());
        break;
    }
    default:
        // loadAndUse catches refusals itself, but this path goes round it and has to catch the
        // same two kinds here. Anything else escapes and counts as a finding.
        try {
            // The second byte picks the reader, so the record starts at the third; an input of two
            // bytes gives an empty record.
            readRecord(data[1], data + 2, size - 2);
        } catch (const core::IOException&) {
        } catch (const core::MemoryManagerException&) {
        }
        break;
    }
    return 0;
}
