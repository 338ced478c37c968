/*
 * Assembles M3G files in memory. Callers add references, objects and raw sections, and get back
 * the indices that later records use to refer to them; build then frames the collected bytes into
 * sections and puts the identifier and header in front. The header comes last in the work because
 * it states the size of the whole file. The static pieces also accept false lengths, which lets a
 * test make malformed input.
 */
#include "support/M3GBuilder.h"

#include <zlib.h>

#include <stdexcept>

namespace movra_test {

namespace {

// Low byte first: 0x01020304 becomes 04 03 02 01.
void put32(Bytes& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>(value >> shift));
}

Bytes zlibCompress(const Bytes& data) {
    // compress2 takes the buffer's capacity in size and returns the length used there, so the
    // buffer starts at the worst case and is cut down afterwards.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

// Scheme, lengths and payload, then the checksum of everything before it.
Bytes frameSection(int scheme, const Bytes& payload, uint32_t totalLength, uint32_t uncompressedLength) {
    Bytes bytes;
    bytes.push_back(static_cast<unsigned char>(scheme));
    put32(bytes, totalLength);
    put32(bytes, uncompressedLength);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    // The argument is evaluated before anything is appended, so the checksum does not cover
    // itself.
    put32(bytes, M3GBuilder::adler32(bytes));
    return bytes;
}

} // namespace

// Both sums are reduced at each byte, so they cannot overflow. No bytes give 1; the single byte 97
// gives a = 98 and b = 98, that is 0x00620062.
uint32_t M3GBuilder::adler32(const Bytes& bytes) {
    uint32_t a = 1;
    uint32_t b = 0;
    for (unsigned char byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

Bytes M3GBuilder::identifier() {
    return {0xAB, 0x4A, 0x53, 0x52, 0x31, 0x38, 0x34, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
}

// The length counts the record alone, without the five bytes of type and length in front of it.
Bytes M3GBuilder::chunk(int type, const Bytes& record) {
    Bytes bytes;
    bytes.push_back(static_cast<unsigned char>(type));
    put32(bytes, static_cast<uint32_t>(record.size()));
    bytes.insert(bytes.end(), record.begin(), record.end());
    return bytes;
}

// The 13 bytes of framing are the scheme (1), two lengths (4 each) and the checksum (4). A
// negative length argument means the true value; 0 is a real value and is written as given. The
// checksum is computed over whatever lengths are written, so it matches even when they are false.
Bytes M3GBuilder::sectionBytes(int scheme, const Bytes& objectData, long long totalLength,
                               long long uncompressedLength) {
    Bytes payload = scheme == ZLIB ? zlibCompress(objectData) : objectData;
    uint32_t total =
        totalLength >= 0 ? static_cast<uint32_t>(totalLength) : static_cast<uint32_t>(payload.size() + 13);
    uint32_t uncompressed = uncompressedLength >= 0 ? static_cast<uint32_t>(uncompressedLength)
                                                    : static_cast<uint32_t>(objectData.size());
    return frameSection(scheme, payload, total, uncompressed);
}

Bytes M3GBuilder::compressedSection(const Bytes& objectData, uint32_t declaredLength) {
    return sectionBytes(ZLIB, objectData, -1, declaredLength);
}

Bytes M3GBuilder::headerRecord(unsigned major, unsigned minor, bool externalReferences,
                               uint32_t totalFileSize, uint32_t approximateContentSize,
                               const std::string& authoring) {
    M3GRecord record;
    record.byte(major).byte(minor).boolean(externalReferences).u32(totalFileSize).u32(approximateContentSize);
    record.string(authoring);
    return record.data;
}

// References and objects draw on one counter, but build writes the references ahead of the object
// sections. Add them before the first object, or the indices will not match the order in the file.
uint32_t M3GBuilder::externalReference(const std::string& uri) {
    references.push_back(uri);
    return next++;
}

M3GBuilder& M3GBuilder::section(int scheme) {
    sections.push_back(Section{scheme, Bytes(), Bytes(), false});
    return *this;
}

uint32_t M3GBuilder::add(int type, const M3GRecord& record) {
    // A raw section's bytes are written as they are, so objects put there would be lost; a new
    // uncompressed section starts instead.
    if (sections.empty() || sections.back().isRaw)
        section();
    Bytes bytes = chunk(type, record.data);
    Bytes& objects = sections.back().objects;
    objects.insert(objects.end(), bytes.begin(), bytes.end());
    return next++;
}

M3GBuilder& M3GBuilder::rawSection(const Bytes& bytes) {
    // The scheme given here is ignored, because build copies the raw bytes without framing them.
    sections.push_back(Section{UNCOMPRESSED, Bytes(), bytes, true});
    return *this;
}

Bytes M3GBuilder::build() const {
    Bytes rest;
    if (!references.empty()) {
        Bytes chunks;
        for (const std::string& uri : references) {
            Bytes bytes = chunk(255, M3GRecord().string(uri).data);
            chunks.insert(chunks.end(), bytes.begin(), bytes.end());
        }
        Bytes bytes = sectionBytes(UNCOMPRESSED, chunks);
        rest.insert(rest.end(), bytes.begin(), bytes.end());
    }
    for (const Section& section : sections) {
        Bytes bytes = section.isRaw ? section.raw : sectionBytes(section.scheme, section.objects);
        rest.insert(rest.end(), bytes.begin(), bytes.end());
    }
    // The header section's size does not depend on the sizes it holds.
    size_t headerSectionSize = 13 + 5 + headerRecord(0, 0, false, 0, 0, authoring).size();
    uint32_t total = static_cast<uint32_t>(12 + headerSectionSize + rest.size() + totalFileSizeDelta);
    // The fallback is the total with the delta already applied, so a false total size carries over
    // to this field.
    uint32_t approximate =
        approximateContentSize >= 0 ? static_cast<uint32_t>(approximateContentSize) : total;
    Bytes header = chunk(
        0, headerRecord(versionMajor, versionMinor, !references.empty(), total, approximate, authoring));

    Bytes file = identifier();
    Bytes headerSection = sectionBytes(UNCOMPRESSED, header);
    file.insert(file.end(), headerSection.begin(), headerSection.end());
    file.insert(file.end(), rest.begin(), rest.end());
    return file;
}

// Header and references are left out too, since they are not kept as sections here.
Bytes M3GBuilder::objectData() const {
    Bytes data;
    for (const Section& section : sections)
        if (!section.isRaw)
            data.insert(data.end(), section.objects.begin(), section.objects.end());
    return data;
}

} // namespace movra_test
