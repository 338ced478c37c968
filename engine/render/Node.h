#pragma once

#include "core/TypeName.h"
#include "render/Transformable.h"
#include "slm/vec3.h"

#include <cstdint>

namespace render {

class Graphics3D;
class RayIntersection;
class BatcherItem;

// Anything that can stand in a scene graph. The drawing, picking and batching
// operations do nothing here.
class Node : public Transformable {
public:
    // Alignment targets.
    enum { NONE = 144, ORIGIN = 145, Y_AXIS = 147, Z_AXIS = 148 };
    // Node flag: texts and sprites lay out with y pointing down.
    enum { FLAG_VERTICAL_FLIP = 4 };

    Node();
    // The copy has no parent and an identity world transform.
    Node(const Node& other);

    // Corners of the node's box, transformed as points by transform when given.
    virtual void getBoundingBox(float* min, float* max, const slm::mat4* transform);
    // transform is the node's model-to-world transform as the caller formed it.
    virtual void render(Graphics3D* graphics, const slm::mat4* transform, int flags);
    virtual void invalidateBuffers();
    virtual bool pick(int scope, const float* origin, const float* direction, RayIntersection* result,
                      const slm::mat4* transform, int flags, float* hit);
    virtual bool addToBatch(Graphics3D* graphics, BatcherItem* batch, const slm::mat4* transform);

    // Parent's world transform x this node's composite, brought up to date along the
    // parent chain.
    const slm::mat4* getWorldTransform();

    int nodeFlags;
    slm::mat4 worldTransform;
    Node* zReference; // not counted
    Node* yReference; // not counted
    Node* parent;     // not counted; set by the group that holds the node
    float alphaFactor;
    int zTarget;
    int yTarget;
    int scope;
    bool renderingEnabled;
    bool pickingEnabled;

protected:
    // Picks the flat quad c0 c1 c2 c3 (triangles c0 c1 c2 and c2 c3 c0) with the
    // segment origin + t direction: hit gets t, result this node, the distance and the
    // segment's unit direction.
    bool pickQuad(const slm::vec3 corners[4], const float* origin, const float* direction,
                  RayIntersection* result, float* hit);

private:
    // What the cached world transform was formed from.
    Node* worldParent;
    uint64_t worldParentStamp;
    // Changes whenever the cached world transform is formed again.
    uint64_t worldStamp;
};

} // namespace render

MOVRA_TYPE_NAME(render::Node, "class render::Node")
