/*
 * Checks the life of objects held by core::Ref, whose count is kept in the object itself as
 * refCount. Copies and assignments raise the count, releases lower it, and the last release
 * deletes the object. The Node destructor appends its name to the shared destroyed list, so the
 * tests can see both whether and in which order objects die.
 */
#include "core/Ref.h"
#include "core/MemoryManager.h"
#include "core/Object.h"
#include "support/EngineFixture.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> destroyed;

class Node : public core::Object {
public:
    explicit Node(const char* name) : name(name) {}
    // The body runs before the child member is destroyed, so a parent is listed ahead of the child
    // it releases.
    ~Node() override { destroyed.push_back(name); }
    std::string name;
    core::Ref<Node> child;
};

class Leaf : public Node {
public:
    Leaf() : Node("leaf") {}
};

class References : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The list is global and would otherwise carry names over from the previous test.
        destroyed.clear();
    }
};

TEST_F(References, SelfAssignmentOfTheLastReferenceKeepsTheObject) {
    core::Ref<Node> only(new Node("a"));
    Node* raw = only;
    // With a count of 1, releasing the old pointer before taking the new one would delete the very
    // object being assigned.
    only = raw;
    EXPECT_EQ(1, only->refCount);
    only = only;
    EXPECT_EQ(1, only->refCount);
    EXPECT_TRUE(destroyed.empty());
}

TEST_F(References, AssigningNullToTheLastReferenceDeletesTheObject) {
    core::Ref<Node> only(new Node("a"));
    only = nullptr;
    EXPECT_EQ(nullptr, only.ptr);
    EXPECT_EQ(std::vector<std::string>{"a"}, destroyed);
}

TEST_F(References, ReleasingOneOfSeveralReferencesKeepsTheObject) {
    core::Ref<Node> first(new Node("a"));
    {
        core::Ref<Node> second(first);
        core::Ref<Node> third;
        third = second;
        EXPECT_EQ(3, first->refCount);
        EXPECT_TRUE(second == first);
    }
    EXPECT_EQ(1, first->refCount);
    EXPECT_TRUE(destroyed.empty());
    core::Ref<Node> none(nullptr);
    EXPECT_TRUE(none == nullptr);
    EXPECT_FALSE(none);
}

TEST_F(References, ReleasingTheRootDeletesAChainInCascade) {
    core::Ref<Node> root(new Node("a"));
    root->child = new Node("b");
    root->child->child = new Node("c");
    root->child->child->child = new Node("d");
    core::Ref<Node> keep = root->child->child; // c survives, and with it d
    // Deleting a releases b, and deleting b lowers the count of c from 2 to 1, where the cascade
    // stops because keep still holds it.
    root = nullptr;
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), destroyed);
    EXPECT_EQ(1, keep->refCount);
    keep = nullptr;
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d"}), destroyed);
    if (!memoryManager->allocHook) {
        EXPECT_EQ(0, memoryManager->liveBlocks);
    }
}

TEST_F(References, DerivedObjectsShareTheCountAcrossTheClassTree) {
    core::Ref<Leaf> leaf(new Leaf());
    core::Ref<Node> node(leaf);
    core::Ref<core::Object> object;
    // All three handles use the counter inside the one object, so a handle of a base type can keep
    // it alive alone.
    object = node;
    EXPECT_EQ(3, leaf->refCount);
    EXPECT_TRUE(object == leaf.ptr);
    leaf = nullptr;
    node = nullptr;
    EXPECT_TRUE(destroyed.empty());
    // The last release happens through the base type and still runs the Node destructor, which
    // relies on the destructor being virtual.
    object = nullptr;
    EXPECT_EQ(std::vector<std::string>{"leaf"}, destroyed);
}

} // namespace
