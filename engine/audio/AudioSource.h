#pragma once

#include "audio/IAudioSource.h"
#include "core/TypeName.h"

#include <cstddef>

struct Mix_Chunk;

namespace audio {

class AudioManager;

// A source over one mixer chunk on a channel of its own. Without a chunk (no device,
// or data that did not decode) it is silent: every call only keeps its settings.
class AudioSource : public IAudioSource {
public:
    // Takes the copied data and the chunk decoded from it; channel is -1 without a chunk.
    AudioSource(const char* name, unsigned char* data, size_t length, Mix_Chunk* chunk, int channel);
    ~AudioSource() override;

    static void* operator new(size_t size);
    static void operator delete(void* pointer);

    bool play2d(bool toLoop) override;
    void stop() override;
    void loop(bool toLoop) override;
    void setVolume(float volume) override;
    bool isPlaying() const override;
    bool isLooping() const override { return looping; }
    float getVolume() const override { return volume; }
    const char* getName() const override { return name; }

    // A looping sound that ended by itself (it was started once and switched to
    // looping afterwards) starts again.
    void update();

    bool isSilent() const { return chunk == nullptr; }
    int getChannel() const { return channel; }
    // Length of one pass in milliseconds; 0 when silent.
    unsigned int durationMs() const;

private:
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    void start(bool toLoop);

    char name[64];
    unsigned char* data;
    size_t length;
    Mix_Chunk* chunk;
    int channel;
    float volume;
    bool looping;
    // The chunk was started to repeat by itself; expiring: until its current pass ends.
    bool mixerLooping;
    bool expiring;
    unsigned int startTicks;
};

} // namespace audio

MOVRA_TYPE_NAME(audio::AudioSource, "class audio::AudioSource")
