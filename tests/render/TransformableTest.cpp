/*
 * Checks how a node combines translation, orientation, scale and a general matrix into its
 * composite transform, and how composites multiply up the parent chain into a world transform.
 * Both results are cached: setters raise compositeDirty and worldChanged when a value differs, and
 * the getters rebuild and clear the marks. The tests therefore call a getter first whenever they
 * need a clean starting state. Parent links are assigned directly, so the world transform has to
 * notice a changed parent without help from a setter.
 */
#include "render/Transformable.h"
#include "core/EngineGlobals.h"
#include "core/Ref.h"
#include "render/Node.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using render::Node;
using render::Object3D;

// A concrete node for the graph until groups exist; the tests set parent links directly.
class TestNode : public Node {
public:
    TestNode() = default;
    TestNode(const TestNode& other) = default;
    // Goes through the copy constructor, so the duplicate test exercises the copying rules of the
    // base classes.
    Object3D* duplicate() const override { return new TestNode(*this); }
};

// Gives each test a fresh node, created after the engine is up and released before it goes down.
class TransformableTest : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        node = new TestNode();
    }
    void TearDown() override {
        node = nullptr;
        EngineFixture::TearDown();
    }

    // Matrices are stored column by column, so the translation occupies elements 12 to 14.
    static slm::mat4 translation(float x, float y, float z) {
        slm::mat4 m(1.0f);
        m[12] = x;
        m[13] = y;
        m[14] = z;
        return m;
    }

    static void expectMatrix(const slm::mat4& actual, const slm::mat4& expected) {
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(actual[i], expected[i]) << "element " << i;
    }

    core::Ref<TestNode> node;
};

TEST_F(TransformableTest, CompositeIsTranslationTimesScale) {
    node->setTranslation(1, 2, 3);
    node->setScale(2, 2, 2);
    const slm::mat4& m = *node->getCompositeTransform();
    // Written by columns: the scale is on the diagonal, and the translation in the last column
    // stays unscaled because it is applied after it.
    float expected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], expected[i]) << "element " << i;
}

