#pragma once

// Finds where a frame allocates from the engine's pool: while it runs, the memory
// manager's hooks route every allocation back into the pool and record the call stack.

#include <string>
#include <vector>

namespace core {
class MemoryManager;
}

namespace movra_bench {

class AllocationTrace {
public:
    struct Site {
        std::string callers; // innermost engine function first
        int count;
        long long bytes;
    };

    typedef void (*Frame)(void* context);

    // Runs frame once; returns the allocation sites, most frequent first, and the number
    // of frees in frees.
    static std::vector<Site> record(core::MemoryManager* pool, Frame frame, void* context, int* frees);
};

} // namespace movra_bench
