/*
 * Checks how XML documents are loaded from and saved to the engine's file system, mainly what
 * happens when something goes wrong. Loading cases cover line-end folding, byte order marks,
 * truncated text and streams that deliver too little. Saving cases check the exact layout and the
 * replacement sequence, in which a temporary file is written, synced and renamed over the target.
 * Failures are planted at two levels: FailingArchive wraps the write stream, and WatchedFileCalls
 * replaces the platform's file calls while recording their order. After a failure the tests look
 * at the real folder to see which file survived.
 */
#include "core/XmlFile.h"
#include "core/EngineGlobals.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "core/IOException.h"
#include "core/MemoryStream.h"
#include "core/Ref.h"
#include "core/Stream.h"
#include "core/String.h"
#include "hal/FileCalls.h"
#include "support/EngineFixture.h"

#include "IoTestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using core::Archive;
using core::FileArchive;
using core::FileSystem;
using core::Ref;
using core::Stream;
using core::String;
using io_test::ioMessage;
using io_test::ioText;

namespace {

// Passes writes on to a real stream until `budget` bytes have gone through;
// then it writes what still fits and either reports the short count or throws.
class FailingStream : public Stream {
public:
    FailingStream(Stream* inner, int budget, bool throws) : inner(inner), budget(budget), throws(throws) {}
    int write(const void* data, int n) override {
        // With a budget of 10, two writes of 7 bytes pass on 7 and then 3; the second returns 3 or
        // throws, and later writes pass on nothing.
        int take = n < budget ? n : budget;
        inner->write(data, take);
        budget -= take;
        // The part that fits has already been written by now, so the caller is left with a partly
        // written file in both modes.
        if (take < n && throws)
            throw core::IOException("FailingStream: disk full", getName());
        return take;
    }
    int read(void* buffer, int n) override { return inner->read(buffer, n); }
    int peek(void* buffer, int n) override { return inner->peek(buffer, n); }
    void setSeek(int position) override { inner->setSeek(position); }
    void close() override { inner->close(); }
    int getSeek() override { return inner->getSeek(); }
    int getRemaining() override { return inner->getRemaining(); }
    String getName() override { return inner->getName(); }

