#pragma once

#include "core/Object.h"
#include "core/String.h"

namespace audio {
class IAudioManager;
class IAudioSource;
} // namespace audio

// Owns the audio manager and turns Ogg Vorbis files of the file system into sources.
class SoundManager : public core::Object {
public:
    // Opens the default output device.
    SoundManager();
    // Takes the manager (tests pass their own).
    explicit SoundManager(audio::IAudioManager* manager);
    // Releases every source, then shuts the manager down and deletes it.
    ~SoundManager() override;

    // Reads the whole file (name without a folder, found in Sound/) into a new source.
    // A file that is empty or cannot be read whole throws core::IOException naming it.
    audio::IAudioSource* LoadSound(const core::String& name);

    audio::IAudioManager* manager;
};
