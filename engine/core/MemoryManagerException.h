#pragma once

#include "core/Movra3DException.h"

namespace core {

// Thrown by the memory manager: no pool, memory full, free failed.
class MemoryManagerException : public Movra3DException {
public:
    MemoryManagerException() = default;
    // File and function "UNKNOWN", line 0.
    explicit MemoryManagerException(const char* message);
    MemoryManagerException(const MemoryManagerException& other) = default;
    MemoryManagerException& operator=(const MemoryManagerException& other) = default;
};

} // namespace core
