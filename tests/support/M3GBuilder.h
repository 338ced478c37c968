#pragma once

#include "support/M3GRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace movra_test {

// Whole M3G files from plain values: the identifier, the header section, an
// external-reference section when there are references, and sections of
// object chunks, uncompressed or zlib-compressed, each with a real Adler-32
// checksum. Object indices count from 2 in the order things are added.
class M3GBuilder {
public:
    enum { UNCOMPRESSED = 0, ZLIB = 1 };

    // Header fields. The total file size is the built file's size plus the
    // delta; the approximate content size equals the total unless set.
    unsigned versionMajor = 1;
    unsigned versionMinor = 0;
    std::string authoring = "movra tests";
    long long totalFileSizeDelta = 0;
    long long approximateContentSize = -1;

    // Adds an external reference and returns its index.
    uint32_t externalReference(const std::string& uri);
    // Starts a new object section; objects go into the last one.
    M3GBuilder& section(int scheme = UNCOMPRESSED);
    // Adds an object chunk to the last section (starting one when there is
    // none) and returns its index.
    uint32_t add(int type, const M3GRecord& record);
    // Appends a section made by hand; it takes no object index.
    M3GBuilder& rawSection(const Bytes& bytes);
    // The index the next object gets.
    uint32_t nextIndex() const { return next; }

    Bytes build() const;
    // The chunks of every section added with add(), one after another.
    Bytes objectData() const;

    // Pieces for files that break the rules.
    static Bytes identifier();
    static Bytes chunk(int type, const Bytes& record);
    // A section holding the object data: scheme 1 compresses it with zlib.
    // The lengths are the true ones unless given (>= 0).
    static Bytes sectionBytes(int scheme, const Bytes& objectData, long long totalLength = -1,
                              long long uncompressedLength = -1);
    // A compressed section whose zlib stream inflates to the data while the
    // header declares the given uncompressed length.
    static Bytes compressedSection(const Bytes& objectData, uint32_t declaredLength);
    static Bytes headerRecord(unsigned major, unsigned minor, bool externalReferences, uint32_t totalFileSize,
                              uint32_t approximateContentSize, const std::string& authoring);
    static uint32_t adler32(const Bytes& bytes);

private:
    struct Section {
        int scheme;
        Bytes objects;
        Bytes raw;
        bool isRaw;
    };

    std::vector<std::string> references;
    std::vector<Section> sections;
    uint32_t next = 2;
};

} // namespace movra_test
