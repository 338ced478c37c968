/*
 * Checks how SoundManager reads a sound file through the file system and passes its bytes to an
 * audio manager, and how it takes that manager down. Fake archives answer for any name with
 * streams whose announced and delivered sizes are set separately, so full, short and empty files
 * need no data on disk. The recording audio manager writes its calls into the fixture's log, which
 * outlives it, so even its last calls can be compared. Failures are checked by the text of the
 * exception raised.
 */
#include "SoundManager.h"
#include "RecordingAudio.h"
#include "core/Archive.h"
#include "core/FileSystem.h"
#include "core/IOException.h"
#include "core/String.h"
#include "support/EngineFixture.h"
#include "support/IOExceptionText.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using movra_test::RecordingAudioManager;

// A stream that claims more bytes than it hands out, as a file cut short while it is read.
class ShortStream : public core::Stream {
public:
    ShortStream(std::string name, int claimed, int given)
        : name(std::move(name)), claimed(claimed), given(given) {}
    int write(const void*, int) override { return 0; }
    int read(void* buffer, int n) override {
        // Hands out at most what is left and counts it down. With 120 bytes given, a read of 300
        // returns 120 and the next one returns 0.
        const int count = std::min(n, given);
        // A negative count would turn into a huge size_t, so the length filled is kept at zero or
        // above.
        std::memset(buffer, 'x', static_cast<size_t>(std::max(count, 0)));
        given -= count;
        return count;
    }
    int peek(void*, int) override { return 0; }
    void setSeek(int) override {}
    void close() override {}
    int getSeek() override { return 0; }
    // Stays at the claimed size however much has been read, so a caller that sizes its buffer from
    // it expects more than a short stream delivers.
    int getRemaining() override { return claimed; }
    core::String getName() override { return core::String(name.c_str()); }

    std::string name;
    int claimed;
    int given;
};

// Serves every name as a ShortStream of the claimed and given sizes.
class ShortArchive : public core::Archive {
public:
    ShortArchive(int claimed, int given) : claimed(claimed), given(given) {}
    void openFile(core::Ref<core::Stream>& stream, const core::String& name, int) override {
        // A new stream for each open, so loading the same name twice delivers the full number of
        // bytes both times.
        stream = new ShortStream(name.c_str(), claimed, given);
    }
    // Claims every name, but only when asked with exactly the READ flag.
    bool exists(const core::String&, int flags) override { return flags == READ; }
    core::String getName() override { return core::String("short"); }
    int claimed;
    int given;
};

class SoundManagerTest : public movra_test::EngineFixture {
protected:
    std::vector<std::string> log;
};

TEST_F(SoundManagerTest, LoadSoundHandsTheWholeFileToTheManagerAsAnOggNamedTesti) {
    core::FileSystem::get()->addArchive(new ShortArchive(300, 300), core::String(""));
    // The SoundManager takes over this pointer and deletes it when it is destroyed, so the test
    // must not delete it.
    RecordingAudioManager* manager = new RecordingAudioManager(&log);
    core::Ref<SoundManager> sound = new SoundManager(manager);
    audio::IAudioSource* a = sound->LoadSound(core::String("bone.ogg"));
    audio::IAudioSource* b = sound->LoadSound(core::String("bone.ogg"));
    EXPECT_NE(a, b) << "two sources of one file are two sources";
    EXPECT_STREQ("testi", a->getName());
    EXPECT_STREQ("testi", b->getName());
    // Both loads reach the audio manager with all 300 bytes; nothing is reused from the first.
    EXPECT_EQ((std::vector<std::string>{"create(testi,300,ogg)", "create(testi,300,ogg)"}), log);
}

TEST_F(SoundManagerTest, AFileThatIsNotReadWholeOrIsEmptyFailsNamingIt) {
    struct Case {
        int claimed;
        int given;
        const char* message;
    };
    // The first row delivers 120 of 300 announced bytes, the second announces none at all. They
    // fail with different messages, so an empty file is not reported as a short one.
    const Case cases[] = {{300, 120, "SoundManager::LoadSound: the sound file could not be read whole"},
                          {0, 0, "SoundManager::LoadSound: the sound file is empty"}};
    int index = 0;
    for (const Case& c : cases) {
        // Each case mounts an archive of its own under its own folder.
        const std::string folder = "cut" + std::to_string(index++) + "/";
        core::FileSystem::get()->addArchive(new ShortArchive(c.claimed, c.given),
                                            core::String(folder.c_str()));
        const std::string name = folder + "song_ice.ogg";
        RecordingAudioManager* manager = new RecordingAudioManager(&log);
        core::Ref<SoundManager> sound = new SoundManager(manager);
        // Capturing starts before the load, so that the error logged during it is caught.
        movra_test::LogCapture capture;
        EXPECT_EQ(movra_test::ioText(name, c.message),
                  movra_test::ioMessage([&] { sound->LoadSound(core::String(name.c_str())); }));
        // Reads the manager while sound still holds it; after sound goes out of scope at the end
        // of the pass the pointer is dead.
        EXPECT_TRUE(manager->sources.empty()) << "no source is made of a part of a file";
        EXPECT_TRUE(capture.contains(name)) << "the error is logged with the name";
    }
}

TEST_F(SoundManagerTest, AMissingFileFailsWithTheFileSystemsErrorNamingIt) {
    RecordingAudioManager* manager = new RecordingAudioManager(&log);
    core::Ref<SoundManager> sound = new SoundManager(manager);
    // This test mounts no archive, so the lookup itself fails, and the file system's message comes
    // through without being replaced by one of SoundManager's.
    EXPECT_EQ(movra_test::ioText("jump.ogg", "FileSystem::openFile: File not found!"),
              movra_test::ioMessage([&] { sound->LoadSound(core::String("jump.ogg")); }));
}

TEST_F(SoundManagerTest, DestroyingItReleasesTheSourcesThenShutsTheManagerDownAndDeletesIt) {
    RecordingAudioManager* manager = new RecordingAudioManager(&log);
    // Gives the manager a source to release; the clear that follows removes the create line from
    // the comparison.
    manager->createFromMemory("testi", "x", 1, "ogg");
    log.clear();
    { core::Ref<SoundManager> sound = new SoundManager(manager); }
    // Comparing whole vectors checks the order too: the sources go before the first shutDown, and
    // the decoders, data sources and event handlers are unregistered after it.
    EXPECT_EQ(
        (std::vector<std::string>{"releaseAllSources", "shutDown", "unRegisterAllAudioDecoders",
                                  "unRegisterAllDataSources", "unRegisterAllEventHandlers", "shutDown"}),
        log);
}

} // namespace
