/*
 * Checks how a group passes rendering, picking, invalidation and duplication on to its children
 * and keeps their parent links right. Probe nodes stand as leaves and append each visit to one log
 * owned by the fixture, so a test reads from it which children were reached, in what order and
 * with which transform, flags and scope. Tests that look twice clear the log in between.
 */
#include "render/Group.h"

#include "core/Ref.h"
#include "render/RayIntersection.h"
#include "render/SceneBuilders.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using movra_test::ProbeNode;
using movra_test::translation;
using movra_test::visitNames;
using render::Group;
using Names = std::vector<std::string>;

class GroupTest : public movra_test::EngineFixture {
protected:
    // The probe keeps the address of this test's log, so it must not be visited after the fixture
    // is gone. With hits false it still logs a pick but reports no hit.
    core::Ref<ProbeNode> probe(const std::string& name, bool hits = true) {
        return new ProbeNode(name, &log, hits);
    }

    std::vector<ProbeNode::Visit> log;
};

TEST_F(GroupTest, DrawsChildrenInOrderWithTheParentTransformTimesTheirOwn) {
    core::Ref<Group> group = new Group();
    core::Ref<ProbeNode> a = probe("a");
    core::Ref<ProbeNode> b = probe("b");
    a->setTranslation(0, 1, 0);
    group->addChild(a);
    group->addChild(b);
    EXPECT_EQ(a->parent, group.ptr);

    // The parent moves by (10, 0, 0) and a by (0, 1, 0), so a is drawn at (10, 1, 0); b has no
    // translation and gets the parent matrix unchanged.
    slm::mat4 parent = translation(10, 0, 0);
    group->render(nullptr, &parent, 0xFFFF);
    ASSERT_EQ(visitNames(log), (Names{"render a", "render b"}));
    EXPECT_EQ(log[0].transform, translation(10, 1, 0));
    EXPECT_EQ(log[1].transform, parent);
    EXPECT_EQ(log[0].flags, 0xFFFF);
}

TEST_F(GroupTest, SwitchedOffGroupDrawsNoChild) {
    core::Ref<Group> outer = new Group();
    core::Ref<Group> inner = new Group();
    outer->addChild(inner);
    inner->addChild(probe("leaf"));
    // Only the outer group is switched off. The inner group and its leaf stay as created, so an
    // empty log shows that the whole subtree is cut at the top.
    outer->renderingEnabled = false;
    outer->render(nullptr, nullptr, 0xFFFF);
    EXPECT_TRUE(log.empty());
}

TEST_F(GroupTest, ChildIsDrawnOnlyWhenItSharesAScopeBitWithTheGroup) {
    // The masks are combined bit by bit: 0x3 and 0x2 share 0x2, 0x4 and 0x2 share nothing, and a
    // child scope of 0 matches no group, not even -1 with all bits set.
    struct Case {
        int groupScope, childScope;
        bool drawn;
    } cases[] = {{0x3, 0x2, true}, {0x4, 0x2, false}, {-1, 0, false}};
    for (const Case& c : cases) {
        log.clear();
        core::Ref<Group> group = new Group();
        core::Ref<Group> subtree = new Group();
        subtree->scope = c.childScope;
        subtree->addChild(probe("leaf"));
        group->addChild(subtree);
        group->scope = c.groupScope;
        group->render(nullptr, nullptr, 0);
        EXPECT_EQ(log.size(), c.drawn ? 1u : 0u) << std::hex << c.groupScope << " / " << c.childScope;
    }
}

