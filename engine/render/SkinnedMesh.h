#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "render/Group.h"
#include "render/Mesh.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "slm/mat4.h"
#include "slm/vec4.h"

namespace render {

// One bone's weight entry of one vertex, as the scene writer reads it back.
struct WeightData {
    int weight;
    int firstVertex;
    int vertexCount;
    int reserved0;
    int reserved1;
};

// A mesh whose positions follow a skeleton: every animate with a new time blends
// each vertex's rest position through the bones that move it and writes the
// result back into the 16-bit positions, with the position scale and bias set to
// cover it. The skeleton hangs below the mesh and is drawn and picked with it.
class SkinnedMesh : public Mesh {
public:
    // The rest position of a vertex in the space of one bone.
    struct WeightInfo {
        slm::vec4 position;
        int bone;
        float weight;
    };

    SkinnedMesh(VertexBuffer* vertexBuffer, const core::Vector<core::Ref<IndexBuffer>>& indexBuffers,
                const core::Vector<core::Ref<Appearance>>& appearances, Group* skeleton);
    // The mesh part only: no skeleton, bones or influences.
    SkinnedMesh(const SkinnedMesh& other);
    ~SkinnedMesh() override;

    Object3D* duplicate() const override;

    // Once per world time: animates the mesh and what it refers to (the skeleton
    // among them), then runs a skinning pass. The same time again returns 0 at once.
    int animate(int worldTime) override;
    // The mesh, then the skeleton under the mesh's transform x the skeleton's own.
    void render(Graphics3D* graphics, const slm::mat4* transform, int flags) override;
    // True when the skeleton is hit, else the mesh's result.
    bool pick(int scope, const float* origin, const float* direction, RayIntersection* result,
              const slm::mat4* transform, int flags, float* hit) override;

    // Links the skeleton and records the rest positions. Positions that are not
    // three 16-bit components cannot be skinned: the mesh then has no vertices to bind.
    void initSkinnedMeshBuffers(Group* skeleton);
    // Adds an influence of bone with the weight on vertexCount vertices from
    // firstVertex, with their rest positions in the bone's space. A bone is listed
    // once. A range outside the mesh's vertices is refused with a warning.
    void addTransform(Node* bone, int weight, int firstVertex, int vertexCount);
    // The composite transforms from the node up its parents, stopping below the
    // skeleton or at a node without parent.
    slm::mat4 getBoneTransform(Node* node) const;
    // Blends the positions through the current bone poses. A vertex that no
    // influence moves keeps its rest position.
    void updateSkinning();
    // The bone's weight entries, one a vertex; 0 with a warning for a bone the mesh
    // does not hold.
    int getBoneVertices(Node* bone, core::Vector<WeightData>& out);

    core::Ref<Group> skeleton;
    core::Ref<VertexArray> restCopy;
    core::Ref<VertexBuffer> skinBuffer;
    core::Ref<VertexArray> positions;
    core::Vector<slm::mat4> boneMatrices;
    core::Vector<slm::vec4> restPositions;
    core::Vector<slm::vec4> skinnedPositions;
    core::Vector<core::Vector<WeightInfo>> influences;
    core::Vector<core::Ref<Node>> bones;
    int lastTime;
    int vertexCount;
    float restScale;
    float restBias[3];

protected:
    // The mesh's references, then the skeleton.
    int getClassReferences(core::Vector<Object3D*>* list) override;

private:
    SkinnedMesh& operator=(const SkinnedMesh&) = delete;

    // The transform taking a bone's space to the mesh's space.
    slm::mat4 boneToMesh(Node* bone);
    int boneIndex(Node* bone) const;
};

} // namespace render

MOVRA_TYPE_NAME(render::WeightData, "struct render::WeightData")
MOVRA_TYPE_NAME(render::SkinnedMesh::WeightInfo, "struct render::SkinnedMesh::WeightInfo")
