#pragma once

#include "core/Object.h"

namespace core {

class String;

// Byte stream interface. Errors are core::IOException carrying the stream's name.
class Stream : public Object {
public:
    ~Stream() override;
    virtual int write(const void* data, int n) = 0;
    virtual int read(void* buffer, int n) = 0;
    virtual int peek(void* buffer, int n) = 0;
    virtual void setSeek(int position) = 0;
    virtual void close() = 0;
    virtual int getSeek() = 0;
    virtual int getRemaining() = 0;
    virtual String getName() = 0;
};

} // namespace core
