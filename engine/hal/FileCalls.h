#pragma once

#include <cstdio>

namespace HAL {

// The operating-system calls that make a native file's bytes durable and move it into
// place. The platform layer makes them only through HAL::fileCalls, so a test can watch
// their order or make one fail. Each returns 0 on success, as its POSIX namesake does.
struct FileCalls {
    int (*fflush)(std::FILE* file);
    int (*fsync)(int descriptor);
    int (*fclose)(std::FILE* file);
    int (*rename)(const char* source, const char* target);
    // A read-only descriptor of a folder, or -1.
    int (*openFolder)(const char* path);
    int (*close)(int descriptor);

    // The table of the real calls.
    static FileCalls system();
};

extern FileCalls fileCalls;

} // namespace HAL
