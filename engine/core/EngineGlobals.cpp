/*
 * Defines the global engine pointer, null until it is set, and lets go of defaultFont before
 * graphics3D on destruction.
 */
#include "core/EngineGlobals.h"

#include "render/Font2D.h"
#include "render/Graphics3D.h"

namespace core {

EngineGlobals* engineGlobals = nullptr;

EngineGlobals::EngineGlobals()
    : system(), debug(nullptr), memoryManager(nullptr), inputState(nullptr), fileSystem(nullptr),
      displays(nullptr) {}

EngineGlobals::~EngineGlobals() {
    defaultFont = nullptr;
    graphics3D = nullptr;
}

void EngineGlobals::releaseDefaultFont() {
    defaultFont = nullptr;
}

} // namespace core
