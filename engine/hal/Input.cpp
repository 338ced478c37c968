/*
 * Creates input handles and clears the shared input state once, when the process constructs its
 * first handle.
 */
#include "hal/Input.h"

#include "hal/InputState.h"
#include "hal/Win32Input.h"

namespace HAL {

namespace {
bool firstHandle = true;
}

Input::Input() : deviceId(-1) {
    if (firstHandle) {
        firstHandle = false;
        resetInput();
    }
}

Input* Input::createInputHandle(int device) {
    return new ("HAL::Input::createInputHandle", 326) Win32Input(device);
}

} // namespace HAL
