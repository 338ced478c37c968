#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "render/Appearance.h"
#include "render/IndexBuffer.h"
#include "render/Node.h"
#include "render/VertexBuffer.h"
#include "slm/mat4.h"
#include "slm/vec3.h"

namespace render {

// One vertex buffer drawn as one or more submeshes, each an index buffer with an
// appearance. A missing appearance means the renderer's default one.
class Mesh : public Node {
public:
    // Pick flags.
    enum { PICK_BOX_ONLY = 1, PICK_BOX_DISTANCE = 2, PICK_FIRST_HIT = 4 };

    // One submesh without an appearance.
    Mesh(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer);
    // One submesh per index buffer. Missing appearances are null; extra ones are
    // dropped.
    Mesh(VertexBuffer* vertexBuffer, const core::Vector<core::Ref<IndexBuffer>>& indexBuffers,
         const core::Vector<core::Ref<Appearance>>& appearances);
    // A deep copy: vertex buffer, index buffers and appearances are duplicated.
    Mesh(const Mesh& other);
    ~Mesh() override;

    Object3D* duplicate() const override;

    // Without a transform: the positions' box after scale and bias. With one: the
    // eight corners of that box transformed as points, cached until the raw box,
    // the scale, the bias or the transform changes.
    void getBoundingBox(float* min, float* max, const slm::mat4* transform) override;
    // One renderer call per submesh, in order, while rendering is on and the
    // buffer has vertices.
    void render(Graphics3D* graphics, const slm::mat4* transform, int flags) override;
    // With the engine's release setting: uploads the vertex buffer when it has no
    // device buffer, frees its CPU copy, and lets the index buffers and textures drop
    // their client data after their next upload.
    void invalidateBuffers() override;
    // The segment origin + t direction, 0 <= t < 1, in the caller's space; transform
    // is the mesh's model-to-world transform. A box test, then (unless flag 1 or 2)
    // the nearest triangle, or the first one with flag 4.
    bool pick(int scope, const float* origin, const float* direction, RayIntersection* result,
              const slm::mat4* transform, int flags, float* hit) override;

    // Appends the first submesh to the batch: positions transformed and in fixed
    // point, indices after the batch's vertex count, texture coordinates, colours and
    // normals. Every list the batch has grows by the mesh's vertex count, with zeros
    // or the default colour for what the buffer lacks. The caller advances the
    // batch's vertex count.
    bool addToBatch(Graphics3D* graphics, BatcherItem* batch, const slm::mat4* transform) override;

    // Ignored for a submesh that does not exist.
    void setAppearance(int submesh, Appearance* appearance);

    // Starts loading the cache lines a draw of the mesh reads, without waiting for them:
    // its index buffers, appearances with their state objects and textures, the vertex
    // buffer and its arrays. Each level of objects is found through the one before, so
    // only the pointers are waited for, one level at a time.
    void prefetchForDraw() const;

    VertexBuffer* getVertexBuffer() const { return vertexBuffer.ptr; }
    int getSubmeshCount() const { return indexBuffers.size; }
    // Null for a submesh that does not exist.
    IndexBuffer* getIndexBuffer(int submesh) const;
    Appearance* getAppearance(int submesh) const;

    core::Ref<VertexBuffer> vertexBuffer;
    core::Vector<core::Ref<IndexBuffer>> indexBuffers;
    core::Vector<core::Ref<Appearance>> appearances;

    // The last transformed box and what it was computed from.
    float cachedWorldMax[3];
    float cachedWorldMin[3];
    float cachedLocalMax[3];
    float cachedLocalMin[3];
    slm::mat4 cachedTransform;
    float cachedScale;
    float cachedBias[3];
    bool boxCached;

protected:
    // Per submesh its appearance (when set) and index buffer, then the vertex buffer.
    int getClassReferences(core::Vector<Object3D*>* list) override;

private:
    Mesh& operator=(const Mesh&) = delete;

    // The positions' raw box, brought up to date; zeros without positions.
    void rawBox(float* lmin, float* lmax);
    // The segment in the mesh's local space.
    static void toLocal(const slm::mat4* transform, const float* origin, const float* direction,
                        slm::vec3& lo, slm::vec3& ld);
    // lo and ld: the segment in local space; origin and direction: in the caller's.
    bool boxTest(const slm::vec3& lo, const slm::vec3& ld, RayIntersection* result, int flags, float* hit);
    bool triangleTest(const slm::vec3& lo, const slm::vec3& ld, const float* origin, const float* direction,
                      RayIntersection* result, int flags);
};

} // namespace render
