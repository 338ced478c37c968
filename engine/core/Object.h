#pragma once

#include <cstddef>

namespace core {

template <class T> class Ref;

// Root of every engine and game class with virtual operations. Carries the
// intrusive reference count that core::Ref keeps, and allocates from the
// memory manager's pool.
//
// Tagged creation passes the caller's tag and line to the memory manager:
//     new ("render::Graphics3D::createMesh", 123) Mesh(...)
class Object {
public:
    Object() : refCount(0) {}
    // A copy is a new object: it starts unreferenced.
    Object(const Object&) : refCount(0) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() {}

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const char* tag, int line);
    static void operator delete(void* pointer);
    // Frees a block whose constructor threw, with the tag it was allocated with.
    static void operator delete(void* pointer, const char* tag, int line);

    int refCount;

private:
    template <class T> friend class Ref;
    // Out of line, so the last release is one call wherever it is inlined.
    static void deleteObject(Object* object);
};

} // namespace core
