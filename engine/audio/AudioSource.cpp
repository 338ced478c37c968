/*
 * Plays one decoded chunk on one mixer channel and keeps the wanted state, such as looping and
 * volume, beside what the mixer was told. The two can differ, because the mixer fixes the repeat
 * count when a chunk starts. Switching looping off therefore sets an expiry time on the channel,
 * and switching it on for a sound started once is left to update, which restarts it after it ends.
 * The source owns both its chunk and its copied data.
 */
#include "audio/AudioSource.h"

#include "audio/MemoryProvider.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

namespace audio {

AudioSource::AudioSource(const char* sourceName, unsigned char* sourceData, size_t sourceLength,
                         Mix_Chunk* sourceChunk, int sourceChannel)
    : data(sourceData), length(sourceLength), chunk(sourceChunk), channel(sourceChannel), volume(1.0f),
      looping(false), mixerLooping(false), expiring(false), startTicks(0) {
    // A name longer than 63 characters is cut; the next line ends the string in that case.
    std::strncpy(name, sourceName ? sourceName : "", sizeof name - 1);
    name[sizeof name - 1] = '\0';
    // The channel may still have the volume of an earlier source, so it is set to match the
    // initial 1.0.
    if (chunk)
        Mix_Volume(channel, MIX_MAX_VOLUME);
}

AudioSource::~AudioSource() {
    // The channel stops first, because the mixer reads the chunk while it plays.
    if (chunk) {
        Mix_HaltChannel(channel);
        Mix_FreeChunk(chunk);
    }
    MemoryProvider::Free(data);
}

void* AudioSource::operator new(size_t size) {
    return MemoryProvider::Allocate(size, __FILE__, __LINE__, "audio::AudioSource::operator new");
}

void AudioSource::operator delete(void* pointer) {
    MemoryProvider::Free(pointer);
}

// A silent source reports true, so the result does not prove that anything is heard.
bool AudioSource::play2d(bool toLoop) {
    looping = toLoop;
    if (!chunk)
        return true;
    if (Mix_Playing(channel)) {
        // Goes on where it is; only the loop flag changes.
        loop(toLoop);
        return true;
    }
    start(toLoop);
    return Mix_Playing(channel) != 0;
}

void AudioSource::start(bool toLoop) {
    // Adding 0.5 rounds to the nearest step of the mixer's 0 to 128 range: 0.7 gives 89.6 and
    // becomes 90.
    Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
    mixerLooping = toLoop;
    expiring = false;
    startTicks = SDL_GetTicks();
    if (Mix_PlayChannel(channel, chunk, toLoop ? -1 : 0) < 0)
        mixerLooping = false;
}

void AudioSource::stop() {
    // Cleared even for a silent source; on an audible one, update would start the sound again if
    // it stayed set.
    looping = false;
    if (!chunk)
        return;
    mixerLooping = false;
    expiring = false;
    Mix_HaltChannel(channel);
}

void AudioSource::loop(bool toLoop) {
    looping = toLoop;
    // A sound that was started once needs no call to the mixer: it ends by itself, and update
    // looks at the flag then.
    if (!chunk || !mixerLooping || !Mix_Playing(channel))
        return;
    if (!toLoop && !expiring) {
        // The mixer cannot change the repeat count of a playing chunk: the channel
        // expires where the current pass ends.
        unsigned int duration = durationMs();
        unsigned int remaining = duration;
        // Time left in the current pass: with a 4000 ms chunk and 9500 ms since the start, 9500 %
        // 4000 = 1500 have played and 2500 remain. The check avoids a modulo by zero.
        if (duration > 0)
            remaining = duration - (SDL_GetTicks() - startTicks) % duration;
        expiring = true;
        Mix_ExpireChannel(channel, static_cast<int>(remaining));
    } else if (toLoop && expiring) {
        expiring = false;
        // -1 cancels the expiry, so the channel goes on repeating.
        Mix_ExpireChannel(channel, -1);
    }
}

void AudioSource::update() {
    if (chunk && looping && !Mix_Playing(channel))
        start(true);
}

void AudioSource::setVolume(float newVolume) {
    // Written as a negation so that NaN also becomes 0.
    if (!(newVolume > 0.0f))
        newVolume = 0.0f;
    if (newVolume > 1.0f)
        newVolume = 1.0f;
    volume = newVolume;
    if (chunk)
        Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
}

bool AudioSource::isPlaying() const {
    return chunk && Mix_Playing(channel) != 0;
}

// Uses the device's format, because the mixer converts a chunk to it on loading. In 16-bit stereo
// a frame has 4 bytes, so 705600 bytes are 176400 frames, or 4000 ms at 44100 Hz.
unsigned int AudioSource::durationMs() const {
    if (!chunk)
        return 0;
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0)
        return 0;
    unsigned long long frameBytes = static_cast<unsigned long long>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    if (frameBytes == 0)
        return 0;
    unsigned long long frames = chunk->alen / frameBytes;
    // The product is formed in 64 bits, since frames * 1000 would overflow 32 bits after about 97
    // seconds at 44100 Hz.
    return static_cast<unsigned int>(frames * 1000ull / static_cast<unsigned long long>(frequency));
}

} // namespace audio
