/*
 * Sets up line indices whose six slots exist from the start, ready to be overwritten in place.
 */
#include "render/LineListArray.h"

namespace render {

LineListArray::LineListArray() : IndexBuffer(LINE_LIST, USAGE_DYNAMIC) {
    indices.resize(6, 0);
}

Object3D* LineListArray::duplicate() const {
    return new ("render::LineListArray::duplicate", __LINE__) LineListArray(*this);
}

} // namespace render