TEST_F(GroupTest, PickTestsEveryEligibleChildAndTheLastHitWins) {
    core::Ref<Group> group = new Group();
    core::Ref<ProbeNode> first = probe("first");
    core::Ref<ProbeNode> miss = probe("miss", false);
    core::Ref<ProbeNode> other = probe("otherScope");
    core::Ref<ProbeNode> last = probe("last");
    // 0x8 shares no bit with the pick scope 0x3, so this child is not asked and leaves no log
    // entry.
    other->scope = 0x8;
    last->setTranslation(0, 0, 2);
    group->addChild(first);
    group->addChild(miss);
    group->addChild(other);
    group->addChild(last);

    const float origin[3] = {0, 0, 5};
    const float direction[3] = {0, 0, -10};
    render::RayIntersection result;
    float hit = 0;
    slm::mat4 parent = translation(1, 0, 0);
    ASSERT_TRUE(group->pick(0x3, origin, direction, &result, &parent, 4, &hit));
    EXPECT_EQ(visitNames(log), (Names{"pick first", "pick miss", "pick last"}));
    EXPECT_EQ(result.node, last.ptr);
    EXPECT_EQ(log[2].transform, translation(1, 0, 2));
    EXPECT_EQ(log[2].flags, 4);
    EXPECT_EQ(log[2].scope, 0x3);

    log.clear();
    // The group's own scope counts as well: 0x4 and 0x3 share no bit, so the pick ends before any
    // child is asked.
    group->scope = 0x4;
    EXPECT_FALSE(group->pick(0x3, origin, direction, &result, &parent, 0, &hit));
    EXPECT_TRUE(log.empty());
}

TEST_F(GroupTest, InvalidateBuffersReachesEveryChild) {
    core::Ref<Group> group = new Group();
    group->addChild(probe("a"));
    group->addChild(probe("b"));
    // Invalidation has to reach children that are not being drawn, since they may be switched on
    // again later.
    group->renderingEnabled = false;
    group->invalidateBuffers();
    EXPECT_EQ(visitNames(log), (Names{"invalidate a", "invalidate b"}));
}

TEST_F(GroupTest, ReferencesAreTheChildrenInOrder) {
    core::Ref<Group> group = new Group();
    core::Ref<ProbeNode> a = probe("a");
    core::Ref<ProbeNode> b = probe("b");
    group->addChild(a);
    group->addChild(b);
    core::Vector<render::Object3D*> list;
    EXPECT_EQ(group->getReferences(&list), 2);
    ASSERT_EQ(list.size, 2);
    EXPECT_EQ(list[0], a.ptr);
    EXPECT_EQ(list[1], b.ptr);
}

TEST_F(GroupTest, DuplicateCopiesEveryChildUnderTheNewGroup) {
    core::Ref<Group> group = new Group();
    core::Ref<ProbeNode> children[3] = {probe("a"), probe("b"), probe("c")};
    for (auto& child : children)
        group->addChild(child);
    group->scope = 0x5;

    core::Ref<Group> copy = static_cast<Group*>(group->duplicate());
    ASSERT_EQ(copy->getChildCount(), 3);
    EXPECT_EQ(copy->scope, 0x5);
    EXPECT_EQ(copy->parent, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(copy->getChild(i), children[i].ptr);
        EXPECT_EQ(copy->getChild(i)->parent, copy.ptr);
        EXPECT_EQ(static_cast<ProbeNode*>(copy->getChild(i))->name, children[i]->name);
        EXPECT_EQ(children[i]->parent, group.ptr);
    }
}

TEST_F(GroupTest, DestroyedGroupLeavesItsKeptChildrenWithoutParent) {
    core::Ref<ProbeNode> kept = probe("kept");
    core::Ref<ProbeNode> moved = probe("moved");
    core::Ref<Group> other = new Group();
    {
        core::Ref<Group> group = new Group();
        group->addChild(kept);
        group->addChild(moved);
        // The child now points to the other group, so the destructor may clear a parent link only
        // where it still names the dying group.
        other->addChild(moved);
    }
    EXPECT_EQ(kept->parent, nullptr);
    EXPECT_EQ(moved->parent, other.ptr) << "a child that moved on keeps its new parent";
}

TEST_F(GroupTest, AddChildRefusesNullTheGroupItselfAndItsAncestors) {
    movra_test::LogCapture capture;
    core::Ref<Group> root = new Group();
    core::Ref<Group> inner = new Group();
    root->addChild(inner);
    // Refusing the group itself and its ancestors keeps the tree free of cycles, in which a
    // traversal would never end.
    inner->addChild(nullptr);
    inner->addChild(inner);
    inner->addChild(root);
    EXPECT_EQ(inner->getChildCount(), 0);
    EXPECT_EQ(root->parent, nullptr);
    EXPECT_TRUE(capture.contains("Group::addChild"));
}

} // namespace
