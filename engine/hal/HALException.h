#pragma once

#include "core/Movra3DException.h"

namespace HAL {

// Thrown by the platform layer: window, full screen, native files, gamepads.
class HALException : public Movra3DException {
public:
    HALException() = default;
    // File and function "UNKNOWN", line 0.
    explicit HALException(const char* message);
    HALException(const HALException& other) = default;
    HALException& operator=(const HALException& other) = default;
};

} // namespace HAL
