/*
 * Writes debugger text to standard error and console text to standard output, both converted to
 * UTF-8. One flag, consoleOpen, decides whether the console can be used: attaching or allocating
 * sets it and FreeConsole clears it. GetStdHandle and WriteConsoleW both check it.
 */
#include "hal/winapi/Console.h"

#include "hal/winapi/Constants.h"
#include "hal/winapi/Errors.h"
#include "hal/winapi/Utf8.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace winapi {

namespace {

struct ConsoleHandle {
    int fd;
};

// The address of this object serves as the console handle, so a handle is checked by comparing
// pointers.
ConsoleHandle consoleHandle = {STDOUT_FILENO};
bool consoleOpen = false;

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        // write may take only part of the data, so the loop moves on by n until nothing is left.
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Writes `length` units as UTF-8.
bool writeUnits(int fd, const WCHAR* units, size_t length) {
    const std::string text = utf16ToUtf8(units, length);
    return writeAll(fd, text.data(), text.size());
}

bool standardOutputExists() {
    // fcntl gives -1 here when the descriptor is closed.
    return fcntl(STDOUT_FILENO, F_GETFD) != -1;
}

BOOL openConsole() {
    if (consoleOpen) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!standardOutputExists()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    consoleOpen = true;
    return TRUE;
}

} // namespace

void OutputDebugStringW(LPCWSTR text) {
    const std::string utf8 = utf16ToUtf8(text);
    writeAll(STDERR_FILENO, utf8.data(), utf8.size());
}

BOOL AttachConsole(DWORD) {
    return openConsole();
}

BOOL AllocConsole() {
    return openConsole();
}

BOOL FreeConsole() {
    if (!consoleOpen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    consoleOpen = false;
    return TRUE;
}

HANDLE GetStdHandle(DWORD id) {
    if (id == STD_OUTPUT_HANDLE && consoleOpen)
        return &consoleHandle;
    return nullptr;
}

BOOL WriteConsoleW(HANDLE console, const void* buffer, DWORD length, DWORD* written, LPVOID) {
    if (written)
        *written = 0;
    // A handle kept from before FreeConsole has the right address but fails on the flag.
    if (console != &consoleHandle || !consoleOpen) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!buffer && length > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!writeUnits(consoleHandle.fd, static_cast<const WCHAR*>(buffer), length)) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    // Set only after the whole text went out; a failure leaves it at 0.
    if (written)
        *written = length;
    return TRUE;
}

} // namespace winapi
