/*
 * Counts device-buffer traffic on its way to the base renderer and fires a probe ahead of each
 * swap. Every override does its bookkeeping first and then forwards the call unchanged, so
 * rendering behaves as in the base class. The traffic totals grow until their owner resets them,
 * while the dynamic-buffer figures are computed afresh from the renderer's buffer lists.
 */
#include "BenchGraphics3D.h"

#include "render/IndexBuffer.h"
#include "render/VertexBuffer.h"

namespace movra_bench {

namespace {

// A name of -1 marks a record with no device buffer behind it, which must not count as live.
bool isDynamic(const render::DeviceBuffer& record) {
    return record.name != -1 && (record.type == render::DeviceBuffer::DYNAMIC_VERTEX ||
                                 record.type == render::DeviceBuffer::DYNAMIC_INDEX);
}

} // namespace

void BenchGraphics3D::swapBuffers() {
    if (swapProbe)
        swapProbe(swapProbeContext);
    OGLES1_Graphics3D::swapBuffers();
}

render::DeviceBuffer BenchGraphics3D::createBuffer(int type, const void* data, int bytes) {
    ++traffic.creations;
    traffic.bytesUploaded += bytes;
    return OGLES1_Graphics3D::createBuffer(type, data, bytes);
}

void BenchGraphics3D::updateBuffer(render::DeviceBuffer* buffer, int offset, const void* data, int bytes) {
    // Counts calls, including those whose bytes are not added below. For a 64-byte buffer, offset
    // 48 with 16 bytes adds 16, but 17 bytes would end at 65 and add nothing here. The sum is
    // widened first so that it cannot overflow int.
    ++traffic.updates;
    // A re-creation uploads through createBuffer and is counted there.
    if (buffer && buffer->name != -1 && offset >= 0 && bytes > 0 &&
        static_cast<long long>(offset) + bytes <= buffer->bytes)
        traffic.bytesUploaded += bytes;
    OGLES1_Graphics3D::updateBuffer(buffer, offset, data, bytes);
}

void BenchGraphics3D::deleteBuffer(render::DeviceBuffer* buffer) {
    ++traffic.deletions;
    OGLES1_Graphics3D::deleteBuffer(buffer);
}

int BenchGraphics3D::dynamicBufferCount() const {
    int n = 0;
    // The bool adds 1 for a dynamic buffer and 0 otherwise.
    for (int i = 0; i < vertexBuffers.size; ++i)
        n += isDynamic(vertexBuffers[i]->deviceBuffer);
    for (int i = 0; i < indexBuffers.size; ++i)
        n += isDynamic(indexBuffers[i]->deviceBuffer);
    return n;
}

long long BenchGraphics3D::dynamicBufferBytes() const {
    long long bytes = 0;
    for (int i = 0; i < vertexBuffers.size; ++i)
        if (isDynamic(vertexBuffers[i]->deviceBuffer))
            bytes += vertexBuffers[i]->deviceBuffer.bytes;
    for (int i = 0; i < indexBuffers.size; ++i)
        if (isDynamic(indexBuffers[i]->deviceBuffer))
            bytes += indexBuffers[i]->deviceBuffer.bytes;
    return bytes;
}

} // namespace movra_bench