    // Holding a reference keeps the real stream alive once the archive has replaced the caller's
    // reference with this wrapper.
    Ref<Stream> inner;
    int budget;
    bool throws;
};

// A writable folder whose write streams fail after a number of bytes.
class FailingArchive : public FileArchive {
public:
    FailingArchive(const String& base, int budget, bool throws)
        : FileArchive(base, true), budget(budget), throws(throws) {}
    void openFile(Ref<Stream>& stream, const String& name, int flags) override {
        // The base class opens the real file first. The wrapper then takes its own reference to
        // that stream before the assignment drops the caller's. Streams opened for anything but
        // WRITE are handed over unwrapped.
        FileArchive::openFile(stream, name, flags);
        if (flags == WRITE)
            stream = new FailingStream(stream, budget, throws);
    }
    int budget;
    bool throws;
};

// A stream that announces more bytes than it delivers.
class ShortStream : public core::MemoryStream {
public:
    explicit ShortStream(const char* text)
        : MemoryStream(text, static_cast<int>(std::char_traits<char>::length(text)), true) {}
    // A loader that trusts this number asks for 14 bytes of "<a/>" and receives 4.
    int getRemaining() override { return MemoryStream::getRemaining() + 10; }
};

// The last part of the path a descriptor is open on, with "/" after a folder.
std::string openName(int descriptor) {
    // Relies on Linux, where /proc/self/fd holds a link for each open descriptor, so it must be
    // called before the descriptor is closed. The error code form keeps a failed lookup from
    // throwing inside a file call.
    std::error_code error;
    std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
    return path.filename().string() + (std::filesystem::is_directory(path, error) ? "/" : "");
}

std::string lastPart(const char* path) {
    return std::filesystem::path(path).filename().string();
}

// Puts recording calls in the platform layer's file-call table for its lifetime. Each
// call is logged as "call name" and passed on to the real one; the call given to fail
// reports EIO instead (a failing close still closes).
class WatchedFileCalls {
public:
    // The replacement functions capture nothing and reach this object through the static pointer,
    // so only one instance may be active at a time.
    explicit WatchedFileCalls(const std::string& failing = "")
        : failing(failing), real(HAL::FileCalls::system()) {
        current = this;
        HAL::fileCalls.fflush = [](std::FILE* f) {
            return current->call("fflush " + openName(fileno(f)), [&] { return current->real.fflush(f); });
        };
        HAL::fileCalls.fsync = [](int d) {
            return current->call("fsync " + openName(d), [&] { return current->real.fsync(d); });
        };
        // The name is looked up before closing, since the descriptor is gone afterwards. The real
        // close runs outside call(), so the file is closed even when this step is the one chosen
        // to fail.
        HAL::fileCalls.fclose = [](std::FILE* f) {
            std::string name = "fclose " + openName(fileno(f));
            int result = current->real.fclose(f);
            return current->call(name, [&] { return result; });
        };
        // Only the last parts are recorded, which keeps the test folder's location out of the
        // expected text. openFolder below records its whole path, so tests build that entry from
        // folders.media().
        HAL::fileCalls.rename = [](const char* from, const char* to) {
            return current->call("rename " + lastPart(from) + " " + lastPart(to),
                                 [&] { return current->real.rename(from, to); });
        };
        HAL::fileCalls.openFolder = [](const char* path) {
            return current->call("openFolder " + std::string(path),
                                 [&] { return current->real.openFolder(path); });
        };
        HAL::fileCalls.close = [](int d) {
            std::string name = "close " + openName(d);
            return current->call(name, [&] { return current->real.close(d); });
        };
    }
    // Puts the system calls back before clearing the pointer, so no replacement function can run
    // without an object behind it.
    ~WatchedFileCalls() {
        HAL::fileCalls = real;
        current = nullptr;
    }
    // A copy would restore the table and clear the shared pointer when it died, while the first
    // object was still watching.
    WatchedFileCalls(const WatchedFileCalls&) = delete;
    WatchedFileCalls& operator=(const WatchedFileCalls&) = delete;

    std::vector<std::string> calls;

private:
    // Records the name first, so a step that fails is in the list too. The failing step is matched
    // by its whole recorded text, such as "fsync Levels/", which lets a test fail the folder sync
    // but not the file sync. On a match the real call is skipped and the caller sees -1 with errno
    // set.
    template <class Call> int call(const std::string& name, Call real) {
        calls.push_back(name);
        if (name != failing)
            return real();
        errno = EIO;
        return -1;
    }

    static WatchedFileCalls* current;
    std::string failing;
    HAL::FileCalls real;
};

WatchedFileCalls* WatchedFileCalls::current = nullptr;

class XmlFileTest : public movra_test::EngineFixture {
protected:
    // Needs a writable Media folder mounted beforehand. Returns the bytes found on disk, so
    // comparisons cover the file itself and not the document in memory. Each call replaces the
    // same out.xml.
    std::string saved(const TiXmlDocument& document) {
        EXPECT_TRUE(core::saveXmlDocument(document, "out.xml"));
        return folders.read("Media/out.xml");
    }

