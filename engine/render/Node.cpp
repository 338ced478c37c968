/*
 * Gives scene nodes their do-nothing defaults, a world transform computed on demand and a pick
 * test for flat quads. A request for the world transform first climbs to the root, then works back
 * down, and each node multiplies again only if its own transform, its parent pointer or its
 * parent's stamp differs from what the cache was built with. A change in an ancestor therefore
 * reaches a node when that node is next asked.
 */
#include "render/Node.h"

#include "core/EngineGlobals.h"
#include "render/RayIntersection.h"
#include "slm/intersect.h"

#include <cmath>

namespace render {

namespace {

// Source of world-transform stamps: every refill of any node's cache takes a new one,
// so a stamp never repeats for the life of the process.
uint64_t nextWorldStamp = 0;

int initialNodeFlags() {
    return core::engineGlobals && core::engineGlobals->system.flipStatistics ? Node::FLAG_VERTICAL_FLIP : 0;
}

} // namespace

Node::Node()
    : nodeFlags(initialNodeFlags()), worldTransform(1.0f), zReference(nullptr), yReference(nullptr),
      parent(nullptr), alphaFactor(1.0f), zTarget(NONE), yTarget(NONE), scope(-1), renderingEnabled(true),
      pickingEnabled(true), worldParent(nullptr), worldParentStamp(0), worldStamp(0) {}

// The alignment references still point at the original's targets. World stamp 0 makes the first
// request compute the transform, whatever the original had cached.
Node::Node(const Node& other)
    : Transformable(other), nodeFlags(other.nodeFlags), worldTransform(1.0f), zReference(other.zReference),
      yReference(other.yReference), parent(nullptr), alphaFactor(other.alphaFactor), zTarget(other.zTarget),
      yTarget(other.yTarget), scope(other.scope), renderingEnabled(other.renderingEnabled),
      pickingEnabled(other.pickingEnabled), worldParent(nullptr), worldParentStamp(0), worldStamp(0) {}

void Node::getBoundingBox(float*, float*, const slm::mat4*) {}

void Node::render(Graphics3D*, const slm::mat4*, int) {}

void Node::invalidateBuffers() {}

bool Node::pick(int, const float*, const float*, RayIntersection*, const slm::mat4*, int, float*) {
    return false;
}

bool Node::addToBatch(Graphics3D*, BatcherItem*, const slm::mat4*) {
    return false;
}

const slm::mat4* Node::getWorldTransform() {
    const slm::mat4* parentWorld = parent ? parent->getWorldTransform() : nullptr;
    // Must be read after the call above, which may refill the parent's cache. If the parent goes
    // from stamp 7 to 9, a child that remembers 7 recomputes.
    uint64_t parentStamp = parent ? parent->worldStamp : 0;
    // Stamp 0 means the cache was never filled.
    if (worldStamp == 0 || worldChanged || compositeDirty || parent != worldParent ||
        parentStamp != worldParentStamp) {
        const slm::mat4* local = getCompositeTransform();
        worldTransform = parentWorld ? *parentWorld * *local : *local;
        worldParent = parent;
        worldParentStamp = parentStamp;
        worldStamp = ++nextWorldStamp;
        worldChanged = false;
    }
    return &worldTransform;
}

bool Node::pickQuad(const slm::vec3 corners[4], const float* origin, const float* direction,
                    RayIntersection* result, float* hit) {
    slm::vec3 o(origin[0], origin[1], origin[2]);
    slm::vec3 d(direction[0], direction[1], direction[2]);
    float t = 0.0f;
    // The second triangle is tried only when the first misses, so t belongs to whichever was hit.
    if (!slm::intersectRayTriangle(o, d, corners[0], corners[1], corners[2], &t) &&
        !slm::intersectRayTriangle(o, d, corners[2], corners[3], corners[0], &t))
        return false;
    if (hit)
        *hit = t;
    if (result) {
        float len = slm::length(d);
        // t counts in lengths of direction: with direction (0, 0, 10) and t = 0.25 the distance is
        // 2.5.
        result->distance = std::fabs(t) * len;
        result->node = this;
        for (int i = 0; i < 3; ++i) {
            result->origin[i] = origin[i];
            result->direction[i] = len > 0.0f ? direction[i] / len : 0.0f;
        }
    }
    return true;
}

} // namespace render
