/*
 * Checks how Assets fills the global sound and texture pointers and how muting changes the volumes
 * behind them. The tables of addresses let the tests read, set and clear those globals in loops.
 * One test points them at local recording sources, the other loads the build's real content and
 * then follows the teardown through the log. Both clear the globals at the end, because the
 * objects behind them are gone by the next test.
 */
#include "Assets.h"
#include "Globals.h"
#include "RecordingAudio.h"
#include "SoundManager.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "headless/HeadlessEngine.h"
#include "render/Texture2D.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

using movra_test::RecordingAudioManager;
using movra_test::RecordingAudioSource;

// Kept in the order in which the effects are loaded, since the load test compares entry i with
// source i.
audio::IAudioSource** effectGlobals[] = {&boneSound,          &goldenBoneSound,     &winSound,
                                         &buttonPressedSound, &buttonPressed2Sound, &jumpSound};
render::Texture2D** textureGlobals[] = {&levelSelectIcons, &levelIcons, &mainMenuIcons,
                                        &mapBackground,    &mapTexture, &backgroundTexture};

// Only resets the pointers and deletes nothing. Call it when the objects are dead or about to die,
// so that no later test meets a dangling pointer.
void clearGlobals() {
    for (audio::IAudioSource** effect : effectGlobals)
        *effect = nullptr;
    for (audio::IAudioSource*& song : songs)
        song = nullptr;
    for (render::Texture2D** texture : textureGlobals)
        *texture = nullptr;
    soundManager = nullptr;
    soundMuted = false;
}

// Returns -1 when the file cannot be examined, which keeps a missing file apart from an empty one.
long long fileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

TEST(AssetsVolumeTest, UnmuteRestoresSongsToHalfAndEffectsToFullWhateverTheyWere) {
    std::vector<RecordingAudioSource> sources;
    // All sources are added before an address is taken, because a growing vector may move its
    // elements. Indices 0 to 5 serve as effects and 6 to 10 as songs.
    for (int i = 0; i < 11; ++i)
        sources.emplace_back(nullptr, i, "testi", 0);
    for (int i = 0; i < 6; ++i)
        *effectGlobals[i] = &sources[i];
    for (int i = 0; i < SONG_COUNT; ++i)
        songs[i] = &sources[6 + i];
    // Gives every source a different volume, from 0 to 1, so a restored old value would show up.
    for (int i = 0; i < 11; ++i)
        sources[i].volume = 0.1f * i;

    Assets::Mute();
    EXPECT_TRUE(soundMuted);
    for (const RecordingAudioSource& s : sources)
        EXPECT_EQ(0.0f, s.volume);

    // Changes one effect and one song while muted. Unmute must ignore both the old volumes and
    // these, giving 1.0 to source 2 and 0.5 to source 8.
    sources[2].volume = 0.3f;
    sources[8].volume = 0.9f;
    Assets::Unmute();
    EXPECT_FALSE(soundMuted);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(1.0f, sources[i].volume) << "effect " << i;
    for (int i = 6; i < 11; ++i)
        EXPECT_EQ(0.5f, sources[i].volume) << "song " << i - 6;
    clearGlobals();
}

// Loads the build's own content through a recording audio manager and the headless renderer.
TEST(AssetsLoadTest, LoadsTheSixTexturesTheSixEffectsAndTheFiveSongsAtHalfVolume) {
    headless::HeadlessEngine engine;
    const std::string dir = MOVRA_GAME_DIR;
    core::FileSystem::get()->addArchive(new core::FileArchive(core::String((dir + "/Media/").c_str()), false),
                                        core::String(""));
    core::FileSystem::get()->addArchive(new core::FileArchive(core::String((dir + "/Sound/").c_str()), false),
                                        core::String(""));
    std::vector<std::string> log;
    RecordingAudioManager* manager = new RecordingAudioManager(&log);
    {
        core::Ref<SoundManager> sound = new SoundManager(manager);
        // The Assets constructor takes no arguments, so the global is set before it runs.
        soundManager = sound;
        core::Ref<Assets> assets = new Assets();

        for (render::Texture2D** texture : textureGlobals) {
            ASSERT_NE(nullptr, *texture);
            EXPECT_EQ(render::Texture2D::WRAP_CLAMP, (*texture)->wrappingS);
            EXPECT_EQ(render::Texture2D::WRAP_CLAMP, (*texture)->wrappingT);
            EXPECT_EQ(render::Texture2D::FILTER_BASE_LEVEL, (*texture)->levelFilter);
            EXPECT_EQ(render::Texture2D::FILTER_BASE_LEVEL, (*texture)->imageFilter);
        }

        // Effects first, then songs: file i belongs to source i, and from 6 on to song i - 6, so
        // song_credits.ogg is song 0.
        const char* files[11] = {"bone.ogg",           "golden_bone.ogg",     "win.ogg",
                                 "button_pressed.ogg", "button_pressed2.ogg", "jump.ogg",
                                 "song_credits.ogg",   "song_mm.ogg",         "song_transport.ogg",
                                 "song_ice.ogg",       "song_night.ogg"};
        ASSERT_EQ(11u, manager->sources.size());
        for (int i = 0; i < 11; ++i) {
            const RecordingAudioSource* source = manager->sources[i];
            EXPECT_EQ("testi", source->name);
            EXPECT_EQ(fileSize(dir + "/Sound/" + files[i]), static_cast<long long>(source->length))
                << files[i] << " is handed over whole";
            EXPECT_EQ(static_cast<const audio::IAudioSource*>(source),
                      i < 6 ? *effectGlobals[i] : songs[i - 6]);
            EXPECT_EQ(i < 6 ? 1.0f : 0.5f, source->volume) << files[i];
        }
        // Checked before the scope ends, while the log holds only the loading calls; the shutdown
        // lines carry no file type.
        for (const std::string& line : log)
            EXPECT_NE(std::string::npos, line.find(",ogg)")) << line;

        // The textures stay while the assets hold them, though no sprite does.
        EXPECT_EQ(1, levelIcons->refCount);
    }
    // The assets and then the sound manager went out of scope at the brace above, which wrote
    // these last six lines. The second shutDown comes from the manager's own destruction.
    EXPECT_EQ(
        (std::vector<std::string>{"releaseAllSources", "shutDown", "unRegisterAllAudioDecoders",
                                  "unRegisterAllDataSources", "unRegisterAllEventHandlers", "shutDown"}),
        std::vector<std::string>(log.end() - 6, log.end()))
        << "the sound manager releases the sources, shuts the manager down and destroys it";
    clearGlobals();
}

} // namespace
