/*
 * Stores keys, device axes and one touch record for the whole process. The setters check ids
 * before writing and also note the latest id and value. The free functions reach the state through
 * the engine globals, and do nothing when it is absent.
 */
#include "hal/InputState.h"

#include "core/EngineGlobals.h"

#include <cstring>

namespace HAL {

namespace {

// Rows are devices and columns are axes: MOUSE_WHEEL on MOUSE gives 1 * 25 + 2 = 27. An id out of
// range gives -1.
int axisIndex(int device, int axisId) {
    if (device < 0 || device >= Input::DEVICE_COUNT)
        return -1;
    int k = axisId - Input::AXIS_FIRST;
    if (k < 0 || k >= Input::AXIS_COUNT)
        return -1;
    return device * Input::AXIS_COUNT + k;
}

void clear(InputState& state) {
    std::memset(state.lastValue, 0, sizeof state.lastValue);
    std::memset(state.axes, 0, sizeof state.axes);
    std::memset(state.lastId, 0, sizeof state.lastId);
    std::memset(state.keys, 0, sizeof state.keys);
    state.lastKeyId = 0;
    state.lastKeyValue = 0.0f;
}

} // namespace

InputState::InputState() {
    clear(*this);
}

bool InputState::setKey(int keyId, bool down) {
    if (keyId < 0 || keyId >= KEY_BYTES)
        return false;
    keys[keyId] = down ? 1 : 0;
    lastKeyId = keyId;
    lastKeyValue = down ? 1.0f : 0.0f;
    return true;
}

bool InputState::setAxis(int device, int axisId, float value) {
    int index = axisIndex(device, axisId);
    if (index < 0)
        return false;
    axes[index] = value;
    lastValue[device] = value;
    lastId[device] = axisId;
    return true;
}

float InputState::axis(int device, int axisId) const {
    int index = axisIndex(device, axisId);
    return index < 0 ? 0.0f : axes[index];
}

InputState* createInputState() {
    InputState* state = new InputState();
    // Without engine globals the returned pointer is the only reference to the new state.
    if (core::engineGlobals)
        core::engineGlobals->inputState = state;
    return state;
}

InputState* getInputState() {
    return core::engineGlobals ? core::engineGlobals->inputState : nullptr;
}

void resetInput() {
    InputState* state = getInputState();
    if (state)
        clear(*state);
}

void updateTouchRecord(float x, float y, float pressure) {
    InputState* state = getInputState();
    if (!state)
        return;
    // The new record is zeroed, so a first press counts as a change of pressure.
    if (state->touches.size == 0)
        state->touches.push_back(Input::TouchScreenData());
    Input::TouchScreenData& touch = state->touches[0];
    float dx = x - touch.x;
    float dy = y - touch.y;
    // A press or release restarts the movement, so the jump to the new point is not reported as a
    // drag. At unchanged pressure, going from x 0.25 to 0.5 gives dx 0.25.
    if (!(pressure == touch.pressure)) {
        touch.pressX = x;
        touch.pressY = y;
        dx = 0.0f;
        dy = 0.0f;
    }
    touch.dx = dx;
    touch.dy = dy;
    touch.pressure = pressure;
    touch.x = x;
    touch.y = y;
}

} // namespace HAL
