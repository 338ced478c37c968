#pragma once

#include "core/MemoryManager.h"
#include "core/TypeName.h"

#include <new>
#include <string>
#include <type_traits>

namespace core {

// Checks an element count or a byte size computed in 64 bits: a negative
// value, or one beyond the 32-bit sizes of the pool, throws
// core::MemoryManagerException. Returns the value as an int.
int checkedCount(long long count);

// Storage of the containers. Every block is tagged with the operation's own
// name, e.g. "core::Movra3dAllocator<float>::allocate", line 16, and
// "core::Movra3dAllocator<float>::deallocate", line 62. The element type's
// name comes from core::TypeName (see core/TypeName.h).
template <class T> class Movra3dAllocator {
public:
    enum { ALLOCATE_LINE = 16, DEALLOCATE_LINE = 62 };

    static const char* allocateTag() {
        static const char* tag = typename_detail::keep(
            "core::Movra3dAllocator<" + typename_detail::close(TypeName<T>::name()) + "::allocate");
        return tag;
    }

    static const char* deallocateTag() {
        static const char* tag = typename_detail::keep(
            "core::Movra3dAllocator<" + typename_detail::close(TypeName<T>::name()) + "::deallocate");
        return tag;
    }

    // A block of n slots, each value-initialised.
    static T* allocate(int n) {
        int bytes = checkedCount(static_cast<long long>(checkedCount(n)) * static_cast<long long>(sizeof(T)));
        T* block = static_cast<T*>(MemoryManager::get()->hwMemAlloc(bytes, allocateTag(), ALLOCATE_LINE));
        int i = 0;
        try {
            for (; i < n; ++i)
                ::new (static_cast<void*>(block + i)) T();
        } catch (...) {
            while (i > 0)
                block[--i].~T();
            void* raw = block;
            MemoryManager::get()->free(&raw, deallocateTag(), DEALLOCATE_LINE);
            throw;
        }
        return block;
    }

    // Destroys the n slots, last first, and frees the block.
#if defined(__GNUC__)
    __attribute__((noinline))
#endif
    static void
    deallocate(T* p, int n) {
        if (!p)
            return;
        if (!std::is_trivially_destructible<T>::value) {
            for (int i = n - 1; i >= 0; --i)
                p[i].~T();
        }
        void* raw = p;
        MemoryManager::get()->free(&raw, deallocateTag(), DEALLOCATE_LINE);
    }
};

} // namespace core
