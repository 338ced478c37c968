#pragma once

#include "render/IndexBuffer.h"

namespace render {

// A dynamic index buffer of three lines (six indices, all 0 when made) that
// its owner fills in.
class LineListArray : public IndexBuffer {
public:
    LineListArray();
    LineListArray(const LineListArray& other) = default;

    Object3D* duplicate() const override;
};

} // namespace render
