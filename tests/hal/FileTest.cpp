/*
 * Drives HAL::File against real files and checks results, exceptions and the exact log text. A
 * handle is created closed and touches the disk when fopen() is called; the open() helper does
 * both steps. Each test works in its own temporary directory, made in SetUp and removed in
 * TearDown. Write errors are provoked with /dev/full, which can be opened but refuses the data
 * once the buffer is flushed.
 */
#include "core/Ref.h"
#include "hal/GeneralFile.h"
#include "hal/HALException.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using HAL::File;

class FileTest : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        char name[] = "/tmp/movra-file-XXXXXX";
        // mkdtemp overwrites the X characters in place, so name must be a writable array and is
        // copied to dir afterwards.
        ASSERT_NE(nullptr, mkdtemp(name));
        dir = name;
    }
    void TearDown() override {
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(0, std::system(command.c_str()));
        EngineFixture::TearDown();
    }
    // A file of n bytes 0, 1, 2, ...
    std::string makeFile(const char* name, int n) {
        std::string path = dir + "/" + name;
        std::ofstream out(path, std::ios::binary);
        // Each byte equals its offset, which lets a test tell from the data where a read began.
        // This holds up to 256 bytes, after which the values wrap.
        for (int i = 0; i < n; ++i)
            out.put(static_cast<char>(i));
        return path;
    }
    static core::Ref<File> open(const std::string& path, const char* mode) {
        core::Ref<File> file(File::createFileHandle(core::String(path.c_str()), core::String(mode)));
        // A failed fopen() throws out of this helper, and the reference then releases the handle.
        file->fopen();
        return file;
    }
    std::string dir;
};

TEST_F(FileTest, PathSplitsAtTheLastSlashAfterNormalising) {
    // Backslashes turn into slashes first, then the path is cut after the last slash. The
    // directory keeps that slash, so directory and name joined give the normalised path back:
    // "Media/Levels/" and "level1.xml". Without a slash the directory is empty, and with a
    // trailing one the name is.
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
    } cases[] = {
        {"Media\\Levels\\level1.xml", "Media/Levels/", "level1.xml"},
        {"level1.xml", "", "level1.xml"},
        {"/tmp/a/b.bin", "/tmp/a/", "b.bin"},
        {"Media/", "Media/", ""},
        {"/x", "/", "x"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        core::Ref<File> file(File::createFileHandle(core::String(c.path), core::String("rb")));
        EXPECT_STREQ(c.directory, file->directory.c_str()) << c.path;
        EXPECT_STREQ(c.name, file->name.c_str()) << c.path;
        EXPECT_STREQ("rb", file->mode.c_str());
        // Creating the handle opens nothing, so these paths need not exist.
        EXPECT_FALSE(file->isOpen());
        EXPECT_EQ(nullptr, file->getHandle());
    }
}

TEST_F(FileTest, MissingFileThrowsWithTheJoinedPathAndStaysClosed) {
    core::Ref<File> file(
        File::createFileHandle(core::String((dir + "\\no\\such.bin").c_str()), core::String("rb")));
    try {
        file->fopen();
        FAIL() << "no throw";
    } catch (const HAL::HALException& e) {
        // The message shows the normalised path: the backslashes passed in have become slashes.
        EXPECT_EQ("GeneralFile: can not open the file : " + dir + "/no/such.bin", std::string(e.message));
        // The exception carries these placeholders in place of a source file and line.
        EXPECT_STREQ("UNKNOWN", e.file);
        EXPECT_EQ(0, e.line);
    }
    EXPECT_FALSE(file->isOpen());
}

TEST_F(FileTest, ReadAcrossTheEndReturnsTheShortCount) {
    core::Ref<File> file = open(makeFile("data.bin", 100), "rb");
    EXPECT_EQ(100, file->fsize());
    file->fsetpos(90);
    EXPECT_EQ(90, file->fgetpos());
    unsigned char buffer[100] = {};
    // From position 90 of 100 there are 10 bytes left, so the read is cut short and the last one
    // lands in buffer[9] with the value 99.
    EXPECT_EQ(10, file->fread(buffer, 100));
    EXPECT_EQ(90, buffer[0]);
    EXPECT_EQ(99, buffer[9]);
    // At the end of the file a read gives 0 and does not throw.
    EXPECT_EQ(0, file->fread(buffer, 100));
}

TEST_F(FileTest, SizeKeepsThePosition) {
    core::Ref<File> file = open(makeFile("data.bin", 100), "rb");
    unsigned char buffer[40];
    ASSERT_EQ(40, file->fread(buffer, 40));
    EXPECT_EQ(100, file->fsize());
    EXPECT_EQ(40, file->fgetpos());
    // Reading on shows that the real position was kept, not just the number fgetpos() reports: the
    // next byte is 40.
    ASSERT_EQ(1, file->fread(buffer, 1));
    EXPECT_EQ(40, buffer[0]);
}

