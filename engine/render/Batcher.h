#pragma once

#include "core/Ref.h"
#include "render/BatcherItem.h"
#include "render/Node.h"

namespace render {

class Appearance;
class Mesh;
class Text3D;
class Texture2D;

// Gathers the quads of sprites and texts that share one appearance and texture
// into one internal mesh, drawn with one call. Appenders write positions as
// fixed-point ints (world coordinate x fixedPointScale); committing narrows them
// to the mesh's 16-bit positions with as few extra bits dropped as fit.
class Batcher : public Node {
public:
    // Construction flags.
    enum { DEPTH_WRITE = 1, DEPTH_TEST = 2, NORMALS = 4, COLORS = 8 };
    // A batch addresses at most this many vertices with its 16-bit indices.
    enum { MAX_VERTICES = 65536 };

    // Shared by all batchers; every constructor sets them from the renderer's
    // batcher shift.
    static int fixedPointShift;
    static float fixedPointScale;
    static float fixedPointInverseScale;
    // A setting of 0 or above is the shift; a negative one gives 5.
    static void setFixedPointShift(int setting);

    Batcher(Graphics3D* graphics, int flags);
    ~Batcher() override;

    // Shares the mesh, texture, appearances and the item's lists.
    Object3D* duplicate() const override;
    // Commits and draws the batch with lighting off unless its appearance has a
    // material.
    void render(Graphics3D* graphics, const slm::mat4* transform, int flags) override;
    // Commits, hands the mesh its data and freezes the batcher for good.
    void invalidateBuffers() override;
    bool pick(int scope, const float* origin, const float* direction, RayIntersection* result,
              const slm::mat4* transform, int flags, float* hit) override;

    // Culling off, alpha blending, depth write and test from the flags.
    static core::Ref<Appearance> createDefaultAppearance(int flags);

    // The first batcher of the renderer's list that can take a node with this
    // appearance and texture; flushes all batchers once when none can. Null when
    // even then none can.
    static Batcher* selectBatcher(Graphics3D* graphics, Appearance* appearance, Texture2D* texture);
    // True when a node with this appearance and texture may be appended.
    bool accepts(Appearance* nodeAppearance, Texture2D* nodeTexture) const;
    // Something to draw or clear: indices, a texture or an appearance.
    bool holdsSomething() const;

    void createMesh();
    void mapVertexArrays();
    void commit();
    // Only while the batch has no appearance: takes both when it has no texture
    // either, the texture again when it is the same.
    void setAppearance(Appearance* nodeAppearance, Texture2D* nodeTexture);
    void addText3D(Text3D* text, const slm::mat4& transform);
    Mesh* prepareMesh();
    void drawMesh(Graphics3D* graphics, const slm::mat4* transform, int flags);
    void clear();

    // Draws and empties the batch when adding this many vertices would take it past
    // MAX_VERTICES; the batch keeps its texture and appearance.
    void makeRoom(int vertices);
    // Draws and empties the batch as the renderer's flush does, keeping its texture
    // and appearance for the rest of the node being appended.
    void drawAndRestart();

    BatcherItem item;
    core::Ref<Texture2D> texture;
    core::Ref<Appearance> appearance;
    core::Ref<Appearance> defaultAppearance;
    core::Ref<Mesh> mesh;
    Graphics3D* graphics; // not counted
    int extraShift;
    bool frozen;
    bool normals;
    bool colors;

private:
    Batcher(const Batcher& other);
    Batcher& operator=(const Batcher&) = delete;
};

} // namespace render

MOVRA_TYPE_NAME(render::Batcher, "class render::Batcher")
