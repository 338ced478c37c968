/*
 * Gives a test a fresh engine core and takes it apart again. SetUp publishes the globals first and
 * then hangs the debug log and the memory manager on them; TearDown works backwards, clearing each
 * pointer in the globals so that later steps find no dead object. The pool's memory is passed
 * through a file-level pointer, so one fixture at a time can own a pool.
 */
#include "support/EngineFixture.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/FileSystem.h"
#include "core/MemoryManager.h"
#include "render/Font2D.h"
#include "render/Graphics3D.h"

#include <cstdlib>

namespace movra_test {

namespace {

// Set by the callback below and released in TearDown. It stays null when the malloc hooks are in
// use, and freeing null does nothing.
void* fixturePool = nullptr;

// The engine keeps its pool until the process ends; tests free theirs.
void* allocateFixturePool(int bytes) {
    fixturePool = std::malloc(static_cast<size_t>(bytes));
    return fixturePool;
}

#if defined(MOVRA_SANITIZE)
void* mallocHook(int bytes) {
    return std::malloc(static_cast<size_t>(bytes));
}
void freeHook(void* pointer) {
    std::free(pointer);
}
#endif

} // namespace

void EngineFixture::SetUp() {
    globals = new core::EngineGlobals();
    globals->system.setDefaults();
    core::engineGlobals = globals;
    debug = new core::Debug();
    debug->levelMask = options.debugMask;
    globals->debug = debug;
    memoryManager = new core::MemoryManager();
    globals->memoryManager = memoryManager;
#if defined(MOVRA_SANITIZE)
    if (!options.keepPool) {
        memoryManager->init(options.poolSize, "MemoryManager", &mallocHook, &freeHook, nullptr);
        // No pool is allocated on this path.
        return;
    }
#endif
    memoryManager->init(options.poolSize, "MemoryManager", nullptr, nullptr, &allocateFixturePool);
}

void EngineFixture::TearDown() {
    // Without a finished SetUp there is nothing to undo, and debug would be null below.
    if (!globals)
        return;
    // Objects of the pool go before the pool.
    globals->defaultFont = nullptr;
    // The renderer itself is not deleted here, just its default objects and the link to it.
    if (globals->graphics3D) {
        globals->graphics3D->releaseDefaultObjects();
        globals->graphics3D = nullptr;
    }
    debug->setOutputFile(nullptr);
    delete globals->fileSystem;
    globals->fileSystem = nullptr;
    globals->memoryManager = nullptr;
    // The manager goes before the block it manages is freed.
    delete memoryManager;
    memoryManager = nullptr;
    std::free(fixturePool);
    fixturePool = nullptr;
    globals->debug = nullptr;
    delete debug;
    debug = nullptr;
    core::engineGlobals = nullptr;
    delete globals;
    globals = nullptr;
}

} // namespace movra_test
