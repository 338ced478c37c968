#pragma once

#include "core/Vector.h"
#include "hal/Input.h"

namespace HAL {

// The process-wide input block: written by the window procedure, read by input handles.
class InputState {
public:
    enum { KEY_BYTES = 280 };

    // Created cleared.
    InputState();

    // Key down (1) or up (0); sets the last key id and value. False, writing nothing, for
    // an id outside the key bytes.
    bool setKey(int keyId, bool down);
    // Writes the device's axis float, its last value and its last id. False, writing
    // nothing, for a device or axis id outside the table.
    bool setAxis(int device, int axisId, float value);
    // The device's axis float; 0.0 outside the table.
    float axis(int device, int axisId) const;

    core::Vector<Input::TouchScreenData> touches;
    float lastValue[Input::DEVICE_COUNT];
    float axes[Input::DEVICE_COUNT * Input::AXIS_COUNT];
    int lastId[Input::DEVICE_COUNT];
    unsigned char keys[KEY_BYTES];
    int lastKeyId;
    float lastKeyValue;

private:
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;
};

// Creates the state from the general heap and stores it in the engine globals.
InputState* createInputState();

// The engine globals' input state, or null.
InputState* getInputState();

// Clears keys, axes, last ids and values; the touch records stay.
void resetInput();

// Updates the one touch record from a mouse position and pressure.
void updateTouchRecord(float x, float y, float pressure);

} // namespace HAL
