/*
 * Stands between the audio layer and the memory manager: allocation and release both go through
 * core::MemoryManager.
 */
#include "audio/MemoryProvider.h"

#include "core/MemoryManager.h"

namespace audio {

void* MemoryProvider::Allocate(size_t size, const char*, int, const char*) {
    return core::MemoryManager::get()->hwMemAlloc(static_cast<long long>(size),
                                                  "cAudio::cStandardMemoryProvider::Allocate", 22);
}

void MemoryProvider::Free(void* pointer) {
    if (!pointer)
        return;
    // The manager receives the address of the local parameter, so the caller's own pointer
    // variable keeps its old value.
    core::MemoryManager::get()->free(&pointer, "cAudio::cStandardMemoryProvider::Free", 30);
}

size_t MemoryProvider::getMaxAllocationSize() {
    return static_cast<size_t>(-1);
}

} // namespace audio
