#pragma once

#include "core/Object.h"
#include "core/TypeName.h"

namespace HAL {

// An input handle: reads one device of the shared input state by id.
class Input : public core::Object {
public:
    // Device ids.
    enum { KEYBOARD = 0, MOUSE = 1, GAMEPAD1 = 3, GAMEPAD4 = 6, TOUCH = 7, DEVICE_COUNT = 8 };

    // Key ids of their own; the other keys are their virtual-key codes, letters upper case.
    enum {
        KEY_LEFT = 0x10B,
        KEY_RIGHT = 0x10C,
        KEY_UP = 0x10D,
        KEY_DOWN = 0x10E,
        KEY_ESCAPE = 0x10F,
        KEY_MAX = 0x116
    };

    // Axis ids: 0xFF to 0x117 for every device.
    enum {
        AXIS_FIRST = 0xFF,
        AXIS_COUNT = 25,
        MOUSE_X = 0xFF,
        MOUSE_Y = 0x100,
        MOUSE_WHEEL = 0x101,
        MOUSE_DX = 0x102,
        MOUSE_DY = 0x103,
        MOUSE_LEFT = 0x105,
        MOUSE_RIGHT = 0x106,
        MOUSE_MIDDLE = 0x107,
        PAD_X = 0xFF,
        PAD_Y = 0x100,
        PAD_Z = 0x101,
        PAD_BUTTON1 = 0x105,
        PAD_BUTTON8 = 0x10C
    };

    // One touch; all 0 when default-constructed.
    struct TouchScreenData {
        TouchScreenData() : dx(0), dy(0), x(0), y(0), pressure(0), pressX(0), pressY(0) {}
        float dx, dy;         // movement since the previous update; 0 after a change of pressure
        float x, y;           // position, 0 to 1 of the client area
        float pressure;       // 1 pressed, 0 released
        float pressX, pressY; // position at the last change of pressure
    };

    // Device id -1; the first handle of the process clears the input state.
    Input();

    virtual float readInput(int id) = 0;

    // A HAL::Win32Input for the device, from the memory manager.
    static Input* createInputHandle(int device);

    int deviceId;
};

} // namespace HAL

MOVRA_TYPE_NAME(HAL::Input::TouchScreenData, "struct HAL::Input::TouchScreenData")
