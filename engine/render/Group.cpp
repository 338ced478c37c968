#include "render/Group.h"

#include "core/Debug.h"
#include "render/Mesh.h"

#include <cstdint>

namespace render {

namespace {

const slm::mat4 identity(1.0f);

// Starts loading the cache lines a render of the node reads first: its type, its scope
// and, for a mesh, the members after the node part.
void prefetchNode(const Node* node) {
    const uintptr_t scope = reinterpret_cast<uintptr_t>(&node->scope);
    __builtin_prefetch(node);
    __builtin_prefetch(reinterpret_cast<const void*>(scope));
    __builtin_prefetch(reinterpret_cast<const void*>(scope + 64));
}

// The rest a mesh's draw reads, which is found through the node.
void prefetchMesh(const Node* node) {
    if (const Mesh* mesh = dynamic_cast<const Mesh*>(node))
        mesh->prefetchForDraw();
}

} // namespace

Group::Group() {}

Group::Group(const Group& other) : Node(other) {
    for (int i = 0; i < other.children.size; ++i) {
        core::Ref<Node> copy(static_cast<Node*>(other.children[i]->duplicate()));
        addChild(copy);
    }
}

Group::~Group() {
    for (int i = 0; i < children.size; ++i)
        if (children[i]->parent == this)
            children[i]->parent = nullptr;
    children.clear();
}

Object3D* Group::duplicate() const {
    return new ("render::Group::duplicate", 96) Group(*this);
}

void Group::addChild(Node* child) {
    if (!child)
        return;
    for (Node* node = this; node; node = node->parent) {
        if (node == child) {
            core::Debug::log(core::Debug::LEVEL_WARNING,
                             "Group::addChild : a group can not hold itself or its ancestor\n");
            return;
        }
    }
    children.push_back(core::Ref<Node>(child));
    child->parent = this;
}

Node* Group::getChild(int index) const {
    return index >= 0 && index < children.size ? children[index].ptr : nullptr;
}

int Group::getClassReferences(core::Vector<Object3D*>* list) {
    int count = 0;
    for (int i = 0; i < children.size; ++i)
        count += addReference(list, children[i]);
    return count;
}

void Group::render(Graphics3D* graphics, const slm::mat4* transform, int flags) {
    if (!renderingEnabled)
        return;
    const slm::mat4& parentTransform = transform ? *transform : identity;
    int count = children.size;
    // A frame visits each child once, so what its draw reads is seldom cached: it is
    // asked for while the child before draws, and the node it is found through a few
    // children earlier.
    enum { NODES_AHEAD = 3 };
    for (int i = 0; i < NODES_AHEAD && i < count; ++i)
        prefetchNode(children[i]);
    if (count > 0)
        prefetchMesh(children[0]);
    for (int i = 0; i < count; ++i) {
        if (i + NODES_AHEAD < count)
            prefetchNode(children[i + NODES_AHEAD]);
        if (i + 1 < count)
            prefetchMesh(children[i + 1]);
        Node* child = children[i];
        if ((child->scope & scope) == 0)
            continue;
        slm::mat4 childTransform = parentTransform * *child->getCompositeTransform();
        child->render(graphics, &childTransform, flags);
    }
}

void Group::invalidateBuffers() {
    int count = children.size;
    for (int i = 0; i < count; ++i)
        children[i]->invalidateBuffers();
}

bool Group::pick(int scopeMask, const float* origin, const float* direction, RayIntersection* result,
                 const slm::mat4* transform, int flags, float* hit) {
    if ((scope & scopeMask) == 0)
        return false;
    const slm::mat4& parentTransform = transform ? *transform : identity;
    bool any = false;
    for (int i = 0; i < children.size; ++i) {
        Node* child = children[i];
        if ((child->scope & scopeMask) == 0)
            continue;
        slm::mat4 childTransform = parentTransform * *child->getCompositeTransform();
        if (child->pick(scopeMask, origin, direction, result, &childTransform, flags, hit))
            any = true;
    }
    return any;
}

} // namespace render
