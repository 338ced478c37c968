#pragma once

#include "core/Ref.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/Vector.h"

namespace core {

// A stream over bytes in memory: read-only over its own copy or the caller's
// bytes in place, or writable over a buffer of its own that grows. Its name is
// empty.
class MemoryStream : public Stream {
public:
    enum { MODE_READ_ONLY = 0, MODE_WRITE = 1, MODE_CLOSED = 2 };

    // An empty writable stream. A write puts its bytes at the position,
    // overwriting and then growing the content; reads, peeks and seeks work
    // over what was written.
    MemoryStream();

    // noCopy false copies the bytes; noCopy true reads the caller's bytes,
    // which must outlive the stream. A negative size, or no bytes for a
    // positive size, throws core::IOException.
    MemoryStream(const void* data, int size, bool noCopy);
    ~MemoryStream() override;

    // Refused by a read-only stream. Content past 2^31 - 1 bytes throws
    // core::IOException.
    int write(const void* data, int n) override;
    // Gives what is left, up to n bytes.
    int read(void* buffer, int n) override;
    // All or nothing.
    int peek(void* buffer, int n) override;
    // Positions outside the content throw core::IOException.
    void setSeek(int position) override;
    void close() override;
    int getSeek() override;
    int getRemaining() override;
    String getName() override;

    // The whole content from its first byte, whatever the position; null when
    // there is none.
    const unsigned char* getData() const { return data; }
    int getSize() const { return data ? position + remaining : 0; }

private:
    Ref<Vector<unsigned char>> bytes;
    String name;
    int position;
    int mode;
    int remaining;
    const unsigned char* data;
};

} // namespace core
