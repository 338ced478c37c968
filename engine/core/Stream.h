#pragma once

#include "core/Object.h"

namespace core {

class String;

// Byte stream interface, nine slots in this order. Errors are core::IOException
// carrying the stream's name. A negative count reads, peeks or writes nothing
// and gives 0.
class Stream : public Object {
public:
    ~Stream() override;
    // The count of bytes the stream took.
    virtual int write(const void* data, int n) = 0;
    // The count of bytes read.
    virtual int read(void* buffer, int n) = 0;
    // Copies bytes without moving the position.
    virtual int peek(void* buffer, int n) = 0;
    virtual void setSeek(int position) = 0;
    virtual void close() = 0;
    virtual int getSeek() = 0;
    // Bytes from the position to the end.
    virtual int getRemaining() = 0;
    virtual String getName() = 0;
    // Waits until the storage device holds what was written; a stream with no device
    // behind it does nothing.
    virtual void sync();
};

} // namespace core
