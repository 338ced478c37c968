#include "core/EngineGlobals.h"

// Releasing the references needs the complete classes. Until the renderer
// and the font exist, no object of theirs can be held, and a bare class
// stands in for each.
#if __has_include("render/Graphics3D.h")
#include "render/Graphics3D.h"
#else
namespace render {
class Graphics3D : public core::Object {};
} // namespace render
#endif

#if __has_include("render/Font2D.h")
#include "render/Font2D.h"
#else
namespace render {
class Font2D : public core::Object {};
} // namespace render
#endif

namespace core {

EngineGlobals* engineGlobals = nullptr;

EngineGlobals::EngineGlobals()
    : system(), debug(nullptr), memoryManager(nullptr), inputState(nullptr), fileSystem(nullptr),
      displays(nullptr) {}

EngineGlobals::~EngineGlobals() {
    defaultFont = nullptr;
    graphics3D = nullptr;
}

} // namespace core
