/*
 * Builds the exception from a message alone, with fixed values for its origin.
 */
#include "render/ArithmeticException.h"

namespace render {

ArithmeticException::ArithmeticException(const char* message) {
    set("UNKNOWN", "UNKNOWN", 0, message);
}

} // namespace render
