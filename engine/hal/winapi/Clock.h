#pragma once

// Counters and waiting: CLOCK_MONOTONIC underneath.

#include "hal/winapi/Types.h"

namespace winapi {

// Always 1,000,000 (the counter counts microseconds).
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// Monotonic microseconds; FALSE when the clock cannot be read.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);

// Monotonic milliseconds, wrapping at 2^32.
DWORD GetTickCount();

// Waits at least the given milliseconds.
void Sleep(DWORD milliseconds);

// Replaces QueryPerformanceCounter by another source (tests); null restores the clock.
typedef BOOL (*PerformanceCounterSource)(LARGE_INTEGER* count);
void setPerformanceCounterSource(PerformanceCounterSource source);

} // namespace winapi
