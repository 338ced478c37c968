/*
 * Brings the engine's shared services up and takes them down again. initEngineClasses creates the
 * globals record before the services and fills it one service at a time; deInitEngineClasses walks
 * that record and sets each pointer it has deleted to null. The record is reached through
 * core::engineGlobals, so a start comes before any code that reads it and a stop comes after the
 * last such use.
 */
#include "framework/EngineClasses.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/FileSystem.h"
#include "core/MemoryManager.h"
#include "core/Vector.h"
#include "framework/Settings.h"
#include "hal/InputState.h"
#include "hal/System.h"
#include "hal/winapi/Sdl.h"
#include "render/Graphics3D.h"

#include <cstdlib>
#include <ctime>

namespace framework {

void initEngineClasses(const Settings* settings) {
    Settings defaults;
    if (!settings)
        settings = &defaults;

    std::srand(static_cast<unsigned int>(std::time(nullptr)));
    HAL::initClock();

    core::EngineGlobals* globals = new core::EngineGlobals();
    // Published while still mostly empty, so that deInitEngineClasses can find and undo a start
    // that throws further down.
    core::engineGlobals = globals;

    HAL::createInputState();

    globals->debug = new core::Debug();
    if (settings->system.console) {
        HAL::createConsoleWindow();
        // A mask of 0 keeps the log silent even with a console; any other mask gets errors and
        // warnings added, whether it asked for them or not.
        globals->debug->levelMask =
            settings->system.debugMask != 0
                ? settings->system.debugMask | core::Debug::LEVEL_ERROR | core::Debug::LEVEL_WARNING
                : 0;
    } else {
        globals->debug->levelMask = 0;
    }
    core::Debug::log(core::Debug::LEVEL_START_STOP, "START: debug initialized : ok\n");

    globals->system = settings->system;
    core::Debug::log(core::Debug::LEVEL_START_STOP, "START: system initialized : ok\n");

    // Held before it is initialised, so a failed start can still be stopped.
    globals->memoryManager = new core::MemoryManager();
    globals->memoryManager->init(settings->poolSize, settings->memoryManagerName, settings->allocHook,
                                 settings->freeHook, settings->poolAllocHook);
    core::Debug::log(core::Debug::LEVEL_START_STOP, "START: memory initialized : ok\n");

    globals->displays = new ("initEngineClasses", 76) core::Vector<HAL::Display*>();
    core::Debug::log(core::Debug::LEVEL_START_STOP, "START: dummy Graphics3D object initialized : ok\n");

    core::Debug::log(core::Debug::LEVEL_FRAMEWORK, "configure memory manager : %s (%d bytes)\n",
                     settings->memoryManagerName ? settings->memoryManagerName : "", settings->poolSize);
    core::Debug::log(core::Debug::LEVEL_START_STOP, "START: initEngineClasses : ok\n");
}

void deInitEngineClasses() {
    core::EngineGlobals* globals = core::engineGlobals;
    // The pointer is cleared at the end of a stop, so a second call, or one without a start,
    // returns here.
    if (!globals)
        return;
    core::Debug::log(core::Debug::LEVEL_START_STOP, "STOP: deInitEngineClasses\n");

    globals->releaseDefaultFont();
    if (globals->graphics3D) {
        globals->graphics3D->releaseDefaultObjects();
        // The renderer lives in the pool: let it go while the pool is still there.
        globals->graphics3D = nullptr;
    }

    // Unhooks the log's output file before the file system is deleted; the debug object itself
    // stays for the later steps.
    if (globals->debug)
        globals->debug->setOutputFile(nullptr);

    delete globals->fileSystem;
    globals->fileSystem = nullptr;

    // With the pointer null, a Display destroyed after this point skips its own removal from the
    // list.
    delete globals->displays;
    globals->displays = nullptr;

    delete globals->inputState;
    globals->inputState = nullptr;

    // Windows, joysticks and SDL itself; the next use starts SDL again.
    winapi::stopSdl();

    delete globals->memoryManager;
    globals->memoryManager = nullptr;

    delete globals->debug;
    globals->debug = nullptr;

    core::engineGlobals = nullptr;
    delete globals;
}

} // namespace framework
