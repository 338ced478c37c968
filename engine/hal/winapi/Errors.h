#pragma once

// The calling thread's last error code.

#include "hal/winapi/Types.h"

namespace winapi {

DWORD GetLastError();
void SetLastError(DWORD error);

} // namespace winapi
