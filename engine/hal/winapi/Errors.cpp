/*
 * Holds the last error code; reading it does not clear it.
 */
#include "hal/winapi/Errors.h"

namespace winapi {

namespace {
DWORD lastError = 0;
}

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD error) {
    lastError = error;
}

} // namespace winapi
