/*
 * Checks how the file system resolves a name over its mounted archives, using real temporary
 * folders. A test writes files to disk, mounts Media/ as writable and Sound/ as read-only, and
 * then asks through exists, openFile or replaceFile. Failures are compared by their complete
 * exception text, which shows whether the file system or an archive refused the call. Some tests
 * also read the disk afterwards, to prove that a probe or a refused call changed nothing.
 */
#include "core/FileSystem.h"
#include "core/EngineGlobals.h"
#include "core/FileArchive.h"
#include "core/IOException.h"
#include "core/Ref.h"
#include "core/Stream.h"
#include "core/String.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include "IoTestSupport.h"

#include <string>

using core::Archive;
using core::FileArchive;
using core::FileSystem;
using core::Ref;
using core::Stream;
using core::String;
using io_test::ioMessage;
using io_test::ioText;

namespace {

// Mask 4 lets the loading messages through, among them the mount message that a test below looks
// for.
movra_test::EngineOptions loadingLog() {
    movra_test::EngineOptions options;
    options.debugMask = 4;
    return options;
}

// The game's layout: Media/ (writable) and Sound/ (read-only) at the root.
class FileSystemTest : public movra_test::EngineFixture {
protected:
    FileSystemTest() : EngineFixture(loadingLog()) {}

    // The base class goes first, because FileSystem::get stores its singleton in the engine
    // globals, which the fixture has to set up before.
    void SetUp() override {
        EngineFixture::SetUp();
        fileSystem = FileSystem::get();
    }
    void mountBoth() {
        folders.mountMedia();
        folders.mountSound();
    }
    // Right after opening, the remaining count is the whole length of the file, so one read of
    // that size returns the full text.
    std::string readAll(const char* name) {
        Ref<Stream> stream;
        fileSystem->openFile(stream, String(name), Archive::READ);
        std::string text(static_cast<size_t>(stream->getRemaining()), '\0');
        stream->read(&text[0], static_cast<int>(text.size()));
        return text;
    }

