/*
 * Records a memory manager failure, with no source location, as copied text.
 */
#include "core/MemoryManagerException.h"

namespace core {

MemoryManagerException::MemoryManagerException(const char* message) {
    set("UNKNOWN", "UNKNOWN", 0, message);
}

} // namespace core
