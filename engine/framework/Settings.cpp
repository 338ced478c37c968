/*
 * Fills in the engine's start-up defaults. The constructor zeroes the record first, so the desktop
 * size, which setDefaults leaves alone, starts at 0.
 */
#include "framework/Settings.h"

#include <cstring>

namespace framework {

Settings::Settings() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    setDefaults();
}

void Settings::setDefaults() {
    memoryManagerName = "MemoryManager";
    allocHook = nullptr;
    freeHook = nullptr;
    poolAllocHook = nullptr;
    poolSize = 10240000;

    display.window = nullptr;
    display.dc = nullptr;
    display.x = 0;
    display.y = 0;
    // -1 fails Framework::start's test for a size above 0, so no window opens by default.
    display.width = -1;
    display.height = -1;
    display.bitsPerPixel = 32;
    display.title = "Movra3D application";
    display.windowedMode = 1;
    display.showCursor = true;

    renderer.setDefaults();
    system.setDefaults();
}

} // namespace framework
