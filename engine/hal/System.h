#pragma once

// Clock, debugger and console output, message pump, sleep and working directory.

#include "core/String.h"

namespace HAL {

// Reads the performance counter's frequency; the clock uses the tick count without one.
void initClock();

// Milliseconds for differences between two readings; wraps at 2^32. Falls back to the
// tick count for good once the performance counter fails.
unsigned int getTimeMs();

// Writes `length` bytes, each widened to one unit, to the debugger and, when it is open,
// to the console. Texts longer than the output buffer go out in pieces.
void debugOutput(const char* text, int length);

// Attaches to the parent's console or opens one; a failure is only a warning.
void createConsoleWindow();

// Dispatches at most ten queued messages; false when the quit message was met.
bool processMessages();

// Logs and waits; a negative time waits 0 ms.
void sleep(int milliseconds);

// The working directory with slashes and a trailing slash. A failed query is logged and
// throws HAL::HALException.
core::String getCurrentDirectory();

} // namespace HAL
