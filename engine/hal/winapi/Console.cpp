#include "hal/winapi/Console.h"

#include "hal/winapi/Constants.h"
#include "hal/winapi/Errors.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace winapi {

namespace {

struct ConsoleHandle {
    int fd;
};

ConsoleHandle consoleHandle = {STDOUT_FILENO};
bool consoleOpen = false;

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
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

// Encodes one code point; returns the bytes written (at most 4).
int encodeUtf8(std::uint32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Writes `length` units as UTF-8 through a fixed buffer; lone surrogates become U+FFFD.
bool writeUnits(int fd, const WCHAR* units, size_t length) {
    char buffer[1024];
    size_t used = 0;
    for (size_t i = 0; i < length; ++i) {
        std::uint32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (used + 4 > sizeof buffer) {
            if (!writeAll(fd, buffer, used))
                return false;
            used = 0;
        }
        used += static_cast<size_t>(encodeUtf8(cp, buffer + used));
    }
    return writeAll(fd, buffer, used);
}

bool standardOutputExists() { return fcntl(STDOUT_FILENO, F_GETFD) != -1; }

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
    if (!text)
        return;
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    writeUnits(STDERR_FILENO, text, length);
}

BOOL AttachConsole(DWORD) { return openConsole(); }

BOOL AllocConsole() { return openConsole(); }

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
    if (written)
        *written = length;
    return TRUE;
}

} // namespace winapi
