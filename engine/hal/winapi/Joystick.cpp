/*
 * Answers joystick queries by polling SDL on each call. A query starts SDL's joystick subsystem if
 * needed, refreshes its state and reads the joystick kept in the slot of that id, opening it on
 * first use. Joysticks stay open between calls, and a stop handler closes them before SDL stops.
 */
#include "hal/winapi/Joystick.h"

#include "hal/winapi/Constants.h"
#include "hal/winapi/Sdl.h"

#include <SDL.h>

namespace winapi {

namespace {

const int joystickSlots = 4;
SDL_Joystick* slots[joystickSlots] = {};

void closeJoysticks() {
    for (SDL_Joystick*& joystick : slots) {
        if (joystick)
            SDL_JoystickClose(joystick);
        joystick = nullptr;
    }
}

// SDL's device indices shift when a joystick is unplugged, so an index can name a device that
// another slot already holds. This check keeps one device from answering for two ids.
bool heldByAnotherSlot(SDL_JoystickID instance, UINT slot) {
    for (int i = 0; i < joystickSlots; ++i)
        if (static_cast<UINT>(i) != slot && slots[i] && SDL_JoystickInstanceID(slots[i]) == instance)
            return true;
    return false;
}

// The slot's joystick: the one it holds while attached, else SDL's device of that index.
SDL_Joystick* joystickOf(UINT id) {
    SDL_Joystick*& joystick = slots[id];
    if (joystick && !SDL_JoystickGetAttached(joystick)) {
        SDL_JoystickClose(joystick);
        joystick = nullptr;
    }
    if (!joystick && static_cast<int>(id) < SDL_NumJoysticks()) {
        SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(static_cast<int>(id));
        if (instance >= 0 && !heldByAnotherSlot(instance, id))
            joystick = SDL_JoystickOpen(static_cast<int>(id));
    }
    return joystick;
}

UINT axisPosition(SDL_Joystick* joystick, int axis) {
    Sint16 value = axis < SDL_JoystickNumAxes(joystick) ? SDL_JoystickGetAxis(joystick, axis) : 0;
    // Moves SDL's signed range up to start at 0: -32768 gives 0, 0 gives 32768 and 32767 gives
    // 65535. A missing axis reads as centred.
    return static_cast<UINT>(value + 32768);
}

} // namespace

MMRESULT joyGetPos(UINT id, JOYINFO* info) {
    if (!info || id >= static_cast<UINT>(joystickSlots))
        return JOYERR_PARMS;
    if (!requireSdl(SDL_INIT_JOYSTICK))
        return JOYERR_NOCANDO;
    addSdlStopHandler(closeJoysticks);
    SDL_JoystickUpdate();
    SDL_Joystick* joystick = joystickOf(id);
    if (!joystick)
        return JOYERR_UNPLUGGED;
    info->wXpos = axisPosition(joystick, 0);
    info->wYpos = axisPosition(joystick, 1);
    info->wZpos = axisPosition(joystick, 2);
    info->wButtons = 0;
    int buttons = SDL_JoystickNumButtons(joystick);
    // The mask has 32 bits, so further buttons are left out.
    for (int b = 0; b < buttons && b < 32; ++b)
        if (SDL_JoystickGetButton(joystick, b))
            info->wButtons |= 1u << b;
    return JOYERR_NOERROR;
}

} // namespace winapi