    io_test::MediaFolders folders;
};

TEST_F(XmlFileTest, CrLfAndLoneCrParseLikeLf) {
    folders.mountMedia();
    const std::string lf = "<?xml version=\"1.0\" ?>\n<level name=\"a\">\n    <time>12</time>\n    <tip "
                           "text=\"first\nsecond\" />\n</level>\n";
    std::string crlf, cr;
    for (char c : lf) {
        // Builds the same text twice, once with each line end doubled to CR LF and once with it
        // replaced by a lone CR. One line end lies inside an attribute value, so folding has to
        // reach there too.
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    folders.write("Media/lf.xml", lf);
    folders.write("Media/crlf.xml", crlf);
    folders.write("Media/cr.xml", cr);

    TiXmlDocument reference;
    ASSERT_TRUE(core::loadXmlDocument(reference, "lf.xml"));
    // Comparing saved text checks the whole tree at once: equal output means that no carriage
    // return was left in a name, value or text.
    const std::string expected = saved(reference);
    for (const char* name : {"crlf.xml", "cr.xml"}) {
        SCOPED_TRACE(name);
        TiXmlDocument document;
        ASSERT_TRUE(core::loadXmlDocument(document, name));
        EXPECT_STREQ("12", document.RootElement()->FirstChildElement("time")->GetText());
        EXPECT_EQ(expected, saved(document));
    }

    // Error rows count the normalised lines.
    folders.write("Media/broken.xml", "<a>\r\n\r<b>\r\n<c></d>\r\n</b></a>");
    TiXmlDocument broken;
    EXPECT_FALSE(core::loadXmlDocument(broken, "broken.xml"));
    // CR LF followed by CR counts as two line ends, so the second row is blank, <b> is on the
    // third and the mismatched </d> on the fourth.
    EXPECT_EQ(4, broken.ErrorRow());
}

// Folding works in place and returns the new length: "a\r\nb\rc" goes from 6 bytes to 5. What lies
// behind the text matters as much as the text, because the parser reads until it meets a zero.
TEST_F(XmlFileTest, TheFoldedTextIsFollowedOnlyByZeros) {
    struct Case {
        std::string text;
        std::string folded;
    };
    for (const Case& c : {Case{"a\r\nb\rc", "a\nb\nc"}, Case{"\r\n\r\n\r\n", "\n\n\n"}, Case{"<a/>", "<a/>"},
                          Case{"\r", "\n"}, Case{"", ""}}) {
        SCOPED_TRACE(c.text);
        // Bytes past the text stand for what a longer read left in the buffer.
        std::vector<char> buffer(c.text.begin(), c.text.end());
        // The three extra bytes are not zero, so a fold that merely shortened the text would leave
        // them visible behind it.
        buffer.resize(c.text.size() + 3, 'x');
        int length = core::foldXmlLineEnds(buffer, static_cast<int>(c.text.size()));
        ASSERT_EQ(static_cast<int>(c.folded.size()), length);
        EXPECT_EQ(c.folded, std::string(buffer.data(), static_cast<size_t>(length)));
        // The buffer may have to grow for this: even the empty text must end up with the full
        // padding behind it.
        ASSERT_GE(buffer.size(), static_cast<size_t>(length) + core::XML_TEXT_PADDING);
        for (size_t i = static_cast<size_t>(length); i < buffer.size(); ++i)
            EXPECT_EQ(0, buffer[i]) << "byte " << i;
    }
}

// A lead byte such as E2 announces three bytes and F0 four, so a parser that steps by that count
// can pass the end of a text cut off inside a character. The zero padding checked above gives it a
// place to stop. The byte order mark or the declared encoding puts the parser into UTF-8 mode.
TEST_F(XmlFileTest, UtfEightDocumentsEndingInsideACharacterFailCleanly) {
    const char* const cases[] = {
        "\xEF\xBB\xBF<level name=\"\xE2",
        "\xEF\xBB\xBF<level>\r\n\r\n\xF0\x9F",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<level name=\"a\xE2\x82",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<level>\r\nx\xE2",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        // strlen leaves out the terminating zero, so the stream ends exactly at the cut character.
        Ref<Stream> stream = new core::MemoryStream(text, static_cast<int>(std::strlen(text)), true);
        TiXmlDocument document;
        EXPECT_FALSE(core::loadXmlDocument(document, stream.get()));
        EXPECT_TRUE(document.Error());
    }
}

// An empty file opens and reads without trouble, so it is reported as a parse error in the
// document, unlike a missing file, which throws.
TEST_F(XmlFileTest, EmptyFileIsTheDocumentEmptyError) {
    folders.mountMedia();
    folders.write("Media/empty.xml", "");
    TiXmlDocument document;
    EXPECT_FALSE(core::loadXmlDocument(document, "empty.xml"));
    EXPECT_TRUE(document.Error());
    EXPECT_EQ(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, document.ErrorId());
    EXPECT_STREQ("Error document empty.", document.ErrorDesc());
}

TEST_F(XmlFileTest, MissingFileThrowsAndLeavesTheDocument) {
    folders.mountMedia();
    TiXmlDocument document;
    document.Parse("<kept/>");
    // The exception has to come before the document is touched, which is why the element parsed
    // earlier is still there afterwards.
    EXPECT_EQ(ioText("missing.xml", "FileSystem::openFile: File not found!"),
              ioMessage([&] { core::loadXmlDocument(document, "missing.xml"); }));
    EXPECT_STREQ("kept", document.RootElement()->Value());
}

TEST_F(XmlFileTest, StreamsThatFallShortAreOpeningErrors) {
    TiXmlDocument document;
    Ref<Stream> stream = new ShortStream("<a/>");
    // The four bytes delivered would parse on their own, but the loader compares them with the
    // announced amount and refuses the document.
    EXPECT_FALSE(core::loadXmlDocument(document, stream.get()));
    EXPECT_EQ(TiXmlBase::TIXML_ERROR_OPENING_FILE, document.ErrorId());
    EXPECT_STREQ("Failed to open file", document.ErrorDesc());
    // The cast selects the stream overload. A null stream is reported the same way as a short one
    // instead of being read.
    EXPECT_FALSE(core::loadXmlDocument(document, static_cast<Stream*>(nullptr)));
    EXPECT_EQ(TiXmlBase::TIXML_ERROR_OPENING_FILE, document.ErrorId());

    // A later good load clears the error.
    Ref<Stream> good = new core::MemoryStream("<b/>", 4, true);
    EXPECT_TRUE(core::loadXmlDocument(document, good.get()));
    EXPECT_FALSE(document.Error());
    EXPECT_STREQ("b", document.RootElement()->Value());
}

TEST_F(XmlFileTest, DeclarationAndEmptyElementSaveByteExactly) {
    folders.mountMedia();
    TiXmlDocument document;
    // LinkEndChild hands the node to the document, which deletes it, so the nodes created with new
    // in these tests are never deleted by hand.
    document.LinkEndChild(new TiXmlDeclaration("1.0", "ISO-8859-1", ""));
    TiXmlElement* level = new TiXmlElement("level");
    level->SetAttribute("name", "One");
    document.LinkEndChild(level);
    EXPECT_EQ("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<level name=\"One\" />\n", saved(document));
}

TEST_F(XmlFileTest, NestedDocumentSavesInTheFourSpaceLayout) {
    folders.mountMedia();
    TiXmlDocument document;
    TiXmlElement* root = new TiXmlElement("levels");
    document.LinkEndChild(root);
    TiXmlElement* level = new TiXmlElement("level");
    level->SetAttribute("id", 3);
    // The value contains double quotes, so it is written between single quotes, and the inner
    // quotes are escaped as well.
    level->SetAttribute("title", "say \"hi\" & <go>");
    root->LinkEndChild(level);
    TiXmlElement* time = new TiXmlElement("time");
    time->LinkEndChild(new TiXmlText("a<b"));
    level->LinkEndChild(time);
    level->LinkEndChild(new TiXmlComment(" best "));
    level->LinkEndChild(new TiXmlElement("unlocked"));
    // Each level of nesting adds four spaces. An element whose only child is text stays on one
    // line, and one without children closes itself.
    EXPECT_EQ("<levels>\n"
              "    <level id=\"3\" title='say &quot;hi&quot; &amp; &lt;go&gt;'>\n"
              "        <time>a&lt;b</time>\n"
              "        <!-- best -->\n"
              "        <unlocked />\n"
              "    </level>\n"
              "</levels>\n",
              saved(document));
}

// The mark is not a node in the tree, so the document has to remember it from loading for the save
// to write it again.
TEST_F(XmlFileTest, ByteOrderMarkSurvivesARoundTrip) {
    folders.mountMedia();
    const std::string body = "<font image=\"a.png\" />\n";
    folders.write("Media/bom.xml", "\xEF\xBB\xBF" + body);
    folders.write("Media/plain.xml", body);
    TiXmlDocument document;
    ASSERT_TRUE(core::loadXmlDocument(document, "bom.xml"));
    EXPECT_EQ("\xEF\xBB\xBF" + body, saved(document));

    // Loading a file without a mark into the same document drops it.
    ASSERT_TRUE(core::loadXmlDocument(document, "plain.xml"));
    EXPECT_EQ(body, saved(document));
}

TEST_F(XmlFileTest, SaveReplacesTheOldFileAndReportsSuccess) {
    folders.mountMedia();
    folders.write("Media/Levels/level1.xml", "<old />\n");
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlElement("new"));
    EXPECT_TRUE(core::saveXmlDocument(document, "Levels/level1.xml"));
    EXPECT_EQ("<new />\n", folders.read("Media/Levels/level1.xml"));
    // The new text goes through a file with .tmp added to the name; after a successful save the
    // rename has used it up.
    EXPECT_FALSE(folders.exists("Media/Levels/level1.xml.tmp"));
}

// The order is what protects the data. The temporary file reaches the disk before the rename, so
// the name never points at unwritten content, and syncing the folder afterwards makes the rename
// itself last. The folder is opened before the rename, while a failure can still leave the old
// file in place.
TEST_F(XmlFileTest, SaveSyncsTheTemporaryFileThenRenamesItAndSyncsTheFolder) {
    folders.mountMedia();
    folders.write("Media/Levels/level1.xml", "<old />\n");
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlElement("new"));
    WatchedFileCalls watched;
    EXPECT_TRUE(core::saveXmlDocument(document, "Levels/level1.xml"));
    // The probes of the target open and close it first.
    std::vector<std::string> calls(
        std::find(watched.calls.begin(), watched.calls.end(), "fflush level1.xml.tmp"), watched.calls.end());
    // Closes of the target itself belong to those probes, so they are taken out and the comparison
    // covers just the temporary file and its folder.
    calls.erase(std::remove(calls.begin(), calls.end(), "fclose level1.xml"), calls.end());
    EXPECT_EQ(
        (std::vector<std::string>{"fflush level1.xml.tmp", "fsync level1.xml.tmp", "fclose level1.xml.tmp",
                                  "openFolder " + folders.media() + "Levels/",
                                  "rename level1.xml.tmp level1.xml", "fsync Levels/", "close Levels/"}),
        calls);
    EXPECT_EQ("<new />\n", folders.read("Media/Levels/level1.xml"));
}

