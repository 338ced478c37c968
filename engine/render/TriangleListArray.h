#pragma once

#include "core/Ref.h"
#include "render/IndexBuffer.h"

namespace render {

// An index buffer of separate triangles, three indices each.
class TriangleListArray : public IndexBuffer {
public:
    // indexCount indices, copied from indices, or zeros without them.
    TriangleListArray(int indexCount, const unsigned short* indices, int usage);
    TriangleListArray(const TriangleListArray& other) = default;

    Object3D* duplicate() const override;

    // The triangles of a joined strip: degenerate ones dropped, those at odd
    // positions turned round so that every triangle keeps the strip's winding.
    static core::Ref<TriangleListArray>
    convertTriangleStripArrayToTriangleListArray(const IndexBuffer* strip);
};

} // namespace render
