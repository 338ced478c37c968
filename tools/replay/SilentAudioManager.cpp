/*
 * Creates silent sources, which the manager owns, and ignores the audio data.
 */
#include "replay/SilentAudioManager.h"

audio::IAudioSource* SilentAudioManager::createFromMemory(const char* name, const char*, size_t,
                                                          const char*) {
    // Each source has its own allocation, so pointers returned earlier stay valid when the vector
    // grows.
    sources.push_back(std::make_unique<SilentAudioSource>(name));
    return sources.back().get();
}

void SilentAudioManager::releaseAllSources() {
    sources.clear();
}

void SilentAudioManager::shutDown() {
    sources.clear();
}
