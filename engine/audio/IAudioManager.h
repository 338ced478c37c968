#pragma once

#include <cstddef>

namespace audio {

class IAudioSource;

// Owns the output device and every source made through it.
class IAudioManager {
public:
    virtual ~IAudioManager() {}

    // Once a frame, on the game's thread.
    virtual void update() = 0;
    // Copies the data and makes a source of it with the named decoder ("ogg"). Never
    // null: without a device, or for data that does not decode, the source is silent.
    virtual IAudioSource* createFromMemory(const char* name, const char* data, size_t length,
                                           const char* extension) = 0;
    // Stops and deletes every source; their pointers are dangling afterwards.
    virtual void releaseAllSources() = 0;
    // Releases the sources that are left and closes the device; sources made afterwards
    // are silent.
    virtual void shutDown() = 0;
    virtual void unRegisterAllAudioDecoders() = 0;
    virtual void unRegisterAllDataSources() = 0;
    virtual void unRegisterAllEventHandlers() = 0;
};

// A manager over the mixer; with initializeDefault it opens the default output device.
// When no device opens, the manager hands out silent sources.
IAudioManager* createAudioManager(bool initializeDefault);

// Un-registers the decoders, data sources and event handlers, shuts the manager down
// and deletes it. Null does nothing.
void destroyAudioManager(IAudioManager* manager);

} // namespace audio
