#pragma once

#include "core/TypeName.h"

namespace HAL {

// One event of a display's queue, dispatched by the game loop once a pass.
struct OSEvent {
    enum {
        SLEEP = 1,
        WAKE = 2,
        MOVE = 3,   // a: x, b: y
        RESIZE = 4, // a: width, b: height
        DEVICE_LOST = 5,
        DEVICE_RESET = 6,
        QUIT = 7,
        SKIP_FRAME = 8
    };

    OSEvent() : type(0), a(0), b(0) {}
    OSEvent(int type, int a, int b) : type(type), a(a), b(b) {}

    int type;
    int a;
    int b;
};

} // namespace HAL

MOVRA_TYPE_NAME(HAL::OSEvent, "struct HAL::OSEvent")
