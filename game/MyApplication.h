#pragma once

#include "Assets.h"
#include "Font.h"
#include "GameEngine.h"
#include "LevelInfo.h"
#include "SoundManager.h"
#include "core/Ref.h"
#include "framework/App.h"

namespace audio {
class IAudioManager;
}

// The game's application: mounts the content folders, owns the screen machine, the
// sound, the font, the level catalogue and the shared assets, and drives the current
// screen once a frame.
class MyApplication : public framework::App {
public:
    // Opens the default audio output.
    MyApplication();
    // Takes the audio manager (tests pass their own).
    explicit MyApplication(audio::IAudioManager* audioManager);
    // Releases the assets, the level catalogue, the font, the sound, then the screens.
    ~MyApplication() override;

    bool update(float seconds) override;
    void render(render::Graphics3D* graphics) override;
    void createDevice(render::Graphics3D* graphics) override;
    void lostDevice() override;
    void resetDevice(render::Graphics3D* graphics) override;
    void activate(bool active) override;
    void resize(int width, int height) override;

    // Whole milliseconds of a step, with an allowance for float error: 0.018 s is 18.
    static int StepMilliseconds(float seconds);

    int totalMilliseconds;
    core::Ref<GameEngine> engine;
    core::Ref<SoundManager> sound;
    core::Ref<Font> font;
    core::Ref<LevelInfo> levels;
    core::Ref<Assets> assets;

private:
    void Init(audio::IAudioManager* audioManager);
    // Begins the frame, clears it, draws through the callback, ends the frame.
    template <class Draw> void Frame(render::Graphics3D* graphics, Draw draw);
};
