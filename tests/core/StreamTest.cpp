/*
 * Pins down how file streams and memory streams differ and agree. When too few bytes are left,
 * read on a FileStream throws, while read on a MemoryStream returns what remains; peek is all or
 * nothing for both and leaves the position alone. Failures are compared by their full text, built
 * from the file path, or an empty string for memory streams, and a message. File tests first put
 * their input in the media folder and then open it by its name there.
 */
#include "core/FileStream.h"
#include "core/IOException.h"
#include "core/MemoryStream.h"
#include "core/Ref.h"
#include "core/String.h"
#include "hal/HALException.h"
#include "support/EngineFixture.h"

#include "IoTestSupport.h"

#include <cstring>
#include <string>
#include <vector>

using core::FileStream;
using core::MemoryStream;
using core::Ref;
using core::String;
using io_test::ioMessage;
using io_test::ioText;

namespace {

class FileStreamTest : public movra_test::EngineFixture {
protected:
    // The name is relative to the media folder: a file written as "Media/four.bin" is opened as
    // "four.bin".
    Ref<FileStream> open(const std::string& file, const char* mode = "rb") {
        return new FileStream(String((folders.media() + file).c_str()), String(mode));
    }
    // Must build the same string as open(), because the stream's name and error texts are compared
    // with it.
    std::string path(const std::string& file) { return folders.media() + file; }

