/*
 * Holds the playback state that a silent source's setters write and its getters return.
 */
#pragma once

#include "audio/IAudioSource.h"

#include <string>

// A source that plays nothing and remembers only its state.
class SilentAudioSource : public audio::IAudioSource {
public:
    // Inside the initializer, name means the parameter, not the member; null becomes an empty
    // string because std::string cannot be built from null.
    explicit SilentAudioSource(const char* name) : name(name ? name : "") {}

    bool play2d(bool toLoop) override;
    void stop() override;
    void loop(bool toLoop) override;
    void setVolume(float value) override;
    bool isPlaying() const override;
    bool isLooping() const override;
    float getVolume() const override;
    // The pointer refers to the source's own string and dies with it.
    const char* getName() const override;

private:
    std::string name;
    bool playing = false;
    bool looping = false;
    float volume = 1.0f;
};