// Covers the steps up to and including the rename. Until that has succeeded the old file is
// intact, so each failure can be undone by removing the temporary file.
TEST_F(XmlFileTest, SaveThatFailsAtAnyStepReportsItKeepsTheOldFileAndRemovesTheTemporaryFile) {
    folders.mountMedia();
    const std::string old = "<level name=\"old\" />\n";
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlElement("new"));
    for (const std::string& step : std::vector<std::string>{
             "fflush level1.xml.tmp", "fsync level1.xml.tmp", "fclose level1.xml.tmp",
             "openFolder " + folders.media() + "Levels/", "rename level1.xml.tmp level1.xml"}) {
        SCOPED_TRACE(step);
        folders.write("Media/Levels/level1.xml", old);
        bool saved;
        {
            // The inner scope puts the real calls back before the folder is examined.
            WatchedFileCalls watched(step);
            saved = core::saveXmlDocument(document, "Levels/level1.xml");
            // Shows that the save got as far as the planted step, so the false result is not due
            // to some earlier failure.
            EXPECT_NE(std::find(watched.calls.begin(), watched.calls.end(), step), watched.calls.end());
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(old, folders.read("Media/Levels/level1.xml"));
        EXPECT_FALSE(folders.exists("Media/Levels/level1.xml.tmp"));
    }
}

