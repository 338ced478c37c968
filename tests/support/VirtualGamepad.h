#pragma once

#include <SDL.h>

namespace movra_test {

// A virtual SDL game controller with three axes and eight buttons, attached and opened
// for the test's lifetime: the platform layer reads it as joystick `index()`.
class VirtualGamepad {
public:
    // Starts SDL's joystick part when needed; attached() tells whether it worked.
    VirtualGamepad();
    ~VirtualGamepad();

    bool attached() const { return stick != nullptr; }
    int index() const { return joystickIndex; }
    // SDL's -32768..32767.
    void setAxis(int axis, Sint16 value);
    void setButton(int button, bool down);
    // Unplugs the pad before the test ends.
    void detach();

private:
    VirtualGamepad(const VirtualGamepad&) = delete;
    VirtualGamepad& operator=(const VirtualGamepad&) = delete;

    int joystickIndex;
    SDL_Joystick* stick;
};

} // namespace movra_test
