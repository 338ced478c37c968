#pragma once

#include <cstddef>

namespace audio {

// Routes the audio layer's allocations into the engine's pool.
class MemoryProvider {
public:
    // The caller's file, line and function are not used.
    static void* Allocate(size_t size, const char* filename, int line, const char* function);
    // Null does nothing.
    static void Free(void* pointer);
    // -1: no limit of its own.
    static size_t getMaxAllocationSize();
};

} // namespace audio
