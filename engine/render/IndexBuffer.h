#pragma once

#include "core/Vector.h"
#include "render/DeviceBuffer.h"
#include "render/Object3D.h"

namespace render {

class Graphics3D;

// The 16-bit vertex indices of one submesh with their primitive type and the
// device buffer the renderer made for them. The client copy may be released
// after the upload; the index count is then kept.
class IndexBuffer : public Object3D {
public:
    enum { TRIANGLE_STRIP = 1, TRIANGLE_LIST = 2, LINE_LIST = 3, POINT_SPRITES = 4 };
    // Usage 1 asks for a dynamic device buffer, any other value a static one.
    enum { USAGE_STATIC = 0, USAGE_DYNAMIC = 1 };

    IndexBuffer(int type, int usage);
    // Type, usage and indices; no device buffer, dirty.
    IndexBuffer(const IndexBuffer& other);
    ~IndexBuffer() override;

    // The vector's size, or the kept count once the vector was released.
    int getIndexCount() const { return indices.size != 0 ? indices.size : keptCount; }

    // When dirty: creates and registers the device buffer, or rewrites it,
    // from the client copy. Needs the graphics object to be recorded.
    void upload();

    // What the renderer does before it draws the buffer: records itself when
    // no renderer is recorded, uploads, and frees the client copy when asked
    // to (keeping its count). Returns the number of indices to draw.
    int prepare(Graphics3D* renderer);

    // Takes the buffer off the renderer's list; deletes the device buffer
    // with deleteIt, otherwise only forgets it (the device lost it already).
    void releaseDeviceBuffer(bool deleteIt);

    core::Vector<unsigned short> indices;
    Graphics3D* graphics = nullptr;
    int primitiveType;
    int usage;
    DeviceBuffer deviceBuffer;
    int keptCount = 0;
    bool dirty = true;
    bool releaseAfterUpload = false;

private:
    IndexBuffer& operator=(const IndexBuffer&) = delete;
};

} // namespace render
