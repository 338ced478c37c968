#pragma once

// Debugger output (standard error) and the console (standard output once attached or
// allocated). 16-bit text is written as UTF-8.

#include "hal/winapi/Types.h"

namespace winapi {

// Writes the zero-terminated text to standard error.
void OutputDebugStringW(LPCWSTR text);

// Opens the console on the inherited standard output. Fails with ERROR_ACCESS_DENIED when
// the console is open already, with ERROR_INVALID_HANDLE when there is no standard output.
BOOL AttachConsole(DWORD processId);

// Opens the console; same failures as AttachConsole.
BOOL AllocConsole();

// Closes the console; FALSE when none is open.
BOOL FreeConsole();

// STD_OUTPUT_HANDLE gives the console while it is open, else null; other ids give null.
HANDLE GetStdHandle(DWORD id);

// Writes `length` units of `buffer` to the console handle; `written` gets the units written.
BOOL WriteConsoleW(HANDLE console, const void* buffer, DWORD length, DWORD* written, LPVOID reserved);

} // namespace winapi
