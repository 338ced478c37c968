#pragma once

#include "core/Ref.h"
#include "core/Vector.h"

#include <cstddef>
#include <cstdint>

namespace headless {
class RecordingGraphics3D;
}

namespace render {
class Object3D;
}

namespace fuzz {

// The engine classes for the fuzz targets, started once a process and stopped
// at its exit. Allocations go to malloc, so the sanitizers see every block,
// within a budget like the game's pool: a request beyond it throws the memory
// manager's exception. The current renderer is a headless one, and the file
// system has no archives, so no input can open a file.
class FuzzEngine {
public:
    enum { BUDGET = 64 * 1024 * 1024 };

    static void start();
    static headless::RecordingGraphics3D* graphics();

    // Loads the bytes through the loader front as a stream without a name and
    // then uses what loaded the way the game does: every root is animated,
    // drawn and duplicated, every buffer prepared for the device. Refused input
    // ends in the loaders' exceptions, which are caught here; any other
    // exception or fault is a finding.
    static void loadAndUse(const uint8_t* data, size_t size);

    // Uses loaded objects as loadAndUse does.
    static void use(core::Vector<core::Ref<render::Object3D>>& objects);
};

} // namespace fuzz
