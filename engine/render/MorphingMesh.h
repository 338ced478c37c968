#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "render/Mesh.h"
#include "render/VertexBuffer.h"

namespace render {

// A mesh that keeps its morph targets and weights but draws as its base mesh;
// morphing is not carried out. A duplicate is a plain Mesh.
class MorphingMesh : public Mesh {
public:
    MorphingMesh(VertexBuffer* vertexBuffer, const core::Vector<core::Ref<IndexBuffer>>& indexBuffers,
                 const core::Vector<core::Ref<Appearance>>& appearances,
                 const core::Vector<core::Ref<VertexBuffer>>& targets);
    ~MorphingMesh() override;

    core::Vector<float> morphWeights;
    core::Vector<core::Ref<VertexBuffer>> morphTargets;

private:
    MorphingMesh(const MorphingMesh&) = delete;
    MorphingMesh& operator=(const MorphingMesh&) = delete;
};

} // namespace render
