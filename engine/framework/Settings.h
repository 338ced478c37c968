#pragma once

#include "core/MemoryManager.h"
#include "core/SystemSettings.h"
#include "framework/RendererSettings.h"
#include "hal/DisplayDescriptor.h"

namespace framework {

// Every start-up choice of the engine. The constructor sets the engine defaults; the
// program's entry overrides fields before it creates the framework. Copied by value.
struct Settings {
    // Zeroes the record, then applies the defaults.
    Settings();

    void setDefaults();

    const char* memoryManagerName;
    core::MemoryManager::AllocHook allocHook;
    core::MemoryManager::FreeHook freeHook;
    core::MemoryManager::PoolAllocHook poolAllocHook;
    int poolSize;
    // No window is opened unless width and height are both above 0.
    HAL::DisplayDescriptor display;
    RendererSettings renderer;
    core::SystemSettings system;
    // The desktop size, stored by the program's entry.
    unsigned short desktopWidth;
    unsigned short desktopHeight;
};

} // namespace framework
