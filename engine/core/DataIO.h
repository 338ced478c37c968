#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/Stream.h"

namespace core {

class String;

// Little-endian typed reader and writer over a stream. Reads take bytes from
// an unsigned budget; writes count the bytes they hand to the stream. Every
// failure is logged and thrown as core::IOException.
class DataIO : public Object {
public:
    DataIO(Stream* stream, unsigned int budget);
    ~DataIO() override;

    String getStreamName();
    // Logs "IO error (<stream>): "<message>"" and throws core::IOException.
    [[noreturn]] void throwIOException(const char* message);

    void readByte(unsigned char& value);
    void readByte(char& value);
    void readInt16(unsigned short& value);
    void readInt16(short& value);
    void readInt32(unsigned int& value);
    void readInt32(int& value);
    // n bytes at once, checked against the budget as a whole; n <= 0 reads nothing.
    void readBytes(void* buffer, int n);
    // Bytes up to a terminating 0, each one 8-bit character.
    void readString(String& value);

    void writeByte(unsigned char value);
    void writeInt16(unsigned short value);
    void writeInt32(unsigned int value);
    // n bytes with one stream write; n <= 0 writes nothing.
    void writeBytes(const void* data, int n);

    unsigned int getBudget() const { return budget; }
    // Bytes written so far.
    unsigned int getByteCount() const { return byteCount; }

private:
    void readRaw(void* bytes, int n);
    void writeRaw(const void* bytes, int n);

    Ref<Stream> stream;
    unsigned int budget;
    unsigned int byteCount;
};

} // namespace core
