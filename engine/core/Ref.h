#pragma once

#include "core/Object.h"

namespace core {

// Counted reference to a core::Object. The last release deletes the object.
template <class T> class Ref {
public:
    Ref() : ptr(nullptr) {}
    Ref(T* p) : ptr(p) { retain(p); }
    Ref(const Ref& other) : ptr(other.ptr) { retain(ptr); }
    template <class U> Ref(const Ref<U>& other) : ptr(other.ptr) { retain(ptr); }
    ~Ref() { release(); }

    // The new object is counted before the old one is released, so assigning
    // the held object never deletes it.
    Ref& operator=(T* p) {
        retain(p);
        release();
        ptr = p;
        return *this;
    }
    Ref& operator=(const Ref& other) { return *this = other.ptr; }
    template <class U> Ref& operator=(const Ref<U>& other) {
        T* p = other.ptr;
        return *this = p;
    }

    T* operator->() const { return ptr; }
    T& operator*() const { return *ptr; }
    operator T*() const { return ptr; }
    T* get() const { return ptr; }

    T* ptr;

private:
    static void retain(T* p) {
        if (p)
            ++static_cast<Object*>(p)->refCount;
    }
    void release() {
        if (!ptr)
            return;
        Object* object = ptr;
        if (--object->refCount == 0) {
            Object::deleteObject(object);
            ptr = nullptr;
        }
    }
};

} // namespace core