    io_test::MediaFolders folders;
    FileSystem* fileSystem = nullptr;
};

TEST_F(FileSystemTest, GetMakesOneSingletonInTheGlobals) {
    EXPECT_EQ(fileSystem, FileSystem::get());
    EXPECT_EQ(fileSystem, core::engineGlobals->fileSystem);
    EXPECT_STREQ("FileSystem", fileSystem->getName().c_str());
}

// The name carries no folder: Levels/level1.map is found under Media/ and song.ogg under Sound/,
// and the stream reports the name asked for, not the path on disk.
TEST_F(FileSystemTest, UniqueNameOpensFromItsFolderUnderTheNameAsked) {
    folders.write("Media/Levels/level1.map", "map bytes");
    folders.write("Sound/song.ogg", "ogg bytes");
    mountBoth();
    EXPECT_TRUE(fileSystem->exists(String("Levels/level1.map"), Archive::READ));
    EXPECT_FALSE(fileSystem->exists(String("Levels/level2.map"), Archive::READ));
    EXPECT_FALSE(fileSystem->exists(String("Levels"), Archive::READ)); // a folder is no file

    Ref<Stream> stream;
    fileSystem->openFile(stream, String("Levels/level1.map"), Archive::READ);
    EXPECT_STREQ("Levels/level1.map", stream->getName().c_str());
    EXPECT_EQ("map bytes", readAll("Levels/level1.map"));
    EXPECT_EQ("ogg bytes", readAll("song.ogg"));
}

TEST_F(FileSystemTest, NameInBothFoldersWarnsTwiceAndThrows) {
    folders.write("Media/both.txt", "m");
    folders.write("Sound/both.txt", "s");
    mountBoth();
    const std::string expected =
        ioText("both.txt", "FileSystem::exists: More than one file canditates found!");
    // One warning for each of the two folders that hold the name.
    const std::string warnings = "WARNING |Duplicated archive canditate both.txt\n"
                                 "WARNING |Duplicated archive canditate both.txt\n";
    {
        movra_test::LogCapture log;
        EXPECT_EQ(expected, ioMessage([&] { fileSystem->exists(String("both.txt"), Archive::READ); }));
        // Position 0 means that the warnings come before anything else in the log.
        EXPECT_EQ(0u, log.text().find(warnings));
    }
    {
        movra_test::LogCapture log;
        Ref<Stream> stream;
        // The text names exists although openFile was called: opening resolves the name by the
        // same search, which throws before the stream is set.
        EXPECT_EQ(expected,
                  ioMessage([&] { fileSystem->openFile(stream, String("both.txt"), Archive::READ); }));
        EXPECT_EQ(0u, log.text().find(warnings));
        EXPECT_EQ(nullptr, stream.get());
    }
}

TEST_F(FileSystemTest, MissingAndUnwritableNamesGiveTheirTexts) {
    // With the read-only folder as the sole mount nothing can take a write, so the same missing
    // name gives one text for reading and another for writing.
    folders.mountSound();
    Ref<Stream> stream;
    EXPECT_EQ(ioText("nothing.xml", "FileSystem::openFile: File not found!"),
              ioMessage([&] { fileSystem->openFile(stream, String("nothing.xml"), Archive::READ); }));
    EXPECT_EQ(ioText("nothing.xml", "FileSystem::openFile: File could not be saved!"),
              ioMessage([&] { fileSystem->openFile(stream, String("nothing.xml"), Archive::WRITE); }));
}

TEST_F(FileSystemTest, WritingThroughTheReadOnlyMountIsRefused) {
    folders.write("Sound/song.ogg", "keep me");
    mountBoth();
    EXPECT_FALSE(fileSystem->exists(String("Levels/x.xml"), Archive::READ));
    EXPECT_TRUE(fileSystem->exists(String("song.ogg"), Archive::READ));
    // Media would take a new song.ogg, so write mode resolves there and only there.
    EXPECT_TRUE(fileSystem->exists(String("song.ogg"), Archive::WRITE));

    // A second file system, separate from the singleton, whose one mount is read-only. The holder
    // keeps it alive and releases it at the end of the test.
    FileSystem* soundOnly = new FileSystem();
    Ref<Archive> holder = soundOnly;
    folders.mountSound(soundOnly);
    EXPECT_FALSE(soundOnly->exists(String("song.ogg"), Archive::WRITE));
    Ref<Stream> stream;
    EXPECT_EQ(ioText("song.ogg", "FileSystem::openFile: File could not be saved!"),
              ioMessage([&] { soundOnly->openFile(stream, String("song.ogg"), Archive::WRITE); }));
    // The refused open must not have truncated the file on its way to the error.
    EXPECT_EQ("keep me", folders.read("Sound/song.ogg"));
}

// In write mode exists asks whether the name could be written, not whether it is there. A new file
// counts when its folder exists, so Levels/new.xml passes and NoFolder/new.xml fails; a folder
// itself never passes as a file.
TEST_F(FileSystemTest, WriteModeProbeNeverTruncatesOrCreates) {
    folders.write("Media/Levels/level1.xml", "<old/>");
    mountBoth();
    EXPECT_TRUE(fileSystem->exists(String("Levels/level1.xml"), Archive::WRITE));
    EXPECT_EQ("<old/>", folders.read("Media/Levels/level1.xml"));
    EXPECT_TRUE(fileSystem->exists(String("Levels/new.xml"), Archive::WRITE));
    EXPECT_FALSE(folders.exists("Media/Levels/new.xml"));
    EXPECT_FALSE(fileSystem->exists(String("NoFolder/new.xml"), Archive::WRITE));
    EXPECT_FALSE(fileSystem->exists(String("Levels"), Archive::WRITE));

    // Opening in write mode is what truncates.
    Ref<Stream> stream;
    fileSystem->openFile(stream, String("Levels/level1.xml"), Archive::WRITE);
    stream->write("<new/>", 6);
    // Closed before the file is read back from disk, so that no written bytes are still pending.
    stream->close();
    EXPECT_EQ("<new/>", folders.read("Media/Levels/level1.xml"));
}

TEST_F(FileSystemTest, NamesThatLeaveTheirFolderAreRefused) {
    folders.write("Media/ok.txt", "ok");
    // This file lies beside Media/, so "../secret.txt" would reach a real file if the name were
    // let through. A mere "not found" could not be mistaken for the refusal, as the texts differ.
    folders.write("secret.txt", "secret");
    mountBoth();
    // Covers parent steps, backslashes used as separators, absolute paths and drive prefixes.
    // "Levels/../../secret.txt" goes down one folder and up two, so it ends outside even though it
    // starts inside.
    const char* names[] = {
        "../secret.txt", "Levels/../../secret.txt", "..",          "a\\..\\..\\secret.txt", "/etc/passwd",
        "\\secret.txt",  "C:/secret.txt",           "c:secret.txt"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileSystem::isSafeName(String(name)));
        Ref<Stream> stream;
        EXPECT_EQ(ioText(name, "FileSystem::openFile: Name leaves the mounted folders!"),
                  ioMessage([&] { fileSystem->openFile(stream, String(name), Archive::READ); }));
        EXPECT_EQ(ioText(name, "FileSystem::exists: Name leaves the mounted folders!"),
                  ioMessage([&] { fileSystem->exists(String(name), Archive::WRITE); }));
    }
    // Two dots matter only as a whole path part: "..ok" and "..b" are ordinary names, and "./"
    // stays in the folder.
    const char* fine[] = {"ok.txt", "..ok/x", "a/..b", "dots.../x", "./ok.txt"};
    for (const char* name : fine)
        EXPECT_TRUE(FileSystem::isSafeName(String(name))) << name;
    EXPECT_TRUE(fileSystem->exists(String("./ok.txt"), Archive::READ));

