/*
 * Narrows 64-bit counts to int, throwing where a plain cast would wrap; 0 and INT_MAX itself both
 * pass.
 */
#include "core/Movra3dAllocator.h"

#include "core/Debug.h"
#include "core/MemoryManagerException.h"

#include <climits>

namespace core {

int checkedCount(long long count) {
    if (count < 0 || count > INT_MAX) {
        Debug::log(Debug::LEVEL_ERROR, "Movra3dAllocator: invalid size (%lld)\n", count);
        throw MemoryManagerException("Movra3dAllocator: invalid size");
    }
    return static_cast<int>(count);
}

} // namespace core