// The rename cannot be taken back: the new file stays, and the save reports that it
// may not survive a power loss.
TEST_F(XmlFileTest, FolderSyncThatFailsAfterTheRenameIsReportedAndClosesTheFolder) {
    folders.mountMedia();
    folders.write("Media/Levels/level1.xml", "<old />\n");
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlElement("new"));
    bool saved;
    {
        WatchedFileCalls watched("fsync Levels/");
        saved = core::saveXmlDocument(document, "Levels/level1.xml");
        // The folder descriptor must be released even though its sync failed, and nothing may
        // follow that close.
        EXPECT_EQ("close Levels/", watched.calls.back());
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ("<new />\n", folders.read("Media/Levels/level1.xml"));
    EXPECT_FALSE(folders.exists("Media/Levels/level1.xml.tmp"));
}

TEST_F(XmlFileTest, SaveOverwritesATemporaryFileLeftByAKilledProcess) {
    folders.mountMedia();
    // The leftover is far longer than the new document, so opening it without truncating would
    // leave x characters behind "<new />".
    folders.write("Media/level1.xml.tmp", std::string(5000, 'x'));
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlElement("new"));
    EXPECT_TRUE(core::saveXmlDocument(document, "level1.xml"));
    EXPECT_EQ("<new />\n", folders.read("Media/level1.xml"));
    EXPECT_FALSE(folders.exists("Media/level1.xml.tmp"));
}

