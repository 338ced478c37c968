/*
 * Checks how DataIO turns values into bytes and back over a stream, and how it fails. A reader
 * gets a byte budget at construction: each read is checked against it, then lowers it, and only
 * then asks the stream for data. A writer counts the bytes that reached its stream instead.
 * Failures are IOExceptions whose text, including the stream's name, is compared as a whole.
 */
#include "core/DataIO.h"
#include "core/IOException.h"
#include "core/MemoryStream.h"
#include "core/Ref.h"
#include "core/String.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include "IoTestSupport.h"

#include <string>
#include <vector>

using core::DataIO;
using core::MemoryStream;
using core::Ref;
using core::String;
using io_test::ioMessage;
using io_test::ioText;

namespace {

// A memory stream that reports a name, as a file stream does.
class NamedStream : public MemoryStream {
public:
    // A plain MemoryStream reports an empty name, so tests that look for a name in the error text
    // need this one.
    NamedStream(const std::vector<unsigned char>& bytes, const char* name)
        : MemoryStream(bytes.data(), static_cast<int>(bytes.size()), false), streamName(name) {}
    String getName() override { return streamName; }
    String streamName;
};

class DataIOTest : public movra_test::EngineFixture {
protected:
    // The budget is given apart from the bytes, so a test can let either the budget or the stream
    // run out first.
    Ref<DataIO> reader(const std::vector<unsigned char>& bytes, unsigned int budget,
                       const char* name = "data.bin") {
        return new DataIO(new NamedStream(bytes, name), budget);
    }
};

TEST_F(DataIOTest, ValuesAreLittleEndian) {
    // The budget matches the reads below exactly: 2 + 4 + 2 + 4 + 1 = 13 bytes.
    Ref<DataIO> io =
        reader({0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x80}, 13);
    unsigned short u16;
    io->readInt16(u16);
    EXPECT_EQ(0x1234, u16);
    unsigned int u32;
    io->readInt32(u32);
    EXPECT_EQ(0x12345678u, u32);
    short s16;
    io->readInt16(s16);
    EXPECT_EQ(-1, s16);
    int s32;
    io->readInt32(s32);
    EXPECT_EQ(-2, s32);
    char c;
    io->readByte(c);
    // The cast matters where char is signed: there the byte reads as -128, which would not equal
    // the int 0x80.
    EXPECT_EQ(static_cast<char>(0x80), c);
    EXPECT_EQ(0u, io->getBudget());
}

TEST_F(DataIOTest, ExhaustedBudgetFailsWithTheStreamNameAndTwoErrorLines) {
    // The stream holds a third byte, but the budget of 2 is used up by the first read, so the
    // budget alone causes the failure.
    Ref<DataIO> io = reader({0x34, 0x12, 0x00}, 2, "Levels/level1.map");
    unsigned short value;
    io->readInt16(value);
    EXPECT_EQ(0x1234, value);

    movra_test::LogCapture log;
    unsigned char byte;
    EXPECT_EQ(ioText("Levels/level1.map", "Small stream buffer"), ioMessage([&] { io->readByte(byte); }));
    // The second line is logged by the exception's own constructor, as
    // ExceptionCarriesTheCombinedTextOnly shows; the first comes from the failing read.
    EXPECT_EQ(" ERROR  |IO error (Levels/level1.map): \"Small stream buffer\"\n"
              " ERROR  |IOException: IO Name: Levels/level1.map. Message: Small stream buffer\n",
              log.text());
}

TEST_F(DataIOTest, BudgetTooSmallRefusesBeforeTouchingTheStream) {
    std::vector<unsigned char> bytes = {1, 2, 3, 4};
    // The test keeps its own reference to the stream, to see afterwards that none of its four
    // bytes were consumed.
    Ref<MemoryStream> stream = new MemoryStream(bytes.data(), 4, false);
    Ref<DataIO> io = new DataIO(stream, 3);
    int value = 77;
    EXPECT_EQ(ioText("", "Small stream buffer"), ioMessage([&] { io->readInt32(value); }));
    EXPECT_EQ(3u, io->getBudget());
    EXPECT_EQ(4, stream->getRemaining());
    EXPECT_EQ(77, value);
}

// The opposite case: two bytes fit the budget of 4, so it drops to 2 before the stream turns out
// to hold only one. The failure does not give the budget back.
TEST_F(DataIOTest, ShortStreamFailsAfterLoweringTheBudget) {
    Ref<DataIO> io = reader({0x01}, 4);
    short value;
    EXPECT_EQ(ioText("data.bin", "failed to read correct amount of bytes from stream"),
              ioMessage([&] { io->readInt16(value); }));
    EXPECT_EQ(2u, io->getBudget());
}

TEST_F(DataIOTest, ExceptionCarriesTheCombinedTextOnly) {
    movra_test::LogCapture log;
    core::IOException e("Small stream buffer", String("Levels/level1.map"));
    EXPECT_STREQ("IO Name: Levels/level1.map. Message: Small stream buffer", e.message);
    EXPECT_STREQ("", e.file);
    EXPECT_STREQ("", e.function);
    EXPECT_EQ(0, e.line);
    EXPECT_EQ(" ERROR  |IOException: IO Name: Levels/level1.map. Message: Small stream buffer\n", log.text());

    core::IOException copy(e);
    EXPECT_STREQ(e.message, copy.message);
    // Compares pointers, not text: the copy has a message buffer of its own and does not depend on
    // the original's lifetime.
    EXPECT_NE(e.message, copy.message);
}

// A terminator costs budget but is not part of the string. The first string takes 3 + 1 of the 8
// bytes and leaves 4; the empty one takes only its terminator and leaves 3, which "xyz" uses up
// without ending.
TEST_F(DataIOTest, StringsReadUpToTheirTerminator) {
    Ref<DataIO> io = reader({'a', 'b', 0xE5, 0, 0, 'x', 'y', 'z'}, 8);
    String text("old");
    io->readString(text);
    EXPECT_STREQ("ab\xE5", text.c_str());
    EXPECT_EQ(3, text.length());
    EXPECT_EQ(4u, io->getBudget());
    io->readString(text);
    EXPECT_EQ(0, text.length());
    EXPECT_EQ(3u, io->getBudget());
    // The stream holds more, but the budget ends before a terminator.
    EXPECT_EQ(ioText("data.bin", "Small stream buffer or string does not contain terminating NULL"),
              ioMessage([&] { io->readString(text); }));
}

TEST_F(DataIOTest, ByteBlocksAreCheckedAsAWhole) {
    Ref<DataIO> io = reader({1, 2, 3, 4, 5}, 5);
    unsigned char block[5] = {};
    // Six bytes against a budget of 5 are refused outright, not read in part, so the budget stays
    // at 5.
    EXPECT_EQ(ioText("data.bin", "Small stream buffer"), ioMessage([&] { io->readBytes(block, 6); }));
    EXPECT_EQ(5u, io->getBudget());
    io->readBytes(block, 0);
    // A negative count is a no-op like zero; taken as unsigned it would be a huge length.
    io->readBytes(block, -4);
    EXPECT_EQ(5u, io->getBudget());
    io->readBytes(block, 5);
    EXPECT_EQ(5, block[4]);
    EXPECT_EQ(0u, io->getBudget());
}

TEST_F(DataIOTest, WritesRoundTripAndCountTheirBytes) {
    Ref<io_test::VectorStream> sink = new io_test::VectorStream();
    // The budget of 0 does not limit writing; it applies to reads.
    Ref<DataIO> writer = new DataIO(sink, 0);
    writer->writeByte(0xAB);
    writer->writeInt16(0x1234);
    writer->writeInt32(0x89ABCDEFu);
    writer->writeInt32(static_cast<unsigned int>(-2));
    writer->writeBytes("xyz", 3);
    writer->writeBytes("ignored", -1);
    // 1 + 2 + 4 + 4 + 3 = 14; the block with the negative length adds nothing.
    EXPECT_EQ(14u, writer->getByteCount());
    EXPECT_EQ((std::vector<unsigned char>{0xAB, 0x34, 0x12, 0xEF, 0xCD, 0xAB, 0x89, 0xFE, 0xFF, 0xFF, 0xFF,
                                          'x', 'y', 'z'}),
              sink->bytes);

    Ref<DataIO> io = new DataIO(new MemoryStream(sink->bytes.data(), 14, false), 14);
    unsigned char b;
    unsigned short s;
    unsigned int u;
    int i;
    unsigned char tail[3];
    io->readByte(b);
    io->readInt16(s);
    io->readInt32(u);
    io->readInt32(i);
    io->readBytes(tail, 3);
    EXPECT_EQ(0xAB, b);
    EXPECT_EQ(0x1234, s);
    EXPECT_EQ(0x89ABCDEFu, u);
    EXPECT_EQ(-2, i);
    EXPECT_EQ('z', tail[2]);
}

TEST_F(DataIOTest, ShortWriteFailsAndIsNotCounted) {
    // The sink has room for five bytes. The first value takes four, so the two-byte value fits
    // only in part, and the count stays at 4.
    Ref<io_test::VectorStream> sink = new io_test::VectorStream(5);
    Ref<DataIO> writer = new DataIO(sink, 0);
    writer->writeInt32(1);
    EXPECT_EQ(ioText("vector", "failed to write correct amount of bytes to stream"),
              ioMessage([&] { writer->writeInt16(2); }));
    EXPECT_EQ(4u, writer->getByteCount());
}

} // namespace