TEST_F(TransformableTest, CompositeAppliesGeneralMatrixFirstAndTranslationLast) {
    node->setTranslation(10, 0, 0);
    node->setOrientation(90, 0, 0, 1);
    node->setScale(2, 2, 2);
    // The general matrix is set last but acts on the point first; the order of the calls has no
    // bearing on the order of the product.
    node->setTransform(translation(1, 0, 0));
    // (0,0,0) -> M (1,0,0) -> S (2,0,0) -> R (0,2,0) -> T (10,2,0)
    slm::vec4 p = *node->getCompositeTransform() * slm::vec4(0, 0, 0, 1);
    EXPECT_NEAR(p.x, 10.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
}

TEST_F(TransformableTest, OrientationNormalisesAnyButTheUnitAxes) {
    for (float axisZ : {2.0f, 1.0f, 0.001f}) {
        node->setOrientation(90, 0, 0, axisZ);
        EXPECT_EQ(node->orientation.x, 0.0f);
        EXPECT_EQ(node->orientation.y, 0.0f);
        // A quaternion holds the sine and cosine of half the angle, and both are 0.70710677 for 45
        // degrees. The axis length must not show in the result.
        EXPECT_FLOAT_EQ(node->orientation.z, 0.70710677f) << "axis z " << axisZ;
        EXPECT_FLOAT_EQ(node->orientation.w, 0.70710677f) << "axis z " << axisZ;
    }
}

TEST_F(TransformableTest, ZeroAxisGivesNoRotation) {
    // Starts from a real rotation, so the next call has to replace it with the identity and not
    // merely leave the old value standing.
    node->setOrientation(45, 1, 0, 0);
    node->setOrientation(90, 0, 0, 0);
    EXPECT_EQ(node->orientation, slm::vec4(0, 0, 0, 1));
    expectMatrix(*node->getCompositeTransform(), slm::mat4(1.0f));

    // Components whose squares vanish in single precision still give a unit axis.
    node->setOrientation(180, 0, 1e-30f, 0);
    EXPECT_FLOAT_EQ(node->orientation.y, 1.0f);
    node->setOrientation(180, 0, 0, 1e30f);
    EXPECT_FLOAT_EQ(node->orientation.z, 1.0f);
}

TEST_F(TransformableTest, EqualValuesMarkNothingChanged) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(TestNode&)> sameValue;
        std::function<void(TestNode&)> newValue;
    } cases[] = {
        {"translation", [](TestNode& n) { n.setTranslation(0, 0, 0); },
         [](TestNode& n) { n.setTranslation(0, 0, 1); }},
        {"scale", [](TestNode& n) { n.setScale(1, 1, 1); }, [](TestNode& n) { n.setScale(1, 2, 1); }},
        {"quaternion", [](TestNode& n) { n.setOrientationQuaternion(0, 0, 0, 1); },
         [](TestNode& n) { n.setOrientationQuaternion(0, 0, 0, 2); }},
        {"orientation", [](TestNode& n) { n.setOrientation(0, 1, 0, 0); },
         [](TestNode& n) { n.setOrientation(90, 1, 0, 0); }},
        {"matrix", [](TestNode& n) { n.setTransform(slm::mat4(1.0f)); },
         [](TestNode& n) { n.setTransform(slm::mat4(2.0f)); }},
        {"NaN translation", [](TestNode& n) { n.setTranslation(0, 0, 0); },
         [nan](TestNode& n) { n.setTranslation(nan, 0, 0); }},
    };
    for (const Case& c : cases) {
        core::Ref<TestNode> fresh(new TestNode());
        // A new node may start with its marks raised; the two getters clear them, so that any mark
        // seen afterwards comes from the setter under test.
        fresh->getCompositeTransform();
        fresh->getWorldTransform();
        // For the orientation case this is a turn of 0 degrees about x, which works out to the
        // identity quaternion the node already holds.
        c.sameValue(*fresh);
        EXPECT_FALSE(fresh->compositeDirty) << c.name;
        EXPECT_FALSE(fresh->worldChanged) << c.name;
        c.newValue(*fresh);
        // NaN compares unequal to everything, so setting it counts as a change as well.
        EXPECT_TRUE(fresh->compositeDirty) << c.name;
        EXPECT_TRUE(fresh->worldChanged) << c.name;
    }
}

