#pragma once

#include "Button.h"
#include "Sprite.h"
#include "Text.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "render/Texture2D.h"

class Tutorial;

// The 2D layer of a level, drawn under the camera rig's screen camera. While the level
// runs: the elapsed time at the top right, the next medal target below it with its
// medal, the steering knob and the pause button. Once it is finished: the panel with
// "CONGRATULATIONS!", the final time with its medal and the RETRY and PLAY buttons.
// It also draws the "Loading" frame and the level's hints. Every picture is cut from
// "Misc/buttons.png".
class UI : public core::Object {
public:
    // Makes the texts, then the pictures and buttons (SetUI).
    UI();
    ~UI() override;

    // Loads the atlas, clamped on both axes, and makes the pause button, the steering
    // knob, the medal icon and the RETRY and PLAY buttons, laid out for the screen.
    void SetUI();
    // Draws and presents a frame with "Loading" at once, then lays out the running
    // display.
    void ShowLoading();
    // Shows the target time, as m:ss:hh, and for medal 1 (gold), 2 (silver) or 3
    // (bronze) that medal's icon and colour; another medal changes neither.
    void SetTargetTime(int milliseconds, int medal);
    // The running display, or the finish panel when finished. From the first panel
    // on, the time text stays white.
    void Render(bool finished);
    // The lines of a hint in white, one under the other, each growing by 8 % a call
    // until it reaches 0.06 of the screen height.
    void DrawTutorialText(const Tutorial& hint);

    core::Ref<Text> timeText;
    core::Ref<Text> targetText;
    core::Ref<Text> congratsText;
    core::Ref<Sprite> medalIcon;
    core::Ref<render::Texture2D> buttonsTexture;
    // "RETRY", then "PLAY".
    core::Vector<core::Ref<Button>> buttons;
    core::Ref<Sprite> steeringKnob;
    core::Ref<Button> pauseButton;
    // The elapsed time the running display shows, written by the level each update.
    int minutes;
    int seconds;
    int hundredths;

private:
    UI(const UI&) = delete;
    UI& operator=(const UI&) = delete;

    // Text scales are fractions of the screen height over the font's cell height.
    static float TextScale(float fraction);
};
