#pragma once

#include "core/Debug.h"
#include "core/MemoryManagerException.h"
#include "core/Movra3dAllocator.h"
#include "core/Object.h"

#include <functional>
#include <new>
#include <type_traits>

#if defined(__GNUC__)
#define MOVRA_NOINLINE __attribute__((noinline))
#else
#define MOVRA_NOINLINE
#endif

namespace core {

// The engine's growable array. Held by value; the few on the heap through
// core::Ref. The block pointer, size and capacity are read directly; indexing
// is unchecked. Growing past the capacity gives the larger of the smallest
// multiple of 16 above the requested size and twice the old capacity; the
// capacity shrinks only through clear(). Counts are checked in 64 bits: a
// negative or oversized count throws core::MemoryManagerException.
//
// Slots from size to capacity - 1 hold no live element for element types with
// a destructor; for the others they keep the values they last held.
template <class T, class A = Movra3dAllocator<T>> class Vector : public Object {
public:
    Vector() : data(nullptr), size(0), capacity(0) {}

    Vector(int n, const T& fill) : data(nullptr), size(0), capacity(0) { resize(n, fill); }

    Vector(const Vector& other) : Object(), data(nullptr), size(0), capacity(0) {
        if (other.size <= 0)
            return;
        try {
            takeSize(other.size);
            copyElements(other.data, data, other.size);
        } catch (...) {
            clear();
            throw;
        }
    }

    ~Vector() override {
        try {
            clear();
        } catch (const MemoryManagerException& e) {
            Debug::log(Debug::LEVEL_ERROR, "Memory manager error (%s)\n", e.message ? e.message : "");
        }
    }

    Vector& operator=(const Vector& other) {
        if (this == &other)
            return *this;
        takeSize(other.size);
        copyElements(other.data, data, other.size);
        return *this;
    }

    T& operator[](int index) { return data[index]; }
    const T& operator[](int index) const { return data[index]; }

    // Destroys every element and frees the block; size and capacity become 0.
    void clear() {
        if (!std::is_trivially_destructible<T>::value) {
            // The allocator destroys every slot of the block.
            while (size < capacity) {
                ::new (static_cast<void*>(data + size)) T();
                ++size;
            }
        }
        T* block = data;
        int slots = capacity;
        data = nullptr;
        size = 0;
        capacity = 0;
        if (block)
            A::deallocate(block, slots);
    }

    // Makes the size n; new elements are copies of fill.
    void resize(int n, const T& fill) {
        checkedCount(n);
        if (n <= size) {
            while (size > n) {
                --size;
                destroy(data + size);
            }
            return;
        }
        if (n <= capacity) {
            while (size < n) {
                ::new (static_cast<void*>(data + size)) T(fill);
                ++size;
            }
            return;
        }
        grow(n, fill);
    }

    void resize(int n) {
        T fill = T();
        resize(n, fill);
    }

    // Makes the size n without writing any element (number vectors). Growing
    // within the capacity exposes what the slots hold; past it, new slots are 0.
    template <class U = T, typename std::enable_if<std::is_arithmetic<U>::value, int>::type = 0>
    void setSize(int n) {
        checkedCount(n);
        if (n <= size || n <= capacity) {
            size = n;
            return;
        }
        int grown = grownCapacity(n);
        T* block = A::allocate(grown);
        try {
            copyElements(data, block, size);
            clear();
        } catch (...) {
            A::deallocate(block, grown);
            throw;
        }
        data = block;
        size = n;
        capacity = grown;
    }

    // Appends a copy of x. x may be an element of this vector.
    void push_back(const T& x) {
        int old = size;
        int n = checkedCount(static_cast<long long>(old) + 1);
        if (n > capacity && std::greater_equal<const T*>()(&x, data) &&
            std::less<const T*>()(&x, data + capacity)) {
            // Growing frees the block that x lies in.
            T copy(x);
            resize(n);
            data[old] = copy;
            return;
        }
        resize(n);
        data[old] = x;
    }

    // Removes the element at index (the program erases index 0); an index
    // outside the vector does nothing.
    void erase(int index) {
        if (index < 0 || index >= size)
            return;
        copyElements(data + index + 1, data + index, size - index - 1);
        --size;
        destroy(data + size);
    }

    // dst[i] = src[i] for i from 0 to n - 1, in that order.
    static void copyElements(const T* src, T* dst, int n) {
        for (int i = 0; i < n; ++i)
            dst[i] = src[i];
    }

    T* data;
    int size;
    int capacity;

private:
    // Step 3 of resize: a new block by the growth rule. Kept out of line.
    MOVRA_NOINLINE void grow(int n, const T& fill) {
        int grown = grownCapacity(n);
        T* block = A::allocate(grown);
        try {
            copyElements(data, block, size);
            for (int i = size; i < n; ++i)
                block[i] = fill;
            clear();
        } catch (...) {
            A::deallocate(block, grown);
            throw;
        }
        for (int i = n; i < grown; ++i)
            destroy(block + i);
        data = block;
        size = n;
        capacity = grown;
    }

    static void destroy(T* slot) {
        if (!std::is_trivially_destructible<T>::value)
            slot->~T();
    }

    int grownCapacity(int n) const {
        long long multiple = (static_cast<long long>(n) + 16) & ~15LL;
        long long doubled = 2LL * capacity;
        return checkedCount(doubled > multiple && doubled <= 0x7fffffffLL ? doubled : multiple);
    }

    void takeSize(int n) {
        if constexpr (std::is_arithmetic<T>::value)
            setSize(n);
        else
            resize(n);
    }
};

} // namespace core