TEST_F(TransformableTest, TransposedMatrixAlwaysMarksAChange) {
    // In row order the translation stands at the end of each row, in elements 3, 7 and 11;
    // transposing moves it to 12, 13 and 14.
    float rowMajor[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
    node->setTransformTransposed(rowMajor);
    expectMatrix(node->transform, translation(5, 6, 7));
    // Clears the mark raised by the first call, so the check below sees only the second. Unlike
    // setTransform, this setter doesn't compare with the old matrix.
    node->getCompositeTransform();
    node->setTransformTransposed(rowMajor);
    EXPECT_TRUE(node->compositeDirty);
}

TEST_F(TransformableTest, PostScaleSkipsAUnitScale) {
    slm::mat4 m(1.0f);
    m[3] = std::numeric_limits<float>::quiet_NaN();
    render::postScale(m, 1, 1, 1);
    EXPECT_TRUE(std::isnan(m[3]));
    EXPECT_EQ(m[0], 1.0f);

    slm::mat4 t = translation(1, 2, 3);
    render::postScale(t, 2, 3, 4);
    render::postTranslate(t, 1, 1, 1);
    // T x S x T': the last translation is scaled.
    slm::vec4 p = t * slm::vec4(0, 0, 0, 1);
    // The origin first moves to (1, 1, 1), is scaled to (2, 3, 4) and then moved by (1, 2, 3),
    // which gives (3, 5, 7).
    EXPECT_EQ(p, slm::vec4(3, 5, 7, 1));
}

TEST_F(TransformableTest, WorldTransformFollowsEveryAncestor) {
    core::Ref<TestNode> root(new TestNode());
    core::Ref<TestNode> child(new TestNode());
    core::Ref<TestNode> sibling(new TestNode());
    // The tree is root, then node, then child and sibling side by side. These links are plain
    // assignments and raise no marks.
    node->parent = root;
    child->parent = node;
    sibling->parent = node;
    child->setTranslation(0, 0, 1);
    expectMatrix(*child->getWorldTransform(), translation(0, 0, 1));

    root->setTranslation(1, 0, 0);
    expectMatrix(*child->getWorldTransform(), translation(1, 0, 1));

    // A sibling's query brings the shared ancestors up to date first.
    node->setTranslation(0, 2, 0);
    expectMatrix(*sibling->getWorldTransform(), translation(1, 2, 0));
    // The sibling's query has already refreshed the ancestors, so the child can't rely on finding
    // them marked; it must still notice that its parent's world transform has moved on.
    expectMatrix(*child->getWorldTransform(), translation(1, 2, 1));

    // A change written straight into the fields with the marks raised.
    root->transform = translation(0, 0, 5);
    // Writing fields directly bypasses the setters, so both marks are raised by hand: one to
    // rebuild the composite, the other to pass the change on to the descendants.
    root->compositeDirty = root->worldChanged = true;
    // Root adds (1, 0, 0) and (0, 0, 5), node adds (0, 2, 0) and child adds (0, 0, 1), for a sum
    // of (1, 2, 6).
    expectMatrix(*child->getWorldTransform(), translation(1, 2, 6));

    // A new parent link.
    child->parent = root;
    // With node out of the chain its 2 units in y are gone, although the child itself was never
    // marked as changed.
    expectMatrix(*child->getWorldTransform(), translation(1, 0, 6));
}

TEST_F(TransformableTest, CopiedNodeHasNoParentAndIdentityWorld) {
    core::Ref<TestNode> root(new TestNode());
    root->setTranslation(3, 0, 0);
    node->parent = root;
    node->setScale(2, 2, 2);
    node->scope = 5;
    node->alphaFactor = 0.5f;
    node->zTarget = Node::ORIGIN;
    node->zReference = root;
    node->renderingEnabled = false;
    // Gives the source a cached world transform that isn't the identity, so a copy that took it
    // over would be caught.
    node->getWorldTransform();

    core::Ref<Object3D> copyObject(node->duplicate());
    auto* copy = static_cast<TestNode*>(copyObject.ptr);
    EXPECT_EQ(copy->parent, nullptr);
    expectMatrix(copy->worldTransform, slm::mat4(1.0f));
    EXPECT_TRUE(copy->compositeDirty);
    EXPECT_FALSE(copy->worldChanged);
    EXPECT_EQ(copy->scope, 5);
    EXPECT_EQ(copy->alphaFactor, 0.5f);
    EXPECT_EQ(copy->zTarget, Node::ORIGIN);
    // The reference node is shared with the source, not duplicated.
    EXPECT_EQ(copy->zReference, root.ptr);
    EXPECT_FALSE(copy->renderingEnabled);

    // slm::mat4(2.0f) puts 2 on the whole diagonal, so the last element is set back to 1 to make
    // it a pure scale. The root's translation by 3 must not appear, since the copy has no parent.
    slm::mat4 scaled(2.0f);
    scaled[15] = 1.0f;
    expectMatrix(*copy->getWorldTransform(), scaled);
}

TEST_F(TransformableTest, NewNodeDefaults) {
    EXPECT_EQ(node->scope, -1);
    EXPECT_EQ(node->zTarget, Node::NONE);
    EXPECT_EQ(node->yTarget, Node::NONE);
    EXPECT_EQ(node->nodeFlags, 0);
    EXPECT_TRUE(node->renderingEnabled);
    EXPECT_TRUE(node->pickingEnabled);
    EXPECT_EQ(node->alphaFactor, 1.0f);

    globals->system.flipStatistics = true;
    // The setting is read when a node is constructed; the fixture's node, made earlier, had no
    // flags.
    core::Ref<TestNode> flipped(new TestNode());
    EXPECT_EQ(flipped->nodeFlags, Node::FLAG_VERTICAL_FLIP);
}

} // namespace
