/*
 * Builds and takes down the surroundings a level needs: a headless renderer, generated media in a
 * temporary folder and the global pointers that game code reads. SetUp fills the globals, and
 * TearDown clears them before the engine goes down.
 */
#include "LevelFixture.h"

#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "core/String.h"

#include <cstdlib>
#include <filesystem>

namespace level_test {

void LevelFixture::SetUp() {
    EngineFixture::SetUp();
    renderer = new headless::RecordingGraphics3D();
    renderer->settings.setDefaults();
    renderer->useHeadlessTextures();
    gameRenderer = renderer;

    std::string pattern = (std::filesystem::temp_directory_path() / "movra-level-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    root = pattern + "/";
    level_media::writeSpriteSheet(media());
    for (int theme = 1; theme <= 5; ++theme)
        level_media::writeTheme(media(), theme);
    core::FileSystem::get()->addArchive(new core::FileArchive(core::String(media().c_str()), false),
                                        core::String());

    catalogue = new LevelInfo();
    levelInfo = catalogue;
    for (int i = 0; i < SONG_COUNT; ++i)
        songs[i] = &songSources[i];
    boneSound = &boneSource;
    goldenBoneSound = &goldenBoneSource;
}

void LevelFixture::TearDown() {
    // The level goes first, while the renderer and the globals are still there.
    made = nullptr;
    levelInfo = nullptr;
    catalogue = nullptr;
    for (audio::IAudioSource*& song : songs)
        song = nullptr;
    boneSound = nullptr;
    goldenBoneSound = nullptr;
    gameRenderer = nullptr;
    if (renderer)
        renderer->releaseDefaultObjects();
    renderer = nullptr;
    EngineFixture::TearDown();
    // With an error code, a folder that cannot be removed does not throw out of TearDown.
    std::error_code error;
    std::filesystem::remove_all(root, error);
}

void LevelFixture::writeMap(int index, const std::string& bytes) const {
    level_media::writeFile(media() + "Levels/level" + std::to_string(index + 1) + ".map", bytes);
}

void LevelFixture::setTheme(int index, int theme) {
    // For index 2 on an empty catalogue this adds three entries of theme 1, then changes the last.
    while (catalogue->themes.size <= index) {
        catalogue->themes.push_back(1);
        LevelGoldenBones bones;
        bones.collected.push_back(false);
        catalogue->goldenBones.push_back(bones);
    }
    catalogue->themes[index] = static_cast<char>(theme);
}

Level& LevelFixture::level() {
    if (!made)
        made = new Level();
    return *made;
}

} // namespace level_test
