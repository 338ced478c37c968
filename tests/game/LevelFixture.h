#pragma once

// The engine classes with a headless renderer as the game's renderer, a temporary
// Media/ folder mounted at the root with the sprite sheet and the five themes made by
// LevelMedia, a level catalogue filled by hand, and sound sources that record what
// is played.

#include "Globals.h"
#include "Level.h"
#include "LevelInfo.h"
#include "LevelMedia.h"
#include "audio/IAudioSource.h"
#include "core/Ref.h"
#include "headless/RecordingGraphics3D.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace level_test {

// Counts what is played on it.
class RecordingSource : public audio::IAudioSource {
public:
    bool play2d(bool toLoop) override {
        ++plays;
        playing = true;
        looping = toLoop;
        return true;
    }
    void stop() override {
        ++stops;
        playing = false;
    }
    void loop(bool toLoop) override { looping = toLoop; }
    void setVolume(float v) override { volume = v; }
    bool isPlaying() const override { return playing; }
    bool isLooping() const override { return looping; }
    float getVolume() const override { return volume; }
    const char* getName() const override { return "testi"; }

    int plays = 0;
    int stops = 0;
    bool playing = false;
    bool looping = false;
    float volume = 1.0f;
};

class LevelFixture : public movra_test::EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string media() const { return root + "Media/"; }
    // Writes "Levels/level<index + 1>.map".
    void writeMap(int index, const std::string& bytes) const;
    void writeMap(int index, const std::vector<level_media::MapRecord>& records) const {
        writeMap(index, level_media::mapBytes(records));
    }
    // Catalogue entries up to the index, with the theme for that one; each level with
    // one golden-bone flag.
    void setTheme(int index, int theme);
    // The level object; made on first use.
    Level& level();

    std::string root;
    core::Ref<headless::RecordingGraphics3D> renderer;
    core::Ref<LevelInfo> catalogue;
    core::Ref<Level> made;
    RecordingSource songSources[SONG_COUNT];
    RecordingSource boneSource;
    RecordingSource goldenBoneSource;
};

} // namespace level_test
