#pragma once

#include "core/Ref.h"
#include "core/SystemSettings.h"

namespace HAL {
class InputState;
class Display;
} // namespace HAL

namespace render {
class Graphics3D;
class Font2D;
} // namespace render

namespace core {

class Debug;
class MemoryManager;
class FileSystem;
template <class T> class Movra3dAllocator;
template <class T, class Allocator> class Vector;

// Everything the engine start hangs on one object. General heap, starts zeroed.
class EngineGlobals {
public:
    EngineGlobals();
    // Releases defaultFont and graphics3D.
    ~EngineGlobals();

    // Releases the built-in font, for the engine stop: it lives in the pool.
    void releaseDefaultFont();

    SystemSettings system;
    Debug* debug;
    MemoryManager* memoryManager;
    Ref<render::Graphics3D> graphics3D;
    HAL::InputState* inputState;
    FileSystem* fileSystem;
    Ref<render::Font2D> defaultFont;
    Vector<HAL::Display*, Movra3dAllocator<HAL::Display*>>* displays;

private:
    EngineGlobals(const EngineGlobals&) = delete;
    EngineGlobals& operator=(const EngineGlobals&) = delete;
};

// Set by the engine start, cleared by the engine stop.
extern EngineGlobals* engineGlobals;

} // namespace core
