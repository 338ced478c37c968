#pragma once

#include "render/Object3D.h"

namespace render {

// The stencil test of a compositing mode. Each value is a pair: [0] for front faces,
// [1] for back faces.
class Stencil : public Object3D {
public:
    Stencil();
    Stencil(const Stencil& other) = default;

    Object3D* duplicate() const override;

    int function[2]; // OpenGL comparison function
    int mask[2];
    int reference[2];
    int stencilFail[2]; // OpenGL stencil operations
    int depthFail[2];
    int pass[2];

private:
    Stencil& operator=(const Stencil&) = delete;
};

} // namespace render
