/*
 * Reads and writes bytes in memory through one position shared by both directions. The content
 * size is not stored: it is position + remaining, so each method that moves one adjusts the other.
 * data points at the first byte, in the stream's own buffer or the caller's, and null means no
 * content.
 */
#include "core/MemoryStream.h"

#include "core/IOException.h"

#include <cstring>
#include <functional>
#include <vector>

namespace core {

MemoryStream::MemoryStream(const void* source, int size, bool noCopy)
    : position(0), mode(MODE_READ_ONLY), remaining(size), data(nullptr) {
    if (size < 0 || (size > 0 && !source))
        throw IOException("MemoryStream::MemoryStream: Invalid data", name);
    if (noCopy) {
        data = static_cast<const unsigned char*>(source);
        return;
    }
    bytes = new ("core::MemoryStream::MemoryStream", __LINE__) Vector<unsigned char>();
    bytes->resize(size, 0);
    // An empty source leaves data null, which getSize and getRemaining report as 0.
    if (size > 0) {
        std::memcpy(bytes->data, source, static_cast<size_t>(size));
        data = bytes->data;
    }
}

MemoryStream::MemoryStream() : position(0), mode(MODE_WRITE), remaining(0), data(nullptr) {
    bytes = new ("core::MemoryStream::MemoryStream", __LINE__) Vector<unsigned char>();
}

MemoryStream::~MemoryStream() {}

int MemoryStream::write(const void* source, int n) {
    if (mode == MODE_CLOSED)
        throw IOException("MemoryStream::write: Stream is closed", name);
    if (mode != MODE_WRITE)
        throw IOException("MemoryStream::write: Opened stream is read-only", name);
    if (n <= 0)
        return 0;
    if (!source)
        throw IOException("MemoryStream::write: Invalid data", name);
    // Added in 64 bits, since position + n could overflow an int before the check.
    long long end = static_cast<long long>(position) + n;
    if (end > 0x7fffffffLL)
        throw IOException("MemoryStream::write: Too much data", name);
    if (end > bytes->size) {
        // The test covers the buffer's whole capacity. std::less and std::greater_equal order
        // pointers into unrelated arrays, which the plain operators do not guarantee.
        const unsigned char* from = static_cast<const unsigned char*>(source);
        if (std::greater_equal<const unsigned char*>()(from, bytes->data) &&
            std::less<const unsigned char*>()(from, bytes->data + bytes->capacity)) {
            // Growing frees the block the bytes come from.
            std::vector<unsigned char> copy(from, from + n);
            bytes->setSize(static_cast<int>(end));
            std::memcpy(bytes->data + position, copy.data(), static_cast<size_t>(n));
        } else {
            bytes->setSize(static_cast<int>(end));
            std::memcpy(bytes->data + position, from, static_cast<size_t>(n));
        }
    } else {
        // memmove, because the source may be part of this same buffer and overlap the target.
        std::memmove(bytes->data + position, source, static_cast<size_t>(n));
    }
    // Growth can move the buffer, so data is taken again. Writing 3 bytes at position 4 of 10
    // gives position 7 and remaining 3.
    data = bytes->data;
    position = static_cast<int>(end);
    remaining = bytes->size - position;
    return n;
}

int MemoryStream::read(void* buffer, int n) {
    if (mode == MODE_CLOSED)
        throw IOException("MemoryStream::read: Stream is closed", name);
    if (n <= 0)
        return 0;
    int left = data ? remaining : 0;
    int k = n < left ? n : left;
    if (k > 0)
        std::memcpy(buffer, data + position, static_cast<size_t>(k));
    position += k;
    remaining -= k;
    return k;
}

int MemoryStream::peek(void* buffer, int n) {
    if (mode == MODE_CLOSED)
        throw IOException("MemoryStream::read: Stream is closed", name);
    if (n <= 0)
        return 0;
    if (n > (data ? remaining : 0))
        throw IOException("MemoryStream::read: Too small buffer", name);
    std::memcpy(buffer, data + position, static_cast<size_t>(n));
    return n;
}

void MemoryStream::setSeek(int p) {
    // The sum is the content size and must not change: with 10 bytes, seeking to 7 leaves 3.
    // Seeking to 10, the end, is allowed.
    long long size = static_cast<long long>(position) + remaining;
    if (p < 0 || p > size)
        throw IOException("MemoryStream::setSeek: Position out of range", name);
    remaining = static_cast<int>(size - p);
    position = p;
}

// Drops the stream's own buffer, while bytes used in place stay with the caller. Position survives
// for getSeek, but getRemaining gives 0 because data is null.
void MemoryStream::close() {
    mode = MODE_CLOSED;
    bytes = nullptr;
    data = nullptr;
}

int MemoryStream::getSeek() {
    return position;
}

int MemoryStream::getRemaining() {
    return data ? remaining : 0;
}

String MemoryStream::getName() {
    return name;
}

} // namespace core
