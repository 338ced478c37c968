/*
 * Replaces both pool hooks for one run of the caller's frame function, logs a raw call stack per
 * allocation, then merges the stacks into sites by caller names. The hooks carry no context
 * argument, so the pool, the log and the free counter are file-level variables that record() sets
 * up before the frame, and one recording must end before another begins. Addresses become names
 * only after the old hooks are back, which keeps the slow symbol lookup out of the measured frame.
 */
#include "AllocationTrace.h"

#include "core/MemoryManager.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace movra_bench {

namespace {

enum { MAX_DEPTH = 24 };

// One allocation as the hook saw it; only the first depth entries of stack are filled.
struct Recorded {
    void* stack[MAX_DEPTH];
    int depth;
    int bytes;
};

core::MemoryManager* tracedPool = nullptr;
std::vector<Recorded>* recorded = nullptr;
int freeCount = 0;

void* recordingAlloc(int bytes) {
    Recorded entry;
    entry.depth = backtrace(entry.stack, MAX_DEPTH);
    entry.bytes = bytes;
    recorded->push_back(entry);
    // The hook is off while the pool serves the request itself, otherwise the request would come
    // straight back into this function.
    tracedPool->allocHook = nullptr;
    void* block = tracedPool->hwMemAlloc(bytes, "movra-bench trace", __LINE__);
    tracedPool->allocHook = &recordingAlloc;
    return block;
}

void recordingFree(void* block) {
    ++freeCount;
    tracedPool->freeHook = nullptr;
    tracedPool->free(&block, "movra-bench trace", __LINE__);
    tracedPool->freeHook = &recordingFree;
}

// Function name of a return address through addr2line over the symbol table; the
// dynamic symbol when that gives nothing.
std::string functionAt(void* address) {
    static std::map<void*, std::string> cache;
    auto known = cache.find(address);
    if (known != cache.end())
        return known->second;
    std::string name;
    Dl_info info = {};
    if (dladdr(address, &info) && info.dli_fname) {
        // A return address points past the call, possibly into the next function, so one byte is
        // taken off to land inside the call. With a base of 0x1000, address 0x1050 gives offset
        // 0x4f.
        unsigned long offset =
            static_cast<unsigned long>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)) - 1;
        char command[1024];
        std::snprintf(command, sizeof command, "addr2line -C -f -e '%s' 0x%lx 2>/dev/null", info.dli_fname,
                      offset);
        if (FILE* pipe = popen(command, "r")) {
            char line[4096];
            if (std::fgets(line, sizeof line, pipe)) {
                name = line;
                while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                    name.pop_back();
            }
            pclose(pipe);
        }
        if ((name.empty() || name == "??") && info.dli_sname)
            name = info.dli_sname;
    }
    if (name.empty())
        name = "??";
    cache[address] = name;
    return name;
}

bool isAllocatorFrame(const std::string& name) {
    // Matched anywhere in the name, so namespaces and return types in front do no harm.
    static const char* const inner[] = {"recordingAlloc",
                                        "core::MemoryManager::",
                                        "core::Object::operator new",
                                        "core::Movra3dAllocator",
                                        "core::Vector<",
                                        "operator new",
                                        "backtrace"};
    for (const char* prefix : inner)
        if (name.find(prefix) != std::string::npos)
            return true;
    return false;
}

} // namespace

std::vector<AllocationTrace::Site> AllocationTrace::record(core::MemoryManager* pool, Frame frame,
                                                           void* context, int* frees) {
    std::vector<Recorded> entries;
    // The first 4096 entries are logged without the vector growing inside the hook.
    entries.reserve(4096);
    tracedPool = pool;
    recorded = &entries;
    freeCount = 0;
    core::MemoryManager::AllocHook savedAlloc = pool->allocHook;
    core::MemoryManager::FreeHook savedFree = pool->freeHook;
    pool->allocHook = &recordingAlloc;
    pool->freeHook = &recordingFree;
    frame(context);
    pool->allocHook = savedAlloc;
    pool->freeHook = savedFree;
    recorded = nullptr;
    tracedPool = nullptr;
    if (frees)
        *frees = freeCount;

    std::map<std::string, Site> sites;
    for (const Recorded& entry : entries) {
        std::string callers;
        int shown = 0;
        // Frame 0 is the hook itself.
        for (int i = 1; i < entry.depth && shown < 4; ++i) {
            std::string name = functionAt(entry.stack[i]);
            // Allocator frames are dropped only until the first caller is kept; later ones stay in
            // the chain.
            if (shown == 0 && isAllocatorFrame(name))
                continue;
            // The benchmark's own frames add nothing past this point.
            if (name.find("movra_bench::Harness::") != std::string::npos)
                break;
            if (!callers.empty())
                callers += " <- ";
            callers += name;
            ++shown;
        }
        // A new key gets a value-initialized Site, so count and bytes start at zero.
        Site& site = sites[callers];
        site.callers = callers;
        ++site.count;
        site.bytes += entry.bytes;
    }
    std::vector<Site> result;
    for (auto& pair : sites)
        result.push_back(pair.second);
    // Sites with equal counts come in no particular order.
    std::sort(result.begin(), result.end(), [](const Site& a, const Site& b) { return a.count > b.count; });
    return result;
}

} // namespace movra_bench
