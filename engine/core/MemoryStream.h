#pragma once

#include "core/Ref.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/Vector.h"

namespace core {

// A read-only stream over bytes in memory, either its own copy or the
// caller's bytes in place. Its name is empty.
class MemoryStream : public Stream {
public:
    enum { MODE_READ_ONLY = 0, MODE_CLOSED = 2 };

    // noCopy false copies the bytes; noCopy true reads the caller's bytes,
    // which must outlive the stream. A negative size, or no bytes for a
    // positive size, throws core::IOException.
    MemoryStream(const void* data, int size, bool noCopy);
    ~MemoryStream() override;

    // Always refused: the stream is read-only.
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

private:
    Ref<Vector<unsigned char>> bytes;
    String name;
    int position;
    int mode;
    int remaining;
    const unsigned char* data;
};

} // namespace core
