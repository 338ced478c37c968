/*
 * Checks how the engine's log works with an attached output stream. Each test hands a LogStream to
 * the log through setOutputFile, prints, and compares the recorded writes with the expected ones,
 * in part also with what LogCapture saw. The stream records its input before it logs or throws, so
 * nested messages and failures still leave their trace. The tests detach the stream at the end and
 * do not touch it afterwards.
 */
#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/MemoryManagerException.h"
#include "core/Stream.h"
#include "core/String.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

namespace {

typedef std::vector<std::string> Writes;

// Records what the log writes to it; can log from inside its own write, or fail.
class LogStream : public core::Stream {
public:
    int write(const void* data, int n) override {
        writes.emplace_back(static_cast<const char*>(data), static_cast<size_t>(n));
        // Taken during the write, because print puts the mask back before it returns and a check
        // after the call would miss the zero.
        masks.push_back(core::engineGlobals->debug->levelMask);
        // This message starts inside the outer print, so a log that passed it back to the stream
        // would call write again without end.
        if (logsError)
            core::Debug::log(1, "stream failed\n");
        if (logsLoading)
            core::Debug::log(4, "stream loading\n");
        if (throws)
            throw core::MemoryManagerException("MemoryManager: memory full");
        return n;
    }
    int read(void*, int) override { return 0; }
    int peek(void*, int) override { return 0; }
    void setSeek(int) override {}
    void close() override {}
    int getSeek() override { return 0; }
    int getRemaining() override { return 0; }
    core::String getName() override { return core::String(); }

    Writes writes;
    std::vector<int> masks;
    bool logsError = false;
    bool logsLoading = false;
    bool throws = false;
};

class DebugStream : public movra_test::EngineFixture {};

TEST_F(DebugStream, StreamReceivesPrefixAndMessageWithTheMaskOff) {
    LogStream* stream = new LogStream();
    debug->setOutputFile(stream);
    debug->levelMask = 4;
    movra_test::LogCapture capture;
    debug->print(4, "loading %d\n", 1);
    debug->print(2, "careful\n");
    // Level 2 is not in mask 4, yet the warning passes. Its prefix is a write of its own, which
    // makes three writes and three recorded masks.
    EXPECT_EQ((Writes{"loading 1\n", "WARNING |", "careful\n"}), stream->writes);
    EXPECT_EQ((std::vector<int>{0, 0, 0}), stream->masks);
    EXPECT_EQ(4, debug->levelMask);
    EXPECT_EQ(capture.writes(), stream->writes);
    debug->setOutputFile(nullptr);
    EXPECT_EQ(nullptr, debug->outputStream.ptr);
}

TEST_F(DebugStream, MessagesOfTheStreamItselfSkipTheStream) {
    LogStream* stream = new LogStream();
    stream->logsError = true;
    stream->logsLoading = true;
    debug->setOutputFile(stream);
    debug->levelMask = 4;
    movra_test::LogCapture capture;
    debug->print(4, "outer\n");
    EXPECT_EQ(Writes{"outer\n"}, stream->writes);
    // The error passes to the debugger; the loading line is masked out meanwhile.
    EXPECT_EQ((Writes{"outer\n", " ERROR  |", "stream failed\n"}), capture.writes());
    EXPECT_STREQ("stream failed\n", debug->text);
    EXPECT_EQ(4, debug->levelMask);
    debug->setOutputFile(nullptr);
}

TEST_F(DebugStream, FailingStreamDoesNotStopTheLog) {
    LogStream* stream = new LogStream();
    stream->throws = true;
    debug->setOutputFile(stream);
    movra_test::LogCapture capture;
    // The stream already throws on the prefix, yet the text still reaches it: a failed write ends
    // neither the message nor the use of the stream.
    EXPECT_NO_THROW(debug->print(1, "first\n"));
    EXPECT_NO_THROW(debug->print(1, "second\n"));
    EXPECT_EQ((Writes{" ERROR  |", "first\n", " ERROR  |", "second\n"}), stream->writes);
    EXPECT_EQ(0, debug->levelMask);
    EXPECT_EQ(2, debug->errorCount);
    debug->setOutputFile(nullptr);
}

} // namespace
