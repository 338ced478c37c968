/*
 * Plugs a virtual joystick into SDL and feeds it values, so joystick code can be tested without
 * hardware. If attaching or opening fails, the handle stays null and the setters do nothing.
 */
#include "support/VirtualGamepad.h"

#include "hal/winapi/Sdl.h"

namespace movra_test {

VirtualGamepad::VirtualGamepad() : joystickIndex(-1), stick(nullptr) {
    if (!winapi::requireSdl(SDL_INIT_JOYSTICK))
        return;
    // SDL answers with a negative value on failure; the last 0 means no hats.
    joystickIndex = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 3, 8, 0);
    if (joystickIndex >= 0)
        stick = SDL_JoystickOpen(joystickIndex);
}

VirtualGamepad::~VirtualGamepad() {
    detach();
}

void VirtualGamepad::setAxis(int axis, Sint16 value) {
    if (stick)
        SDL_JoystickSetVirtualAxis(stick, axis, value);
}

void VirtualGamepad::setButton(int button, bool down) {
    if (stick)
        SDL_JoystickSetVirtualButton(stick, button, down ? 1 : 0);
}

void VirtualGamepad::detach() {
    // A test may have stopped SDL, which closes and detaches every joystick itself.
    bool running = SDL_WasInit(SDL_INIT_JOYSTICK) != 0;
    if (stick && running)
        SDL_JoystickClose(stick);
    // Cleared so that the destructor's call does nothing after an earlier detach().
    stick = nullptr;
    if (joystickIndex >= 0 && running)
        SDL_JoystickDetachVirtual(joystickIndex);
    joystickIndex = -1;
}

} // namespace movra_test
