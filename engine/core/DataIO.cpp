/*
 * Turns typed values into little-endian bytes on a stream and back. The typed reads all end in
 * readRaw, which charges the budget before it asks the stream, and the writes end in writeRaw,
 * which counts bytes only once the stream has taken them all. A failure in either goes through
 * throwIOException, so it is logged before the caller sees the exception.
 */
#include "core/DataIO.h"

#include "core/Debug.h"
#include "core/IOException.h"
#include "core/String.h"

#include <string>

namespace core {

namespace {

const char SMALL_BUFFER[] = "Small stream buffer";
const char SHORT_READ[] = "failed to read correct amount of bytes from stream";
const char SHORT_WRITE[] = "failed to write correct amount of bytes to stream";
const char NO_TERMINATOR[] = "Small stream buffer or string does not contain terminating NULL";

} // namespace

DataIO::DataIO(Stream* stream, unsigned int budget) : stream(stream), budget(budget), byteCount(0) {}

DataIO::~DataIO() {}

String DataIO::getStreamName() {
    return stream ? stream->getName() : String();
}

void DataIO::throwIOException(const char* message) {
    String name = getStreamName();
    Debug::log(Debug::LEVEL_ERROR, "IO error (%s): \"%s\"\n", name.c_str(), message);
    throw IOException(message, name);
}

// The budget is checked before the stream is touched, so a refused read moves neither. A missing
// stream counts as a short read, and by then the budget has already been spent.
void DataIO::readRaw(void* bytes, int n) {
    if (budget < static_cast<unsigned int>(n))
        throwIOException(SMALL_BUFFER);
    budget -= static_cast<unsigned int>(n);
    if (!stream || stream->read(bytes, n) != n)
        throwIOException(SHORT_READ);
}

void DataIO::readByte(unsigned char& value) {
    readRaw(&value, 1);
}

void DataIO::readByte(char& value) {
    unsigned char byte;
    readRaw(&byte, 1);
    value = static_cast<char>(byte);
}

void DataIO::readInt16(unsigned short& value) {
    unsigned char b[2];
    readRaw(b, 2);
    // Low byte first, whatever the host's byte order: the bytes 0x34 0x12 give 0x1234.
    value = static_cast<unsigned short>(b[0] | b[1] << 8);
}

void DataIO::readInt16(short& value) {
    unsigned short bits;
    readInt16(bits);
    value = static_cast<short>(bits);
}

void DataIO::readInt32(unsigned int& value) {
    unsigned char b[4];
    readRaw(b, 4);
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    value = static_cast<unsigned int>(b[0]) | static_cast<unsigned int>(b[1]) << 8 |
            static_cast<unsigned int>(b[2]) << 16 | static_cast<unsigned int>(b[3]) << 24;
}

void DataIO::readInt32(int& value) {
    unsigned int bits;
    readInt32(bits);
    value = static_cast<int>(bits);
}

void DataIO::readBytes(void* buffer, int n) {
    if (n <= 0)
        return;
    readRaw(buffer, n);
}

// The terminator costs budget too: "ab" needs 3, and with 2 the third pass throws. The value is
// emptied first and set only at the end, so a failed read leaves it empty, not half filled.
void DataIO::readString(String& value) {
    value = String();
    std::string text;
    for (;;) {
        if (budget == 0)
            throwIOException(NO_TERMINATOR);
        unsigned char byte;
        readRaw(&byte, 1);
        if (byte == 0)
            break;
        text += static_cast<char>(byte);
    }
    // Appending to a string without a buffer gives it one, also for an empty text.
    String result;
    result += text.c_str();
    value = result;
}

void DataIO::writeRaw(const void* bytes, int n) {
    if (!stream || stream->write(bytes, n) != n)
        throwIOException(SHORT_WRITE);
    byteCount += static_cast<unsigned int>(n);
}

void DataIO::writeByte(unsigned char value) {
    writeRaw(&value, 1);
}

void DataIO::writeInt16(unsigned short value) {
    unsigned char b[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    writeRaw(b, 2);
}

void DataIO::writeInt32(unsigned int value) {
    unsigned char b[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                          static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    writeRaw(b, 4);
}

void DataIO::writeBytes(const void* data, int n) {
    if (n <= 0)
        return;
    writeRaw(data, n);
}

} // namespace core
