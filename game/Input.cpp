/*
 * Samples keys and touches once a frame and turns touches into steering and jumping. Update has to
 * run first; GetSteering and FindFreeTouch then share its touch list. A touch is recognised from
 * frame to frame by the x at which it was pressed, kept in heldTouchId or jumpTouchId. Whichever
 * of the two methods sees a new touch first claims it, and the other then passes over it.
 */
#include "Input.h"

#include "GameSettings.h"
#include "hal/InputState.h"

#include <cstring>

namespace {

const unsigned int KNOB_HELD_COLOR = 0xFFFFFFFFu;
const unsigned int KNOB_RESTING_COLOR = 0xFFFFFF88u;
const float KNOB_DRIFT = 0.2f;
const float NO_TOUCH = -1.0f;

} // namespace

Input::Input()
    : knobHomeX(0.0f), knobHomeY(0.0f), knobHeld(false), grabOffset(0.0f), heldTouchId(NO_TOUCH),
      jumpTouchId(NO_TOUCH) {
    std::memset(keys, 0, sizeof keys);
    std::memset(previousKeys, 0, sizeof previousKeys);
}

Input::~Input() {
    keyboard = nullptr;
    touches.clear();
    pause = nullptr;
    knob = nullptr;
}

void Input::Init(Sprite* steeringKnob, Button* pauseButton) {
    keyboard = HAL::Input::createInputHandle(HAL::Input::KEYBOARD);
    knob = steeringKnob;
    pause = pauseButton;
    if (knob) {
        knobHomeX = knob->x;
        knobHomeY = knob->y;
    }
    knobHeld = false;
}

void Input::Update() {
    std::memcpy(previousKeys, keys, sizeof keys);
    for (int c = 0; c < KEY_SLOTS; ++c) {
        keys[c] = 0;
        // A key that is down stores its own code, so slot 0 reads 0 either way and IsKeyDown
        // refuses key 0.
        if (keyboard && keyboard->readInput(c) > 0.0f)
            keys[c] = static_cast<unsigned char>(c);
    }
    // Emptied before the state is fetched, so a frame without a state has no touches.
    touches.resize(0);
    HAL::InputState* state = HAL::getInputState();
    if (!state)
        return;
    for (int i = 0; i < state->touches.size; ++i) {
        const HAL::Input::TouchScreenData& t = state->touches[i];
        if (!(t.pressure > 0.0f))
            continue;
        Mouse m;
        m.x = t.x;
        m.y = t.y;
        m.pressX = t.pressX;
        m.pressY = t.pressY;
        m.dx = t.dx;
        m.dy = t.dy;
        touches.push_back(m);
    }
}

bool Input::IsKeyDown(int key) const {
    return key > 0 && key < KEY_SLOTS && keys[key] == key;
}

bool Input::IsKeyPressed(int key) const {
    return IsKeyDown(key) && previousKeys[key] != key;
}

float Input::KnobValue() const {
    // With a factor of 1, a knob 64 pixels right of home on a 1280 screen gives -0.05 * 7 * 1.5 =
    // -0.525.
    float f = GameSettings::screenHeight == 768 ? 1.5f : 1.0f;
    return ((knobHomeX - knob->x) / GameSettings::screenWidth) * 7.0f * f * 1.5f;
}

float Input::GetSteering() {
    if (!knob)
        return 0.0f;
    const float w = GameSettings::screenWidth;
    const float k = knob->drawnWidth;
    for (int i = 0; i < touches.size; ++i) {
        const Mouse& t = touches[i];
        // While the knob is held, only the touch that took it can move it.
        if (knobHeld && t.pressX != heldTouchId)
            continue;
        if (t.pressX == jumpTouchId)
            continue;
        if (knobHeld) {
            knob->sprite->setColor(KNOB_HELD_COLOR);
            float x = t.x * w - grabOffset;
            if (x < k)
                x = k;
            if (x > 2.0f * k)
                x = 2.0f * k;
            knob->SetPosition(x, knob->y);
            return KnobValue();
        }
        if (knob->Contains(t.x, t.y)) {
            knob->sprite->setColor(KNOB_HELD_COLOR);
            // Remembers where on the knob the finger landed, so the knob doesn't jump under it in
            // the next frame.
            grabOffset = w * t.x - knob->x;
            knobHeld = true;
            heldTouchId = t.pressX;
            return KnobValue();
        }
    }
    // Reached when no touch holds the knob. Each call covers a fifth of the way left: 100 pixels
    // off becomes 80, then 64.
    knob->SetPosition(knob->x + (knobHomeX - knob->x) * KNOB_DRIFT,
                      knob->y + (knobHomeY - knob->y) * KNOB_DRIFT);
    knob->sprite->setColor(KNOB_RESTING_COLOR);
    heldTouchId = NO_TOUCH;
    knobHeld = false;
    return 0.0f;
}

bool Input::FindFreeTouch() {
    for (int i = 0; i < touches.size; ++i) {
        const Mouse& t = touches[i];
        // The knob's touch is excluded only in the scheme that has the knob.
        if (GameSettings::controlScheme == 0 && t.pressX == heldTouchId)
            continue;
        if (pause && pause->image && pause->image->Contains(t.x, t.y))
            continue;
        jumpTouchId = t.pressX;
        return true;
    }
    jumpTouchId = NO_TOUCH;
    return false;
}
