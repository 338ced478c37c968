#pragma once

#include "audio/IAudioManager.h"
#include "replay/SilentAudioSource.h"

#include <memory>
#include <vector>

// An audio manager without a device or a thread: its sources are silent. The replay
// finder forks the running game, which a mixer thread would not survive.
class SilentAudioManager : public audio::IAudioManager {
public:
    void update() override {}
    audio::IAudioSource* createFromMemory(const char* name, const char* data, size_t length,
                                          const char* extension) override;
    void releaseAllSources() override;
    void shutDown() override;
    void unRegisterAllAudioDecoders() override {}
    void unRegisterAllDataSources() override {}
    void unRegisterAllEventHandlers() override {}

private:
    std::vector<std::unique_ptr<SilentAudioSource>> sources;
};
