// Any bytes as the map of a level, loaded through Level::LoadLevel from a level folder
// made at start (the five themes and the sprite sheet), with the headless renderer and
// silent sound; a map that loads is then played through: reset, and frames along the
// track from its start.
#include "FuzzEngine.h"
#include "LevelMedia.h"

#include "Globals.h"
#include "Level.h"
#include "LevelInfo.h"
#include "audio/IAudioSource.h"
#include "core/Archive.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "core/IOException.h"
#include "core/MemoryManagerException.h"
#include "core/MemoryStream.h"
#include "core/Ref.h"
#include "core/String.h"
#include "headless/RecordingGraphics3D.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const char* const MAP_NAME = "Levels/level1.map";

// Playing reports success, yet isPlaying stays false, so code that asks never finds a sound in
// progress.
class SilentSource : public audio::IAudioSource {
public:
    bool play2d(bool) override { return true; }
    void stop() override {}
    void loop(bool) override {}
    void setVolume(float) override {}
    bool isPlaying() const override { return false; }
    bool isLooping() const override { return false; }
    float getVolume() const override { return 1.0f; }
    const char* getName() const override { return "testi"; }
};

// Serves the input as the one level map.
class MapArchive : public core::Archive {
public:
    // Each call makes a new stream over data and size as they are at that moment, so both must be
    // set before a load. Any other name or mode is refused with an exception.
    void openFile(core::Ref<core::Stream>& stream, const core::String& name, int flags) override {
        if (flags != READ || std::strcmp(name.c_str(), MAP_NAME) != 0)
            throw core::IOException("File not found", name);
        stream =
            new ("MapArchive::openFile", __LINE__) core::MemoryStream(data, static_cast<int>(size), false);
    }
    // Must apply the same test as openFile, or a name could be reported as present and then fail
    // to open.
    bool exists(const core::String& name, int flags) override {
        return flags == READ && std::strcmp(name.c_str(), MAP_NAME) == 0;
    }
    core::String getName() override { return core::String("map"); }

    // Points into the current input and is replaced on every run; null with size 0 until the first
    // one.
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// One source for each song, then one for the bone and one for the golden bone, at SONG_COUNT and
// SONG_COUNT + 1.
SilentSource sources[SONG_COUNT + 2];
MapArchive* mapArchive = nullptr;
Level* level = nullptr;
// Held until the exit, where they go before the engine stops.
core::Ref<Level>* heldLevel = nullptr;
core::Ref<LevelInfo>* heldInfo = nullptr;
std::string* mediaFolder = nullptr;

// Exit handlers run in reverse order of registration, and this one is registered after the engine
// has started. The level goes before the info it uses, and the folder's name is freed only after
// the removal that reads it. The error code overload keeps a failed removal from throwing during
// exit.
void stop() {
    delete heldLevel;
    delete heldInfo;
    levelInfo = nullptr;
    level = nullptr;
    std::error_code error;
    std::filesystem::remove_all(*mediaFolder, error);
    delete mediaFolder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::FuzzEngine::start();
    gameRenderer = fuzz::FuzzEngine::graphics();
    std::string folder = (std::filesystem::temp_directory_path() / "movra-map-fuzz-XXXXXX").string();
    // mkdtemp creates the folder and replaces the six X characters in place, so folder holds the
    // real name only after this call. Without a folder no input could be tried, hence the abort.
    if (!mkdtemp(folder.data()))
        std::abort();
    const std::string media = folder + "/";
    mediaFolder = new std::string(media);
    level_media::writeSpriteSheet(media);
    for (int theme = 1; theme <= 5; ++theme)
        level_media::writeTheme(media, theme);
    core::FileSystem* files = core::FileSystem::get();
    files->addArchive(new ("LLVMFuzzerInitialize", __LINE__)
                          core::FileArchive(core::String(media.c_str()), false),
                      core::String());
    // Kept in a global as well as in the file system, because every run has to point it at new
    // bytes.
    mapArchive = new ("LLVMFuzzerInitialize", __LINE__) MapArchive();
    files->addArchive(mapArchive, core::String());

    for (int i = 0; i < SONG_COUNT; ++i)
        songs[i] = &sources[i];
    boneSound = &sources[SONG_COUNT];
    goldenBoneSound = &sources[SONG_COUNT + 1];
    LevelInfo* info = new ("LLVMFuzzerInitialize", __LINE__) LevelInfo();
    heldInfo = new core::Ref<LevelInfo>(info);
    // One entry in each list, for level 0. Each run writes to index 0 of both, which must
    // therefore exist before the first input.
    info->themes.push_back(1);
    info->goldenBones.push_back(LevelGoldenBones());
    levelInfo = info;
    level = new ("LLVMFuzzerInitialize", __LINE__) Level();
    heldLevel = new core::Ref<Level>(level);
    std::atexit(&stop);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16))
        return 0;
    // The bytes are not copied here; they belong to the caller and are valid only until this
    // function returns.
    mapArchive->data = data;
    mapArchive->size = size;
    // The header's low byte, which the level does not read, picks the theme.
    levelInfo->themes[0] = static_cast<char>(1 + (size > 0 ? data[0] % 5 : 0));
    // One Level and one LevelInfo serve all inputs, so what an earlier run collected is cleared;
    // otherwise a result could depend on the inputs before it.
    levelInfo->goldenBones[0].collected.clear();
    // Every run loads level 0; with -1 the field never names that level beforehand, so the last
    // map does not pass for the new one.
    level->loadedLevel = -1;
    try {
        level->LoadLevel(0);
    } catch (const core::IOException&) {
        return 0;
    } catch (const core::MemoryManagerException&) {
        return 0;
    }
    // Reached only when the map loaded. The start position is read after the reset.
    level->Reset();
    float speed = 10.0f, speedCap = 10.0f;
    bool collected = false;
    slm::vec3 position = level->startPosition;
    // The position moves after drawing, so the first frame is at the start and the last 59 * 1.7 =
    // 100.3 further along z. Sideways it repeats every seven frames, from 0 to 6 * 0.3 = 1.8.
    for (int frame = 0; frame < 60; ++frame) {
        level->Render(1.0f, position, speed, speedCap, collected);
        // The headless renderer records what is drawn; without clearing, the records would pile up
        // over frames and inputs.
        fuzz::FuzzEngine::graphics()->renders.clear();
        fuzz::FuzzEngine::graphics()->calls.clear();
        position.z += 1.7f;
        position.x = level->startPosition.x + (frame % 7) * 0.3f;
    }
    return 0;
}
