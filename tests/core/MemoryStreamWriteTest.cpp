/*
 * Exercises a MemoryStream that starts without data and grows through write, checking bytes, size
 * and position together. Whole-buffer comparisons go through content(), which starts at the first
 * byte wherever the position is, while read, peek and getRemaining follow the one position that
 * writes also advance. A test that reads back must therefore seek first. The DataIO test layers a
 * writer and then a reader over the same stream to pin the byte order of integers.
 */
#include "core/DataIO.h"
#include "core/MemoryStream.h"
#include "core/Ref.h"
#include "support/EngineFixture.h"
#include "support/IOExceptionText.h"

#include <string>
#include <vector>

using core::MemoryStream;
using core::Ref;
using movra_test::ioMessage;
using movra_test::ioText;

namespace {

class MemoryStreamWriteTest : public movra_test::EngineFixture {
protected:
    // Copies by explicit size, so zero bytes inside the data survive. An unwritten stream has a
    // null buffer, which must not reach the std::string constructor.
    static std::string content(MemoryStream* stream) {
        const unsigned char* data = stream->getData();
        return data ? std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(stream->getSize()))
                    : std::string();
    }
};

TEST_F(MemoryStreamWriteTest, WritesAppendAndGrowPastManyBlocks) {
    Ref<MemoryStream> stream = new MemoryStream();
    EXPECT_EQ(0, stream->getSize());
    EXPECT_EQ(nullptr, stream->getData());
    std::string expected;
    // The pieces add up to 10 * 2 + 90 * 3 + 900 * 4 = 3890 bytes, so the buffer has to grow
    // repeatedly while keeping what it holds.
    for (int i = 0; i < 1000; ++i) {
        std::string piece = std::to_string(i) + ",";
        ASSERT_EQ(static_cast<int>(piece.size()),
                  stream->write(piece.data(), static_cast<int>(piece.size())));
        expected += piece;
    }
    EXPECT_EQ(expected, content(stream));
    EXPECT_EQ(static_cast<int>(expected.size()), stream->getSeek());
    EXPECT_EQ(0, stream->getRemaining());
}

TEST_F(MemoryStreamWriteTest, WriteOverwritesAtThePositionAndReadsSeeWhatWasWritten) {
    Ref<MemoryStream> stream = new MemoryStream();
    stream->write("abcdef", 6);
    stream->setSeek(2);
    EXPECT_EQ(4, stream->getRemaining());
    stream->write("XY", 2);
    EXPECT_EQ("abXYef", content(stream));
    // The position is 4 here, so "12" replaces "ef" and "34" extends the size from 6 to 8.
    stream->write("1234", 4);
    EXPECT_EQ("abXY1234", content(stream));
    stream->setSeek(1);
    char buffer[3] = {};
    EXPECT_EQ(3, stream->read(buffer, 3));
    EXPECT_EQ("bXY", std::string(buffer, 3));
    // The read moved the position from 1 to 4, so the peek starts at "1".
    EXPECT_EQ(3, stream->peek(buffer, 3));
    EXPECT_EQ("123", std::string(buffer, 3));
}

TEST_F(MemoryStreamWriteTest, WritingItsOwnBytesWhileGrowingCopiesThemFirst) {
    Ref<MemoryStream> stream = new MemoryStream();
    stream->write("0123456789abcdef", 16);
    // The content fills its block; the next write reallocates it.
    for (int i = 0; i < 6; ++i)
        stream->write(stream->getData(), stream->getSize());
    // Six doublings of 16 bytes give 1024. The source pointer lies inside the buffer being
    // replaced, so the result is right only if those bytes are still readable after the growth.
    std::string expected = "0123456789abcdef";
    for (int i = 0; i < 6; ++i)
        expected += expected;
    EXPECT_EQ(expected, content(stream));
}

TEST_F(MemoryStreamWriteTest, NothingIsWrittenForNegativeCountsAndClosedStreamsRefuse) {
    Ref<MemoryStream> stream = new MemoryStream();
    EXPECT_EQ(0, stream->write("abc", -1));
    EXPECT_EQ(0, stream->write("abc", 0));
    EXPECT_EQ(0, stream->getSize());
    // A null source is an error only with a positive count; counts of zero or less return 0.
    EXPECT_EQ(ioText("", "MemoryStream::write: Invalid data"), ioMessage([&] { stream->write(nullptr, 2); }));
    stream->close();
    EXPECT_EQ(ioText("", "MemoryStream::write: Stream is closed"), ioMessage([&] { stream->write("a", 1); }));
    EXPECT_EQ(0, stream->getSize());
}

TEST_F(MemoryStreamWriteTest, DataIOWritesIntoItAndReadsBack) {
    Ref<MemoryStream> stream = new MemoryStream();
    Ref<core::DataIO> writer = new core::DataIO(stream, 0);
    writer->writeInt32(0x01020304u);
    writer->writeInt16(0xBEEF);
    writer->writeBytes("zz", 2);
    EXPECT_EQ(8u, writer->getByteCount());
    // Integers are stored low byte first: 0x01020304 becomes 04 03 02 01 and 0xBEEF becomes EF BE.
    EXPECT_EQ(std::string("\x04\x03\x02\x01\xEF\xBE"
                          "zz",
                          8),
              content(stream));
    // Writer and reader share the stream's position, which stands at 8 after the writes.
    stream->setSeek(0);
    Ref<core::DataIO> reader = new core::DataIO(stream, 8);
    unsigned int word;
    unsigned short half;
    reader->readInt32(word);
    reader->readInt16(half);
    EXPECT_EQ(0x01020304u, word);
    EXPECT_EQ(0xBEEF, half);
}

} // namespace
