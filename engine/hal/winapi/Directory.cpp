/*
 * Fetches the working directory as a heap-allocated byte string, copies it into the caller's
 * 16-bit buffer and reports failures through the last-error value.
 */
#include "hal/winapi/Directory.h"

#include "hal/winapi/Constants.h"
#include "hal/winapi/Errors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace winapi {

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
    // getcwd with a null buffer allocates one of the right size.
    char* path = getcwd(nullptr, 0);
    if (!path) {
        SetLastError(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_GEN_FAILURE);
        return 0;
    }
    size_t length = std::strlen(path);
    DWORD result;
    if (length + 1 > UINT32_MAX) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        result = 0;
    } else if (!buffer || length + 1 > bufferLength) {
        // For a path of 4 bytes, a buffer of 4 units gives 5 and writes nothing, while a buffer of
        // 5 is filled and gives 4.
        result = static_cast<DWORD>(length + 1);
    } else {
        for (size_t i = 0; i < length; ++i)
            buffer[i] = static_cast<unsigned char>(path[i]);
        buffer[length] = 0;
        result = static_cast<DWORD>(length);
    }
    std::free(path);
    return result;
}

} // namespace winapi
