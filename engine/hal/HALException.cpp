/*
 * Builds a platform exception from a bare message, with placeholder source details.
 */
#include "hal/HALException.h"

namespace HAL {

HALException::HALException(const char* message) {
    set("UNKNOWN", "UNKNOWN", 0, message);
}

} // namespace HAL
