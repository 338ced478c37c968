/*
 * Starts both faces with a test that passes everywhere, keeps the stored stencil value and has its
 * mask bits all set.
 */
#include "render/Stencil.h"

namespace render {

Stencil::Stencil() {
    for (int face = 0; face < 2; ++face) {
        function[face] = 0x207; // GL_ALWAYS
        mask[face] = -1;
        reference[face] = 0;
        stencilFail[face] = 0x1E00; // GL_KEEP
        depthFail[face] = 0x1E00;
        pass[face] = 0x1E00;
    }
}

Object3D* Stencil::duplicate() const {
    return new ("render::Stencil::duplicate", __LINE__) Stencil(*this);
}

} // namespace render