    io_test::MediaFolders folders;
};

TEST_F(FileStreamTest, MissingFileThrowsThePlatformErrorAndMakesNoStream) {
    Ref<FileStream> stream;
    // The exception leaves open() before the assignment takes place, so the reference stays null.
    EXPECT_THROW(stream = open("missing.bin"), HAL::HALException);
    EXPECT_EQ(nullptr, stream.get());
}

TEST_F(FileStreamTest, ShortReadThrowsAndKeepsThePosition) {
    folders.write("Media/four.bin", "abcd");
    Ref<FileStream> stream = open("four.bin");
    char buffer[10];
    EXPECT_EQ(ioText(path("four.bin"), "FileStream::peek: Failed to read correct ammount from native file"),
              ioMessage([&] { stream->read(buffer, 10); }));
    // Ten bytes were asked of a four-byte file; the failed read consumed none of them.
    EXPECT_EQ(4, stream->getRemaining());
}

TEST_F(FileStreamTest, PeekIsAllOrNothingAndLeavesThePosition) {
    folders.write("Media/eight.bin", "01234567");
    Ref<FileStream> stream = open("eight.bin");
    char peeked[12] = {};
    EXPECT_EQ(ioText(path("eight.bin"), "FileStream::peek: Too small file"),
              ioMessage([&] { stream->peek(peeked, 12); }));
    // A request for exactly the whole file still succeeds after the refused one for 12 bytes.
    EXPECT_EQ(8, stream->peek(peeked, 8));
    EXPECT_EQ(0, stream->getSeek());
    char read[8] = {};
    // Returns the same eight bytes as the peek, since only read advances the position.
    EXPECT_EQ(8, stream->read(read, 8));
    EXPECT_EQ(0, std::memcmp(peeked, read, 8));
    EXPECT_EQ(0, std::memcmp("01234567", read, 8));
    EXPECT_EQ(0, stream->getRemaining());
}

TEST_F(FileStreamTest, SeekMovesTheReadPosition) {
    folders.write("Media/seek.bin", "0123456789");
    Ref<FileStream> stream = open("seek.bin");
    stream->setSeek(6);
    EXPECT_EQ(6, stream->getSeek());
    EXPECT_EQ(4, stream->getRemaining());
    char buffer[4];
    EXPECT_EQ(4, stream->read(buffer, 4));
    EXPECT_EQ(0, std::memcmp("6789", buffer, 4));
}

TEST_F(FileStreamTest, EveryOperationOfAClosedStreamThrowsItsMessage) {
    folders.write("Media/closed.bin", "xyz");
    Ref<FileStream> stream = open("closed.bin");
    stream->close();
    stream->close(); // closing again does nothing more
    char buffer[1];
    const std::string name = path("closed.bin");
    EXPECT_EQ(ioText(name, "FileStream::write: Stream is closed"),
              ioMessage([&] { stream->getRemaining(); }));
    EXPECT_EQ(ioText(name, "FileStream::write: Stream is closed"), ioMessage([&] { stream->write("a", 1); }));
    EXPECT_EQ(ioText(name, "FileStream::read: Stream is closed"),
              ioMessage([&] { stream->read(buffer, 1); }));
    EXPECT_EQ(ioText(name, "FileStream::peek: Stream is closed"),
              ioMessage([&] { stream->peek(buffer, 1); }));
    EXPECT_EQ(ioText(name, "FileStream::setSeek: Stream is closed"), ioMessage([&] { stream->setSeek(0); }));
    EXPECT_EQ(ioText(name, "FileStream::getSeek: Stream is closed"), ioMessage([&] { stream->getSeek(); }));
    // The name stays available after close, unlike the operations above.
    EXPECT_EQ(name, stream->getName().c_str());
}

TEST_F(FileStreamTest, WritesReachTheFile) {
    Ref<FileStream> stream = open("out.bin", "wb");
    EXPECT_EQ(5, stream->write("hello", 5));
    EXPECT_EQ(0, stream->write("", 0));
    stream = nullptr; // the last release closes the file
    // The stream has to be released before this, as written bytes may sit in a buffer until the
    // file is closed.
    EXPECT_EQ("hello", folders.read("Media/out.bin"));
}

TEST_F(FileStreamTest, NegativeCountsDoNothing) {
    folders.write("Media/neg.bin", "abc");
    Ref<FileStream> in = open("neg.bin");
    // The dashes act as markers: a negative count must leave the buffer as it was.
    char buffer[4] = {'-', '-', '-', '-'};
    EXPECT_EQ(0, in->read(buffer, -1));
    EXPECT_EQ(0, in->peek(buffer, -5));
    EXPECT_EQ(3, in->getRemaining());
    EXPECT_EQ('-', buffer[0]);

    Ref<FileStream> out = open("negout.bin", "wb");
    EXPECT_EQ(0, out->write("abc", -3));
    out = nullptr;
    // Opening with "wb" creates the file, so it exists and is empty although nothing was written.
    EXPECT_EQ("", folders.read("Media/negout.bin"));
}

class MemoryStreamTest : public movra_test::EngineFixture {};

TEST_F(MemoryStreamTest, ReadGivesWhatIsLeftAndPeekIsAllOrNothing) {
    // Multiplying the index by 7 and keeping the low byte makes neighbours differ, for example
    // index 37 gives 259 - 256 = 3, so a misplaced read would show up.
    std::vector<unsigned char> bytes(853);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 7);
    Ref<MemoryStream> stream = new MemoryStream(bytes.data(), 853, false);
    std::vector<unsigned char> buffer(853);
    EXPECT_EQ(800, stream->read(buffer.data(), 800));
    EXPECT_EQ(53, stream->getRemaining());
    // Asks for 100 with 853 - 800 = 53 left and gets a short count instead of an exception.
    EXPECT_EQ(53, stream->read(buffer.data() + 800, 100));
    EXPECT_EQ(0, stream->getRemaining());
    EXPECT_EQ(853, stream->getSeek());
    EXPECT_EQ(bytes, buffer);
    unsigned char one;
    // At the end the two calls part ways: peek throws for the missing byte, while read returns 0.
    EXPECT_EQ(ioText("", "MemoryStream::read: Too small buffer"), ioMessage([&] { stream->peek(&one, 1); }));
    EXPECT_EQ(0, stream->read(&one, 1));
}

