#pragma once

#include "hal/Input.h"

namespace HAL {

// Keyboard and mouse read from the input state, gamepads from the system.
class Win32Input : public Input {
public:
    explicit Win32Input(int device);

    float readInput(int id) override;

    // Axis float of the mouse; reading dx or dy resets it.
    float readMouse(int id);
    // Throws HAL::HALException when the gamepad cannot be read.
    float readGamepad(int id);
};

// Key state of the keyboard: 1.0 while down. Ids outside 0 to 0x116 throw.
float getAxisState(int id);

} // namespace HAL
