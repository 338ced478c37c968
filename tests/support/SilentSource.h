/*
 * Stands in for an audio source where a test needs one but no sound: starting it succeeds, and the
 * reported state never changes afterwards, whatever calls come.
 */
#pragma once

#include "audio/IAudioSource.h"

namespace movra_test {

// A sound that plays nothing, under the given name.
class SilentSource : public audio::IAudioSource {
public:
    // Only the pointer is kept, so the text must outlive the source.
    explicit SilentSource(const char* name = "silent") : sourceName(name) {}

    bool play2d(bool) override { return true; }
    void stop() override {}
    void loop(bool) override {}
    void setVolume(float) override {}
    bool isPlaying() const override { return false; }
    bool isLooping() const override { return false; }
    float getVolume() const override { return 1.0f; }
    const char* getName() const override { return sourceName; }

private:
    const char* sourceName;
};

} // namespace movra_test
