/*
 * Records what callers ask of a source and reports it back, with no sound or clock behind it.
 */
#include "replay/SilentAudioSource.h"

bool SilentAudioSource::play2d(bool toLoop) {
    // Time never ends playback: even an unlooped source reports playing until stop() is called.
    playing = true;
    looping = toLoop;
    return true;
}

void SilentAudioSource::stop() {
    playing = false;
}

void SilentAudioSource::loop(bool toLoop) {
    looping = toLoop;
}

void SilentAudioSource::setVolume(float value) {
    volume = value;
}

bool SilentAudioSource::isPlaying() const {
    return playing;
}

bool SilentAudioSource::isLooping() const {
    return looping;
}

float SilentAudioSource::getVolume() const {
    return volume;
}

const char* SilentAudioSource::getName() const {
    return name.c_str();
}
