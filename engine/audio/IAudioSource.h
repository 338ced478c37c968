#pragma once

namespace audio {

// One sound made from encoded data. It plays on a channel of its own.
class IAudioSource {
public:
    virtual ~IAudioSource() {}

    // Starts the sound, looping or once. A source that is already playing goes on
    // without a restart and only takes the loop flag. False when it cannot play.
    virtual bool play2d(bool toLoop) = 0;
    virtual void stop() = 0;
    // A looping sound that is switched to once ends at the end of its current pass.
    virtual void loop(bool toLoop) = 0;
    // 0 silent to 1 full; values outside are clamped.
    virtual void setVolume(float volume) = 0;

    virtual bool isPlaying() const = 0;
    virtual bool isLooping() const = 0;
    virtual float getVolume() const = 0;
    virtual const char* getName() const = 0;
};

} // namespace audio