TEST_F(FileTest, ReadsAndWritesOfNoBytesDoNothing) {
    core::Ref<File> file = open(dir + "/out.bin", "wb");
    movra_test::LogCapture log;
    // Turned on after the file is open, so the log holds nothing from fopen().
    debug->levelMask = 0x200;
    char byte = 'x';
    file->fwrite(&byte, 0);
    file->fwrite(&byte, -4);
    EXPECT_EQ(0, file->fread(&byte, 0));
    EXPECT_EQ(0, file->fread(&byte, -4));
    // Calls with a zero or negative count return before the trace line, so they leave the log
    // empty.
    EXPECT_EQ("", log.text());
    file->fwrite(&byte, 1);
    EXPECT_EQ("GeneralFile::fwrite 1 bytes\n", log.text());
    // The size includes the byte just written, although the test has neither synced nor closed the
    // file.
    EXPECT_EQ(1, file->fsize());
}

TEST_F(FileTest, DestroyingAnOpenFileClosesIt) {
    std::string path = dir + "/out.bin";
    {
        core::Ref<File> file = open(path, "wb");
        // No fclose() follows on purpose. The block ends before the file is read back, so the
        // destructor has to flush these bytes.
        file->fwrite("hello", 5);
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ("hello", text);
}

TEST_F(FileTest, FailedCloseIsReportedOnceAndForgetsTheHandle) {
    movra_test::LogCapture log;
    {
        core::Ref<File> file = open("/dev/full", "wb");
        // Eight bytes fit in the stream's buffer, so this succeeds and the device's refusal shows
        // up when fclose() flushes.
        file->fwrite("buffered", 8);
        try {
            file->fclose();
            FAIL() << "no throw";
        } catch (const HAL::HALException& e) {
            EXPECT_STREQ("HAL: can not close the file", e.message);
        }
        // The handle is forgotten even though closing failed, because a C stream may not be used
        // again after fclose() whatever it returned.
        EXPECT_FALSE(file->isOpen());
        EXPECT_EQ(nullptr, file->getHandle());
        EXPECT_NO_THROW(file->fclose());
    }
    // One line in total: neither the second fclose() nor the destructor at the end of the block
    // tries to close again.
    EXPECT_EQ(" ERROR  |GeneralFile::fclose failed\n", log.text());
}

TEST_F(FileTest, SyncPushesBufferedBytesOutAndReportsADeviceThatRefusesThem) {
    core::Ref<File> file = open(dir + "/synced.bin", "wb");
    file->fwrite("abc", 3);
    file->fsync();
    // Read through a second stream while the first is still open, so the bytes must have left its
    // buffer.
    std::ifstream in(dir + "/synced.bin", std::ios::binary);
    EXPECT_EQ("abc", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    file->fclose();

    movra_test::LogCapture log;
    core::Ref<File> full = open("/dev/full", "wb");
    full->fwrite("buffered", 8);
    try {
        full->fsync();
        FAIL() << "no throw";
    } catch (const HAL::HALException& e) {
        EXPECT_STREQ("GeneralFile: file sync failed", e.message);
    }
    EXPECT_EQ(" ERROR  |GeneralFile::fsync failed\n", log.text());
    // Unlike a failed close, a failed sync keeps the handle, and the file still has to be closed.
    EXPECT_TRUE(full->isOpen());
}

TEST_F(FileTest, FailedCloseInTheDestructorIsLoggedNotThrown) {
    movra_test::LogCapture log;
    {
        core::Ref<File> file = open("/dev/full", "wb");
        file->fwrite("buffered", 8);
    }
    // The same failure as in an explicit fclose(), but the destructor must keep the exception in:
    // one leaving a destructor normally ends the program.
    EXPECT_EQ(" ERROR  |GeneralFile::fclose failed\n", log.text());
}

TEST_F(FileTest, ClosedFileReadsNothingAndRefusesPositions) {
    core::Ref<File> file = open(makeFile("data.bin", 10), "rb");
    file->fclose();
    movra_test::LogCapture log;
    char buffer[4];
    // Reading is the lenient case and gives 0 on a closed file, while the size, position and write
    // calls below throw.
    EXPECT_EQ(0, file->fread(buffer, 4));
    EXPECT_THROW(file->fsize(), HAL::HALException);
    EXPECT_THROW(file->fgetpos(), HAL::HALException);
    EXPECT_THROW(file->fsetpos(0), HAL::HALException);
    EXPECT_THROW(file->fwrite(buffer, 4), HAL::HALException);
    EXPECT_TRUE(log.contains("GeneralFile::fsize failed\n"));
}

TEST_F(FileTest, NegativePositionFails) {
    core::Ref<File> file = open(makeFile("data.bin", 10), "rb");
    try {
        file->fsetpos(-1);
        FAIL() << "no throw";
    } catch (const HAL::HALException& e) {
        EXPECT_STREQ("GeneralFile: file set position failed", e.message);
    }
    // The refused move leaves the position where it was, at the start.
    EXPECT_EQ(0, file->fgetpos());
}

TEST_F(FileTest, OperationsTraceAtTheFileLevel) {
    std::string path = makeFile("data.bin", 10);
    movra_test::LogCapture log;
    debug->levelMask = 0x200;
    core::Ref<File> file = open(path, "rb");
    char buffer[4];
    file->fread(buffer, 4);
    file->fclose();
    // The whole text is compared, so an additional trace line would fail the test too. makeFile()
    // writes through std::ofstream and adds nothing here.
    EXPECT_EQ("GeneralFile::fopen : " + path + " ok\n" + "GeneralFile::fread 4 bytes\n" +
                  "GeneralFile::fclose ok\n",
              log.text());
}

} // namespace
