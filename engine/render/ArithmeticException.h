#pragma once

#include "core/Movra3DException.h"

namespace render {

// Thrown by the camera's projection.
class ArithmeticException : public Movra3DException {
public:
    ArithmeticException() = default;
    // File and function "UNKNOWN", line 0.
    explicit ArithmeticException(const char* message);
    ArithmeticException(const ArithmeticException& other) = default;
    ArithmeticException& operator=(const ArithmeticException& other) = default;
};

} // namespace render
