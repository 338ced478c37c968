/*
 * Turns an id into a float for the device number given at construction. Keys, mouse and touch come
 * from the shared input state, which the window procedure fills, while gamepads are polled at each
 * read. Without an input state these shared devices read as 0.
 */
#include "hal/Win32Input.h"

#include "core/Debug.h"
#include "hal/HALException.h"
#include "hal/InputState.h"
#include "hal/winapi/Constants.h"
#include "hal/winapi/Joystick.h"

namespace HAL {

Win32Input::Win32Input(int device) {
    deviceId = device;
}

float getAxisState(int id) {
    // Letters are looked up by their upper-case code: 'a' (97) becomes 'A' (65).
    if (id >= 'a' && id <= 'z')
        id -= 'a' - 'A';
    if (id < 0 || id > Input::KEY_MAX) {
        core::Debug::log(core::Debug::LEVEL_ERROR,
                         "HAL : getAxisState failed because parameter is invalid\n");
        throw HALException("HAL : getAxisState failed because parameter is invalid");
    }
    InputState* state = getInputState();
    return state && state->keys[id] != 0 ? 1.0f : 0.0f;
}

float Win32Input::readInput(int id) {
    if (deviceId == KEYBOARD)
        return getAxisState(id);
    if (deviceId == MOUSE)
        return readMouse(id);
    if (deviceId >= GAMEPAD1 && deviceId <= GAMEPAD4)
        return readGamepad(id);
    if (deviceId == TOUCH) {
        InputState* state = getInputState();
        return state ? state->axis(TOUCH, id) : 0.0f;
    }
    core::Debug::log(core::Debug::LEVEL_ERROR, "HAL:readInput : unknown input_dev_id\n");
    return 0.0f;
}

float Win32Input::readMouse(int id) {
    InputState* state = getInputState();
    if (!state)
        return 0.0f;
    // The value is taken before the reset, so one movement is reported once.
    float value = state->axis(MOUSE, id);
    if (id == MOUSE_DX || id == MOUSE_DY)
        state->setAxis(MOUSE, id, 0.0f);
    return value;
}

float Win32Input::readGamepad(int id) {
    winapi::JOYINFO info;
    // Joysticks count from 0, so GAMEPAD1 is joystick 0.
    if (winapi::joyGetPos(static_cast<winapi::UINT>(deviceId - GAMEPAD1), &info) != winapi::JOYERR_NOERROR) {
        core::Debug::log(core::Debug::LEVEL_ERROR, "HAL: gamepad reading error\n");
        throw HALException("HAL: gamepad reading error");
    }
    if (id >= PAD_X && id <= PAD_Z) {
        winapi::UINT position = id == PAD_X ? info.wXpos : id == PAD_Y ? info.wYpos : info.wZpos;
        // Maps 0 to 65535 onto -1 to 1: 0 gives -1 and 65535 gives 1.
        float unit = static_cast<float>(static_cast<unsigned short>(position) / 65535.0);
        return 2.0f * unit - 1.0f;
    }
    // Each button has one bit, from PAD_BUTTON1 at bit 0; the third button tests bit 2.
    if (id >= PAD_BUTTON1 && id <= PAD_BUTTON8)
        return (info.wButtons >> (id - PAD_BUTTON1)) & 1u ? 1.0f : 0.0f;
    core::Debug::log(core::Debug::LEVEL_WARNING, "unsupported gamepad ID = %d axis id = %d\n", deviceId, id);
    return 0.0f;
}

} // namespace HAL
