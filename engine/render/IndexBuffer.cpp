/*
 * Keeps a client copy of 16-bit indices in step with a device buffer. A draw goes through prepare,
 * which records the renderer, has upload create or rewrite the device buffer while dirty is set,
 * and may then drop the client copy. Without a recorded renderer, upload, release and destruction
 * leave the device alone.
 */
#include "render/IndexBuffer.h"

#include "core/Debug.h"
#include "core/MemoryManagerException.h"
#include "render/Graphics3D.h"

namespace render {

IndexBuffer::IndexBuffer(int type, int newUsage) : primitiveType(type), usage(newUsage) {}

IndexBuffer::IndexBuffer(const IndexBuffer& other)
    : Object3D(other), indices(other.indices), primitiveType(other.primitiveType), usage(other.usage) {
    setName(other.getName());
    setUserID(other.getUserID());
}

IndexBuffer::~IndexBuffer() {
    if (!graphics || deviceBuffer.name == -1)
        return;
    // An exception that escaped a destructor would end the program, so a failed release is only
    // logged.
    try {
        graphics->unregisterIndexBuffer(this, &deviceBuffer);
    } catch (const Movra3DException& e) {
        core::Debug::log(core::Debug::LEVEL_ERROR, "IndexBuffer: releasing the device buffer failed (%s)\n",
                         e.message ? e.message : "");
    }
}

void IndexBuffer::upload() {
    if (!dirty || !graphics)
        return;
    int bytes = indices.size * 2;
    if (deviceBuffer.name == -1) {
        int type = usage == USAGE_DYNAMIC ? DeviceBuffer::DYNAMIC_INDEX : DeviceBuffer::STATIC_INDEX;
        deviceBuffer = graphics->registerIndexBuffer(this, type, indices.data, bytes);
    } else {
        graphics->updateBuffer(&deviceBuffer, 0, indices.data, bytes);
    }
    dirty = false;
}

int IndexBuffer::prepare(Graphics3D* renderer) {
    int count = getIndexCount();
    if (!graphics)
        graphics = renderer;
    upload();
    if (releaseAfterUpload) {
        // A vector that is already empty must not overwrite the count kept from an earlier release
        // with 0.
        if (indices.size != 0)
            keptCount = indices.size;
        indices.clear();
        releaseAfterUpload = false;
    }
    return count;
}

void IndexBuffer::releaseDeviceBuffer(bool deleteIt) {
    if (graphics)
        graphics->unregisterIndexBuffer(this, deleteIt ? &deviceBuffer : nullptr);
    deviceBuffer = DeviceBuffer();
    dirty = true;
}

} // namespace render
