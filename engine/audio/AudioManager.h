#pragma once

#include "audio/IAudioManager.h"
#include "core/Vector.h"

namespace audio {

class AudioSource;

// The manager over SDL2_mixer: each source decodes its copied data once into a chunk
// and plays on a channel of its own.
class AudioManager : public IAudioManager {
public:
    AudioManager();
    // Releases the sources and closes the device.
    ~AudioManager() override;

    static void* operator new(size_t size);
    static void operator delete(void* pointer);

    // Opens the default output device; false (and silent sources from then on) when
    // none opens.
    bool initialize();

    void update() override;
    IAudioSource* createFromMemory(const char* name, const char* data, size_t length,
                                   const char* extension) override;
    void releaseAllSources() override;
    void shutDown() override;
    void unRegisterAllAudioDecoders() override;
    void unRegisterAllDataSources() override;
    void unRegisterAllEventHandlers() override;

    bool hasDevice() const { return deviceOpen; }
    int sourceCount() const { return sources.size; }

private:
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // A free channel for a new source; grows the mixer's channels.
    int takeChannel();

    core::Vector<AudioSource*> sources;
    int channels;
    bool deviceOpen;
    bool oggDecoder;
};

} // namespace audio
