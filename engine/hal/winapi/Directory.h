#pragma once

// The working directory.

#include "hal/winapi/Types.h"

namespace winapi {

// Writes the working directory into `buffer`, each byte of the system's name widened to
// one unit, and a terminating 0. Returns the units written without the 0; when the buffer
// is too small, the units needed with the 0 (the buffer is left alone); 0 on failure.
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);

} // namespace winapi
