#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "render/Node.h"

namespace render {

// An interior node: child nodes drawn, picked and invalidated in the order they
// were added, each with the parent transform times its own composite.
class Group : public Node {
public:
    Group();
    // Duplicates every child; the copies are children of the new group.
    Group(const Group& other);
    // The children that still point at this group lose their parent.
    ~Group() override;

    Object3D* duplicate() const override;

    // Appends the child and makes this group its parent. A null child, this group
    // or one of its ancestors is refused.
    void addChild(Node* child);
    int getChildCount() const { return children.size; }
    // Null for an index outside the list.
    Node* getChild(int index) const;

    // Nothing while rendering is off; children sharing no scope bit with the group
    // are skipped with their subtrees.
    void render(Graphics3D* graphics, const slm::mat4* transform, int flags) override;
    void invalidateBuffers() override;
    // Every child sharing a bit with scope is tested; a later hit overwrites what
    // an earlier one wrote. True when any child was hit.
    bool pick(int scope, const float* origin, const float* direction, RayIntersection* result,
              const slm::mat4* transform, int flags, float* hit) override;

    core::Vector<core::Ref<Node>> children;

protected:
    int getClassReferences(core::Vector<Object3D*>* list) override;

private:
    Group& operator=(const Group&) = delete;
};

} // namespace render