// The new document is longer than the 10 bytes allowed, so writing stops partway through its first
// tag. Both ways a stream can fail, a short count and an exception, must come out of the save as a
// plain false.
TEST_F(XmlFileTest, SaveThatFailsHalfwayLeavesTheOldFile) {
    const std::string old = "<level name=\"old\" />\n";
    folders.write("Media/Levels/level1.xml", old);
    TiXmlDocument document;
    TiXmlElement* level = new TiXmlElement("level");
    level->SetAttribute("name", "a much longer new name than before");
    document.LinkEndChild(level);

    for (bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "throwing stream" : "short stream");
        FileSystem* fileSystem = new FileSystem();
        // The global is a raw pointer, so this reference is what keeps the temporary file system
        // alive, and it destroys it at the end of the pass.
        Ref<Archive> holder = fileSystem;
        // The archive serves the same folder that mountMedia would, so the old file is found by
        // its usual name and only the writing differs.
        fileSystem->addArchive(new FailingArchive(String(folders.media().c_str()), 10, throws), String());
        std::swap(fileSystem, core::engineGlobals->fileSystem);
        bool result = core::saveXmlDocument(document, "Levels/level1.xml");
        // Must run before holder goes out of scope, or the engine would be left pointing at a
        // destroyed file system.
        std::swap(fileSystem, core::engineGlobals->fileSystem);
        EXPECT_FALSE(result);
        EXPECT_EQ(old, folders.read("Media/Levels/level1.xml"));
        EXPECT_FALSE(folders.exists("Media/Levels/level1.xml.tmp"));
    }
}

// With only the Sound folder mounted there is nowhere to write. That is thrown from opening the
// file, whereas a failure during writing is returned as false, so callers have to handle both.
TEST_F(XmlFileTest, SaveWithoutAWritableArchiveThrows) {
    folders.mountSound();
    folders.write("Sound/a.xml", "<a />\n");
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlElement("b"));
    EXPECT_EQ(ioText("a.xml", "FileSystem::openFile: File could not be saved!"),
              ioMessage([&] { core::saveXmlDocument(document, "a.xml"); }));
    // Being readable under the same name does not make the file a target: it must be unchanged.
    EXPECT_EQ("<a />\n", folders.read("Sound/a.xml"));
}

} // namespace
