/*
 * Hands the buffers and appearances to the base mesh and keeps the targets beside them; the
 * weights start empty, and nothing here blends targets into vertices.
 */
#include "render/MorphingMesh.h"

namespace render {

MorphingMesh::MorphingMesh(VertexBuffer* vertexBuffer_,
                           const core::Vector<core::Ref<IndexBuffer>>& indexBuffers_,
                           const core::Vector<core::Ref<Appearance>>& appearances_,
                           const core::Vector<core::Ref<VertexBuffer>>& targets)
    : Mesh(vertexBuffer_, indexBuffers_, appearances_), morphTargets(targets) {}

MorphingMesh::~MorphingMesh() {
    morphTargets.clear();
    morphWeights.clear();
}

} // namespace render
