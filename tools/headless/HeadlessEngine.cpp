/*
 * Brings the engine classes up with a recording renderer and takes them down in reverse order.
 * Both constructors go through one start routine, and the destructor repeats the order of its
 * failure path: renderer first, engine classes second.
 */
#include "headless/HeadlessEngine.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "core/String.h"
#include "framework/EngineClasses.h"
#include "framework/Settings.h"

#include <cstdlib>
#include <string>

namespace headless {

namespace {

#if defined(MOVRA_SANITIZE)
// The sanitizers see every block the pool would hide.
void* mallocHook(int bytes) {
    return std::malloc(static_cast<size_t>(bytes));
}
void freeHook(void* pointer) {
    std::free(pointer);
}
#endif

} // namespace

HeadlessEngine::HeadlessEngine() {
    start(Options());
}

HeadlessEngine::HeadlessEngine(const Options& options) {
    start(options);
}

void HeadlessEngine::start(const Options& options) {
    framework::Settings settings;
    settings.poolSize = options.poolSize;
    settings.system.console = false;
    settings.system.releaseUploadedData = options.releaseUploadedData;
#if defined(MOVRA_SANITIZE)
    settings.allocHook = &mallocHook;
    settings.freeHook = &freeHook;
#endif
    try {
        framework::initEngineClasses(&settings);
        // The two lowest level bits stay on whatever the options hold: a debugMask of 4 gives 7.
        // The globals are used only after initEngineClasses has returned.
        core::engineGlobals->debug->levelMask = options.debugMask | 3;
        graphics = new ("headless::HeadlessEngine::start", __LINE__) RecordingGraphics3D();
        graphics->settings.setDefaults();
        graphics->useHeadlessTextures();
    } catch (...) {
        // The destructor doesn't run when a constructor throws, so a failed start has to undo its
        // own work here before passing the exception on.
        graphics = nullptr;
        framework::deInitEngineClasses();
        throw;
    }
}

HeadlessEngine::~HeadlessEngine() {
    graphics = nullptr;
    framework::deInitEngineClasses();
}

void HeadlessEngine::mount(const char* directory, bool writable) {
    std::string base = directory ? directory : "";
    // An empty base must stay empty, because "/" would name the root of the native file system.
    if (!base.empty() && base.back() != '/')
        base += '/';
    core::FileSystem::get()->addArchive(new ("headless::HeadlessEngine::mount", __LINE__)
                                            core::FileArchive(core::String(base.c_str()), writable),
                                        core::String(""));
}

} // namespace headless
