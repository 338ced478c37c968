#pragma once

// The engine's OpenGL 1.x renderer with probes on its device-buffer slots and on the buffer
// swap: the swap marks the end of the engine's work on a frame, and the buffer slots count
// creations, updates and uploaded bytes.

#include "render/ogles/OGLES1_Graphics3D.h"

namespace movra_bench {

class BenchGraphics3D : public render::OGLES1_Graphics3D {
public:
    struct BufferTraffic {
        long long creations = 0;
        long long updates = 0;
        long long deletions = 0;
        long long bytesUploaded = 0;
    };

    typedef void (*SwapProbe)(void* context);

    void swapBuffers() override;
    render::DeviceBuffer createBuffer(int type, const void* data, int bytes) override;
    void updateBuffer(render::DeviceBuffer* buffer, int offset, const void* data, int bytes) override;
    void deleteBuffer(render::DeviceBuffer* buffer) override;

    // Live device buffers of the dynamic types and their allocated bytes.
    int dynamicBufferCount() const;
    long long dynamicBufferBytes() const;

    // Called first thing in every swap, before the buffers are exchanged.
    SwapProbe swapProbe = nullptr;
    void* swapProbeContext = nullptr;
    BufferTraffic traffic;
};

} // namespace movra_bench
