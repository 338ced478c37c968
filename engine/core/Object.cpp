/*
 * Puts objects on the memory manager's pool: both forms of new turn the size into a signed request
 * and pass on a tag and line, and both forms of delete end in one helper that keeps memory manager
 * errors from leaving a delete expression.
 */
#include "core/Object.h"

#include "core/Debug.h"
#include "core/MemoryManager.h"
#include "core/MemoryManagerException.h"

#include <climits>

namespace core {

namespace {

// Sizes beyond the signed range are refused by the memory manager.
long long requestSize(std::size_t size) {
    return size > static_cast<std::size_t>(LLONG_MAX) ? -1 : static_cast<long long>(size);
}

void freeObject(void* pointer, const char* tag, int line) {
    MemoryManager* memoryManager = MemoryManager::get();
    // With no manager to return it to, the block is left as it is.
    if (!pointer || !memoryManager)
        return;
    try {
        memoryManager->free(&pointer, tag, line);
    } catch (const MemoryManagerException& e) {
        // Deleting never throws: report and go on.
        Debug::log(Debug::LEVEL_ERROR, "Memory manager error (%s)\n", e.message ? e.message : "");
    }
}

} // namespace

void* Object::operator new(std::size_t size) {
    return MemoryManager::get()->hwMemAlloc(requestSize(size), "core::Object::operator new", 25);
}

void* Object::operator new(std::size_t size, const char* tag, int line) {
    return MemoryManager::get()->hwMemAlloc(requestSize(size), tag, line);
}

void Object::deleteObject(Object* object) {
    // The virtual destructor runs the derived class's cleanup first, then the untagged operator
    // delete below frees the block.
    delete object;
}

void Object::operator delete(void* pointer) {
    freeObject(pointer, "core::Object::operator delete", 54);
}

void Object::operator delete(void* pointer, const char* tag, int line) {
    freeObject(pointer, tag, line);
}

} // namespace core