TEST_F(MemoryStreamTest, CopyingStreamIsIndependentAndNonCopyingReadsInPlace) {
    unsigned char source[4] = {1, 2, 3, 4};
    // The last argument decides who holds the bytes: false copies them, true reads the caller's
    // array, which must then outlive the stream.
    Ref<MemoryStream> copied = new MemoryStream(source, 4, false);
    Ref<MemoryStream> inPlace = new MemoryStream(source, 4, true);
    // Changed after both streams exist, so only the one reading in place sees the 9.
    source[0] = 9;
    unsigned char a[4], b[4];
    EXPECT_EQ(4, copied->peek(a, 4));
    EXPECT_EQ(4, inPlace->peek(b, 4));
    EXPECT_EQ(1, a[0]);
    EXPECT_EQ(9, b[0]);
}

TEST_F(MemoryStreamTest, EmptyStreamHasNothingToRead) {
    // A null source is accepted when the size is 0; with a positive size the constructor throws.
    Ref<MemoryStream> stream = new MemoryStream(nullptr, 0, false);
    unsigned char byte;
    EXPECT_EQ(0, stream->getRemaining());
    EXPECT_EQ(0, stream->read(&byte, 1));
    EXPECT_EQ("", std::string(stream->getName().c_str()));
}

TEST_F(MemoryStreamTest, WritesAreRefusedOpenAndClosed) {
    unsigned char source[2] = {1, 2};
    Ref<MemoryStream> stream = new MemoryStream(source, 2, false);
    // A stream built from given data refuses writes even when it holds its own copy, unlike one
    // made by the default constructor.
    EXPECT_EQ(ioText("", "MemoryStream::write: Opened stream is read-only"),
              ioMessage([&] { stream->write("a", 1); }));
    stream->close();
    // Once closed, that state is reported in place of the read-only one.
    EXPECT_EQ(ioText("", "MemoryStream::write: Stream is closed"), ioMessage([&] { stream->write("a", 1); }));
    unsigned char byte;
    EXPECT_EQ(ioText("", "MemoryStream::read: Stream is closed"), ioMessage([&] { stream->read(&byte, 1); }));
    EXPECT_EQ(ioText("", "MemoryStream::read: Stream is closed"), ioMessage([&] { stream->peek(&byte, 1); }));
}

TEST_F(MemoryStreamTest, SeekStaysInsideTheContent) {
    unsigned char source[6] = {10, 11, 12, 13, 14, 15};
    Ref<MemoryStream> stream = new MemoryStream(source, 6, true);
    stream->setSeek(4);
    EXPECT_EQ(2, stream->getRemaining());
    unsigned char byte;
    EXPECT_EQ(1, stream->read(&byte, 1));
    EXPECT_EQ(14, byte);
    stream->setSeek(1);
    EXPECT_EQ(5, stream->getRemaining());
    // A position equal to the size is valid and means the end; 7 is the first one refused.
    stream->setSeek(6);
    EXPECT_EQ(0, stream->getRemaining());
    EXPECT_EQ(ioText("", "MemoryStream::setSeek: Position out of range"),
              ioMessage([&] { stream->setSeek(-1); }));
    EXPECT_EQ(ioText("", "MemoryStream::setSeek: Position out of range"),
              ioMessage([&] { stream->setSeek(7); }));
    // The refused seeks left the position at 6.
    EXPECT_EQ(0, stream->getRemaining());
}

TEST_F(MemoryStreamTest, NegativeCountsAndSizesAreRefused) {
    unsigned char source[3] = {1, 2, 3};
    Ref<MemoryStream> stream = new MemoryStream(source, 3, true);
    unsigned char buffer[3] = {0, 0, 0};
    EXPECT_EQ(0, stream->read(buffer, -1));
    EXPECT_EQ(0, stream->peek(buffer, -2));
    EXPECT_EQ(3, stream->getRemaining());
    EXPECT_EQ(0, buffer[0]);

    // A negative size is refused even with a valid source, and a null source with a positive size
    // is refused even when no copy is asked for.
    EXPECT_EQ(ioText("", "MemoryStream::MemoryStream: Invalid data"),
              ioMessage([&] { Ref<MemoryStream> bad = new MemoryStream(source, -1, false); }));
    EXPECT_EQ(ioText("", "MemoryStream::MemoryStream: Invalid data"),
              ioMessage([&] { Ref<MemoryStream> bad = new MemoryStream(nullptr, 5, true); }));
}

} // namespace