    // The archive refuses such names on its own too.
    Ref<FileArchive> archive = new FileArchive(String(folders.media().c_str()), true);
    Ref<Stream> stream;
    EXPECT_EQ(ioText("../secret.txt", "FileArchive::openFile: Name leaves the archive folder"),
              ioMessage([&] { archive->openFile(stream, String("../secret.txt"), Archive::READ); }));
    EXPECT_EQ(ioText("../secret.txt", "FileArchive::exists: Name leaves the archive folder"),
              ioMessage([&] { archive->exists(String("../secret.txt"), Archive::READ); }));
}

TEST_F(FileSystemTest, MountPathIsAPrefixOfTheNamesItServes) {
    folders.write("Media/a.txt", "a");
    // The mount path is cut off before the archive is asked: "Data/a.txt" becomes "a.txt", which
    // is also the name the stream reports. "Data/" alone leaves no file name and is not found.
    fileSystem->addArchive(new FileArchive(String(folders.media().c_str()), false), String("Data/"));
    EXPECT_TRUE(fileSystem->exists(String("Data/a.txt"), Archive::READ));
    EXPECT_FALSE(fileSystem->exists(String("Other/a.txt"), Archive::READ));
    EXPECT_FALSE(fileSystem->exists(String("a.txt"), Archive::READ));
    EXPECT_FALSE(fileSystem->exists(String("Data/"), Archive::READ));
    Ref<Stream> stream;
    fileSystem->openFile(stream, String("Data/a.txt"), Archive::READ);
    EXPECT_STREQ("a.txt", stream->getName().c_str());
}

TEST_F(FileSystemTest, SameArchiveTwiceIsRefusedAfterTheMountMessage) {
    // Archives are compared as objects, not by folder, so this pointer is refused the second time
    // even under another path.
    FileArchive* archive = new FileArchive(String(folders.media().c_str()), true);
    fileSystem->addArchive(archive, String());
    movra_test::LogCapture log;
    EXPECT_EQ(ioText(folders.media(), "FileSystem::addArchive: More than one same archives found!"),
              ioMessage([&] { fileSystem->addArchive(archive, String("x/")); }));
    // The mount message is logged before the check, so it appears even though the mount fails.
    EXPECT_EQ(0u,
              log.text().find("FileSystem: Mounting archive: \"" + folders.media() + "\" to path \"x/\"\n"));
    // The same folder through another archive object is accepted.
    fileSystem->addArchive(new FileArchive(String(folders.media().c_str()), false), String("y/"));
}

TEST_F(FileSystemTest, ArchivesRefuseUnknownFlags) {
    Ref<FileArchive> archive = new FileArchive(String(folders.media().c_str()), true);
    Ref<Stream> stream;
    // For a bad flag the text names the archive's folder, not the file that was asked for.
    EXPECT_EQ(ioText(folders.media(), "FileArchive::openFile: Unsupported openFlags"),
              ioMessage([&] { archive->openFile(stream, String("a.txt"), 2); }));
    EXPECT_EQ(ioText(folders.media(), "FileArchive::exists: Unsupported openFlags"),
              ioMessage([&] { archive->exists(String("a.txt"), 2); }));
}

TEST_F(FileSystemTest, ReplaceFileMovesOneFileOverAnother) {
    folders.write("Media/target.xml", "old");
    folders.write("Media/target.xml.tmp", "new");
    folders.write("Sound/s.tmp", "s");
    mountBoth();
    // The source is moved, not copied: its name is gone afterwards and the target holds the new
    // bytes.
    fileSystem->replaceFile(String("target.xml.tmp"), String("target.xml"));
    EXPECT_EQ("new", folders.read("Media/target.xml"));
    EXPECT_FALSE(folders.exists("Media/target.xml.tmp"));

    // A missing source is reported under the target's name, and the old target must survive the
    // failure.
    EXPECT_EQ(ioText("target.xml", "FileArchive::replaceFile: File could not be replaced"),
              ioMessage([&] { fileSystem->replaceFile(String("gone.tmp"), String("target.xml")); }));
    EXPECT_EQ("new", folders.read("Media/target.xml"));

    // The source s.tmp exists here, so the refusal comes from the read-only archive and not from a
    // missing file.
    Ref<FileArchive> sound = new FileArchive(String(folders.sound().c_str()), false);
    EXPECT_EQ(ioText(folders.sound(), "FileArchive::replaceFile: Archive is not writable"),
              ioMessage([&] { sound->replaceFile(String("s.tmp"), String("s.ogg")); }));
}

} // namespace
