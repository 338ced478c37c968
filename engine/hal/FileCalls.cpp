/*
 * Binds the replaceable table of durability calls to the real system functions.
 */
#include "hal/FileCalls.h"

#include <fcntl.h>
#include <unistd.h>

namespace HAL {

namespace {

int openFolder(const char* path) {
    return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

constexpr FileCalls SYSTEM_CALLS = {std::fflush, ::fsync, std::fclose, std::rename, openFolder, ::close};

} // namespace

FileCalls FileCalls::system() {
    return SYSTEM_CALLS;
}

// A separate copy, so replacing entries leaves system() intact.
FileCalls fileCalls = SYSTEM_CALLS;

} // namespace HAL
