#pragma once

#include "Button.h"
#include "Mouse.h"
#include "Sprite.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "hal/Input.h"

// A screen's view of the keyboard and the touch points, sampled once a frame. In a
// level it also drives the two touch controls of the dog: the steering knob and the
// jump touch.
class Input : public core::Object {
public:
    enum { KEY_SLOTS = 128 };

    Input();
    ~Input() override;

    // Opens the keyboard. A level passes the HUD's steering knob and pause button; the
    // knob's position now is its home. The menus pass neither.
    void Init(Sprite* steeringKnob = nullptr, Button* pauseButton = nullptr);
    // Takes this frame's keys (the last frame's become the previous keys) and the
    // touches that are pressed.
    void Update();

    // Key c down in this frame: the letters by their upper-case codes ('W').
    bool IsKeyDown(int key) const;
    // Key c down in this frame and not in the previous one.
    bool IsKeyPressed(int key) const;

    // The steering of the knob: a touch that begins on it holds it and drags it across,
    // between one and two knob widths from the left; released, it drifts home. A knob
    // right of its home steers negative. 0 without a knob.
    float GetSteering();
    // Whether a touch other than the knob's and off the pause button is down; that
    // touch becomes the jump touch.
    bool FindFreeTouch();

    core::Ref<Sprite> knob;
    core::Ref<Button> pause;
    float knobHomeX;
    float knobHomeY;
    bool knobHeld;
    core::Vector<Mouse> touches;
    unsigned char keys[KEY_SLOTS];
    unsigned char previousKeys[KEY_SLOTS];
    core::Ref<HAL::Input> keyboard;
    float grabOffset;
    float heldTouchId;
    float jumpTouchId;

private:
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    float KnobValue() const;
};
