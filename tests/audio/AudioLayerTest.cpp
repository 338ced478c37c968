/*
 * Plays a one-second sound through the audio manager on SDL's disk and dummy drivers, and on a
 * driver name that does not exist. The playback tests create a DiskOutput first, then open the
 * manager, because both set environment variables that SDL reads when the device opens. From then
 * on they measure progress as growth of the output file beyond its size at the moment play2d is
 * called. The other tests check what callers get without a usable device or sound, and that the
 * layer returns its memory to the engine pool.
 */
#include "audio/AudioManager.h"
#include "audio/AudioSource.h"
#include "audio/IAudioManager.h"
#include "audio/IAudioSource.h"
#include "core/MemoryManager.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// The build's one-second effect.
std::vector<char> oneSecondOgg() {
    // A missing file gives an empty vector rather than an error here.
    std::ifstream in(std::string(MOVRA_GAME_DIR) + "/Sound/golden_bone.ogg", std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the disk driver writes: 44100 Hz, two channels of 16 bits.
const size_t BYTES_PER_SECOND = 44100 * 4;

// Counts whole frames first and turns them into bytes last, so an offset never falls inside a
// four-byte frame: 1 ms is 44 frames, or 176 bytes, and 1500 ms is 66150 frames, or 264600 bytes.
size_t bytesOf(int milliseconds) {
    return BYTES_PER_SECOND / 4 * static_cast<size_t>(milliseconds) / 1000 * 4;
}

// The file the disk driver plays into, one per process. The driver writes at about the pace
// of a real device, but slower on a busy machine, so the tests measure time in the sound that
// has reached the file, never on the wall clock.
class DiskOutput {
public:
    // Must be constructed before the manager is opened, since the driver takes its file name from
    // this variable. Removing a leftover file keeps an earlier run's sound from counting as
    // progress.
    explicit DiskOutput(const char* name)
        : path(::testing::TempDir() + name + "-" + std::to_string(getpid()) + ".raw") {
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        std::remove(path.c_str());
    }
    ~DiskOutput() { std::remove(path.c_str()); }

    // A file that the driver has not created yet counts as empty, so waiting may begin before it
    // exists.
    size_t size() const {
        struct stat info;
        return stat(path.c_str(), &info) == 0 ? static_cast<size_t>(info.st_size) : 0;
    }

    // Waits until the file holds at least `bytes`; false when it does not within a generous time.
    bool waitFor(size_t bytes) const {
        // The deadline only keeps a stalled driver from hanging the test; the steady clock is
        // immune to changes of the system time.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (size() < bytes) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::vector<char> read() const {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    const std::string path;
};

class AudioLayerTest : public movra_test::EngineFixture {
protected:
    // The manager goes before the base fixture is torn down, because its allocations come from the
    // engine pool. A test that destroys the manager itself must clear the pointer, or it would be
    // destroyed twice.
    void TearDown() override {
        audio::destroyAudioManager(manager);
        manager = nullptr;
        EngineFixture::TearDown();
    }

    // The driver name has to be in the environment before the manager is created, which is when
    // the device is opened.
    audio::IAudioManager* open(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        manager = audio::createAudioManager(true);
        return manager;
    }

    audio::IAudioManager* manager = nullptr;
};

TEST_F(AudioLayerTest, ALoopingSoundPlaysPastItsEndAndReachesTheOutput) {
    DiskOutput output("movra-audio-disk");
    open("disk");
    ASSERT_TRUE(static_cast<audio::AudioManager*>(manager)->hasDevice());
    const std::vector<char> ogg = oneSecondOgg();
    ASSERT_FALSE(ogg.empty());
    audio::IAudioSource* source = manager->createFromMemory("testi", ogg.data(), ogg.size(), "ogg");
    ASSERT_NE(nullptr, source);
    ASSERT_FALSE(static_cast<audio::AudioSource*>(source)->isSilent());
    EXPECT_EQ(1000u, static_cast<audio::AudioSource*>(source)->durationMs());

    // The sound starts where the file ends now.
    const size_t start = output.size();
    EXPECT_TRUE(source->play2d(true));
    // At 1.5 s the one-second sound is halfway through its second pass, far enough from either end
    // to tolerate some buffering.
    ASSERT_TRUE(output.waitFor(start + bytesOf(1500))) << output.size();
    manager->update();
    EXPECT_TRUE(source->isPlaying()) << "half a second past the end of its one second";
    EXPECT_TRUE(source->isLooping());
    source->stop();
    EXPECT_FALSE(source->isPlaying());
    // Closes the device before the file is read, so that the driver is no longer writing to it.
    audio::destroyAudioManager(manager);
    manager = nullptr;

    // The second pass has sound in it.
    std::vector<char> bytes = output.read();
    // Asks for 100 ms less than was waited for, and guards the upper bound of the sample loop
    // below.
    ASSERT_GE(bytes.size(), start + bytesOf(1400));
    const int16_t* samples = reinterpret_cast<const int16_t*>(bytes.data());
    int loud = 0;
    // Byte offsets are halved into indexes of 16-bit samples. The window from 1100 to 1400 ms lies
    // wholly in the second pass and holds 26460 samples over both channels; more than 1000 of them
    // must be clearly above silence.
    for (size_t i = (start + bytesOf(1100)) / 2; i < (start + bytesOf(1400)) / 2; ++i)
        loud += std::abs(samples[i]) > 1000;
    EXPECT_GT(loud, 1000);
}

// The second play2d comes at 0.5 s. Left alone, the sound ends at 1.0 s, so the check at 1.25 s
// sits midway between that end and the end of a restarted sound.
TEST_F(AudioLayerTest, PlayingAPlayingSourceGoesOnWithoutARestart) {
    DiskOutput output("movra-audio-restart");
    open("disk");
    const std::vector<char> ogg = oneSecondOgg();
    audio::IAudioSource* source = manager->createFromMemory("testi", ogg.data(), ogg.size(), "ogg");
    const size_t start = output.size();
    source->play2d(false);
    ASSERT_TRUE(output.waitFor(start + bytesOf(500)));
    ASSERT_TRUE(source->isPlaying());
    source->play2d(false);
    // A restart would play until 1.5 s.
    ASSERT_TRUE(output.waitFor(start + bytesOf(1250)));
    EXPECT_FALSE(source->isPlaying());
}

// Looping is switched off 300 ms into the first pass. That pass still runs to 1.0 s, while a sound
// that went on looping would be in its second pass at the 1.5 s check.
TEST_F(AudioLayerTest, LoopingSwitchedOffEndsTheSoundAfterItsPass) {
    DiskOutput output("movra-audio-loop");
    open("disk");
    const std::vector<char> ogg = oneSecondOgg();
    audio::IAudioSource* source = manager->createFromMemory("testi", ogg.data(), ogg.size(), "ogg");
    const size_t start = output.size();
    source->play2d(true);
    ASSERT_TRUE(output.waitFor(start + bytesOf(300)));
    source->loop(false);
    EXPECT_TRUE(source->isPlaying()) << "the pass goes on";
    EXPECT_FALSE(source->isLooping());
    ASSERT_TRUE(output.waitFor(start + bytesOf(1500)));
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioLayerTest, WithoutADeviceEverySourceIsSilentButNeverNull) {
    // The capture starts before the manager is created, because the missing device is reported
    // during creation.
    movra_test::LogCapture capture;
    open("no-such-driver");
    EXPECT_FALSE(static_cast<audio::AudioManager*>(manager)->hasDevice());
    EXPECT_TRUE(capture.contains("Audio: no output device"));
    const std::vector<char> ogg = oneSecondOgg();
    audio::IAudioSource* source = manager->createFromMemory("testi", ogg.data(), ogg.size(), "ogg");
    ASSERT_NE(nullptr, source);
    EXPECT_TRUE(static_cast<audio::AudioSource*>(source)->isSilent());
    EXPECT_STREQ("testi", source->getName());
    // Playing a silent source reports success, and it remembers its looping flag and volume
    // although isPlaying stays false. Callers can therefore treat it like any other source.
    EXPECT_TRUE(source->play2d(true));
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isLooping());
    source->setVolume(0.5f);
    EXPECT_EQ(0.5f, source->getVolume());
    source->loop(false);
    source->stop();
    manager->update();
    manager->releaseAllSources();
    EXPECT_EQ(0, static_cast<audio::AudioManager*>(manager)->sourceCount());
}

// The dummy driver does provide a device, so the silence here can only come from the data or the
// decoder.
TEST_F(AudioLayerTest, DataThatDoesNotDecodeOrAnUnknownDecoderGivesASilentSource) {
    open("dummy");
    ASSERT_TRUE(static_cast<audio::AudioManager*>(manager)->hasDevice());
    const std::vector<char> ogg = oneSecondOgg();
    const char garbage[] = "OggS but not really a stream";
    movra_test::LogCapture capture;
    audio::IAudioSource* broken = manager->createFromMemory("testi", garbage, sizeof garbage, "ogg");
    // Good data under a type that does not fit it: the type argument selects the decoder, not the
    // content.
    audio::IAudioSource* wav = manager->createFromMemory("testi", ogg.data(), ogg.size(), "wav");
    audio::IAudioSource* empty = manager->createFromMemory("testi", nullptr, 0, "ogg");
    // Has to follow the three cases above, which need the decoders registered. The next source
    // uses data and a type that decode in the other tests, so only the missing decoder can silence
    // it.
    manager->unRegisterAllAudioDecoders();
    audio::IAudioSource* unregistered = manager->createFromMemory("testi", ogg.data(), ogg.size(), "ogg");
    for (audio::IAudioSource* source : {broken, wav, empty, unregistered}) {
        ASSERT_NE(nullptr, source);
        EXPECT_TRUE(static_cast<audio::AudioSource*>(source)->isSilent());
        EXPECT_TRUE(source->play2d(false));
    }
    EXPECT_TRUE(capture.contains("does not decode"));
}

TEST_F(AudioLayerTest, VolumesAreClampedAndEachSourceHasAChannelOfItsOwn) {
    open("dummy");
    const std::vector<char> ogg = oneSecondOgg();
    audio::AudioSource* a =
        static_cast<audio::AudioSource*>(manager->createFromMemory("testi", ogg.data(), ogg.size(), "ogg"));
    // The same name and data again: the manager makes a second source instead of handing back the
    // first.
    audio::AudioSource* b =
        static_cast<audio::AudioSource*>(manager->createFromMemory("testi", ogg.data(), ogg.size(), "ogg"));
    EXPECT_NE(a->getChannel(), b->getChannel());
    EXPECT_EQ(1.0f, a->getVolume());
    a->setVolume(2.0f);
    EXPECT_EQ(1.0f, a->getVolume());
    a->setVolume(-1.0f);
    EXPECT_EQ(0.0f, a->getVolume());
    // Many sources: the mixer's channels grow with them.
    for (int i = 0; i < 40; ++i)
        ASSERT_FALSE(static_cast<audio::AudioSource*>(
                         manager->createFromMemory("testi", ogg.data(), ogg.size(), "ogg"))
                         ->isSilent());
    // The two sources above plus the 40 from the loop; all are still held by the manager.
    EXPECT_EQ(42, static_cast<audio::AudioManager*>(manager)->sourceCount());
}

// The pool's own log names the audio layer's allocations.
class AudioPoolTest : public movra_test::EngineFixture {
protected:
    AudioPoolTest() : EngineFixture(options()) {}
    // Static because the base class is constructed from its result, before this object exists.
    static movra_test::EngineOptions options() {
        movra_test::EngineOptions o;
        o.keepPool = true;
        o.debugMask = 0x400000 | 0x800000;
        return o;
    }
};

TEST_F(AudioPoolTest, TheLayersAllocationsComeFromTheEnginePool) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    movra_test::LogCapture capture;
    audio::IAudioManager* manager = audio::createAudioManager(true);
    const char data[] = "0123456789";
    // These bytes are no sound, but the source made for them still takes memory. The test never
    // releases it, so destroying the manager has to free it too.
    manager->createFromMemory("testi", data, sizeof data, "ogg");
    audio::destroyAudioManager(manager);
    EXPECT_TRUE(capture.contains("(cAudio::cStandardMemoryProvider::Allocate(22))"));
    EXPECT_TRUE(capture.contains("(cAudio::cStandardMemoryProvider::Free(30))"));
    // Read only after the manager is destroyed; a block still held by the manager or its source
    // would show up here.
    EXPECT_EQ(0, core::MemoryManager::get()->liveBlocks) << "everything it took went back";
}

} // namespace
