/*
 * Builds small M3G files in memory, loads them and checks the scene nodes that come out, or the
 * message with which a bad file is refused. Adding a record to the builder returns its index, and
 * later records use that index as a reference, so children, skeletons and cameras are added before
 * the nodes that name them. Loading fills the fixture's shared object list, which holds only
 * objects that nothing else in the file refers to; root picks one of these by position and type.
 * Files that must fail go through errorOf, while mismatches that are merely logged need a log
 * capture in place before the load.
 */
#include "M3GFixture.h"

#include "core/HashTable.h"
#include "render/Camera.h"
#include "render/Group.h"
#include "render/Light.h"
#include "render/Mesh.h"
#include "render/SkinnedMesh.h"
#include "render/World.h"
#include "support/LogCapture.h"

#include <cmath>

using namespace loader_test;

namespace {

typedef M3GScenes S;

class M3GNodeParserTest : public M3GFixture {};

TEST_F(M3GNodeParserTest, UserParametersBecomeTheObjectsTableWithItsName) {
    M3GBuilder file;
    // ID 1 is given twice and ID 5 once, so three parameters become two table entries. The name is
    // taken from a value under ID 1, whose closing 0 byte ends the string.
    file.add(M3GScenes::GROUP,
             M3GRecord()
                 .object3D(31, {}, {{1, {'c', 'u', 'b', 'e', 0}}, {5, {1, 2, 3}}, {1, {'x', 0}}})
                 .noTransform()
                 .node()
                 .u32Array({}));
    // The capture has to exist before the load, because the duplicate key is reported while the
    // file is being parsed.
    movra_test::LogCapture log;
    load(file);
    render::Group* group = root<render::Group>();
    ASSERT_NE(nullptr, group);
    EXPECT_EQ(31, group->userID);
    // The first parameter of an ID wins.
    EXPECT_EQ(core::String("cube"), group->getName());
    // The cast yields null for a user object of another type as well as for a missing one, so the
    // assertion below covers both.
    auto* table = dynamic_cast<render::Object3D::UserParameters*>(group->getUserObject());
    ASSERT_NE(nullptr, table);
    EXPECT_EQ(2, table->elementCount);
    core::Vector<char> value;
    ASSERT_TRUE(table->find(5, value));
    // The size must be exact before index 2 is read. Unlike the name, this value has no closing 0
    // byte, so its length can only come from the record.
    ASSERT_EQ(3, value.size);
    EXPECT_EQ(3, value[2]);
    EXPECT_TRUE(log.contains("Key is already inserted to the hash table!\n"));

    // Without parameters the object has no table.
    M3GBuilder plain;
    plain.add(M3GScenes::GROUP, S::group());
    load(plain);
    EXPECT_EQ(nullptr, root<render::Group>()->getUserObject());
}

TEST_F(M3GNodeParserTest, TransformsAreSetThroughTheTransformable) {
    float t[3] = {1, 2, 3}, s[3] = {2, 2, 0.5f}, y[3] = {0, 1, 0}, none[3] = {0, 0, 0};
    // Row by row: the translation stands in the last column.
    float rows[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1};
    M3GBuilder file;
    file.add(M3GScenes::GROUP, M3GRecord().object3D(1).componentTransform(t, s, 90, y).node().u32Array({}));
    // The two booleans say which parts follow: no component transform, then a general matrix. With
    // the first one false, no translation, scale or rotation stands in the record.
    file.add(M3GScenes::GROUP,
             M3GRecord().object3D(2).boolean(false).boolean(true).matrix(rows).node().u32Array({}));
    // An angle about no axis is the identity, whatever the angle.
    file.add(M3GScenes::GROUP, M3GRecord().object3D(3).componentTransform(t, s, 0, none).node().u32Array({}));
    file.add(M3GScenes::GROUP,
             M3GRecord().object3D(4).componentTransform(t, s, 90, none).node().u32Array({}));
    load(file);
    // The asserted count guards the indices 0 to 3 used below. None of the four groups refers to
    // another, so all are roots, in the order they were added.
    ASSERT_EQ(4, objects.size);

    render::Group* component = root<render::Group>(0);
    EXPECT_EQ(2.0f, component->translation.y);
    EXPECT_EQ(0.5f, component->scale.z);
    // A turn of 90 degrees about y is the quaternion (0, sin 45, 0, cos 45), so y and w are both
    // the square root of 0.5, about 0.7071.
    EXPECT_NEAR(std::sqrt(0.5f), component->orientation.y, 1e-6f);
    EXPECT_NEAR(std::sqrt(0.5f), component->orientation.w, 1e-6f);
    EXPECT_EQ(0.0f, component->orientation.x);

    render::Group* general = root<render::Group>(1);
    // The file's rows become columns in memory: the 5 at rows[3] moves to element 12 and the 7 at
    // rows[11] to element 14. A straight copy would leave the 5 in element 3, which is why that
    // one is checked for 0.
    EXPECT_EQ(5.0f, general->transform[12]);
    EXPECT_EQ(7.0f, general->transform[14]);
    EXPECT_EQ(0.0f, general->transform[3]);
    // The matrix is kept apart from the components: its x translation of 5 must not show up in the
    // translation field.
    EXPECT_EQ(0.0f, general->translation.x);

    // Objects 2 and 3 differ only in their angle, 0 and 90 degrees. Normalizing their zero axis
    // would divide by a length of 0, and the NaN would spread from the quaternion into the
    // composite matrix, so both are examined.
    for (int i : {2, 3}) {
        SCOPED_TRACE(i);
        const slm::vec4& q = root<render::Group>(i)->orientation;
        EXPECT_EQ(0.0f, q.x);
        EXPECT_EQ(0.0f, q.y);
        EXPECT_EQ(0.0f, q.z);
        EXPECT_EQ(1.0f, q.w);
        const slm::mat4* composite = root<render::Group>(i)->getCompositeTransform();
        for (int e = 0; e < 16; ++e)
            EXPECT_FALSE(std::isnan((*composite)[e])) << e;
    }
}

TEST_F(M3GNodeParserTest, NodeFieldsAndAlignment) {
    M3GBuilder file;
    uint32_t target = file.add(M3GScenes::GROUP, S::group());
    M3GRecord aligned;
    // The alpha byte 51 is 51 / 255 = 0.2 as a factor. Rendering and picking are both off here, so
    // neither flag can pass by keeping a value of true.
    aligned.object3D().noTransform().boolean(false).boolean(false).byte(51).u32(0x0F);
    aligned.boolean(true).byte(148).byte(145).u32(target).u32(0).u32Array({});
    file.add(M3GScenes::GROUP, aligned);
    // The ends of the alpha range must come out as exactly 0 and 1, so they are compared without
    // the tolerance used for 0.2. These nodes carry no alignment block.
    for (unsigned alpha : {0u, 255u})
        file.add(M3GScenes::GROUP, M3GRecord().object3D().noTransform().node(true, true, alpha).u32Array({}));
    load(file);
    // Four records give three roots: the first group is the z reference of the aligned node and so
    // is not listed by itself.
    ASSERT_EQ(3, objects.size);
    render::Group* node = root<render::Group>(0);
    EXPECT_FALSE(node->renderingEnabled);
    EXPECT_FALSE(node->pickingEnabled);
    EXPECT_FLOAT_EQ(0.2f, node->alphaFactor);
    EXPECT_EQ(0x0F, node->scope);
    EXPECT_EQ(148, node->zTarget);
    EXPECT_EQ(145, node->yTarget);
    EXPECT_NE(nullptr, node->zReference);
    EXPECT_EQ(nullptr, node->yReference);
    EXPECT_EQ(0.0f, root<render::Group>(1)->alphaFactor);
    EXPECT_EQ(1.0f, root<render::Group>(2)->alphaFactor);
    // With no alignment block in the record the target still has a defined value, 144.
    EXPECT_EQ(144, root<render::Group>(2)->zTarget);
}

TEST_F(M3GNodeParserTest, AlignmentTargetsAreChecked) {
    // Builds a plain group and a second group aligned with the given targets and references. The
    // literal reference 2 used below is the plain group, since M3G keeps index 0 for no object and
    // 1 for the file header.
    auto aligned = [](unsigned z, unsigned y, uint32_t zRef, uint32_t yRef) {
        M3GBuilder file;
        file.add(M3GScenes::GROUP, S::group());
        file.add(M3GScenes::GROUP, M3GRecord()
                                       .object3D()
                                       .noTransform()
                                       .boolean(true)
                                       .boolean(true)
                                       .byte(255)
                                       .u32(1)
                                       .boolean(true)
                                       .byte(z)
                                       .byte(y)
                                       .u32(zRef)
                                       .u32(yRef)
                                       .u32Array({}));
        return file;
    };
    // Each target refuses the axis that belongs to the other: 147 fails for z but is accepted for
    // y in the table below, and 148 the other way round.
    EXPECT_EQ("Node aligment: Invalid z-target axis", errorOf(aligned(147, 144, 0, 0)));
    EXPECT_EQ("Node aligment: Invalid y-target axis", errorOf(aligned(144, 148, 0, 0)));
    struct Case {
        unsigned z, y;
        uint32_t zRef, yRef;
        const char* warning;
    } warnings[] = {
        {148, 144, 0, 0, "Node aligment: z-axis reference object is 0 when z-target is Z_AXIS"},
        {144, 147, 0, 0, "Node aligment: y-axis reference object is 0 when y-target is Y_AXIS"},
        {145, 144, 2, 0, "Node aligment: z-axis reference object is not 0 when z-target is ORIGIN"},
        {144, 145, 0, 2, "Node aligment: y-axis reference object is not 0 when y-target is ORIGIN"},
    };
    // A reference that does not suit its target is only logged, and the file still loads. Each
    // case has its own capture, so a warning from an earlier case cannot satisfy a later one.
    for (const Case& c : warnings) {
        SCOPED_TRACE(c.warning);
        movra_test::LogCapture log;
        load(aligned(c.z, c.y, c.zRef, c.yRef));
        EXPECT_TRUE(log.contains(std::string("Parse warning: \"") + c.warning + "\"")) << log.text();
    }
}

TEST_F(M3GNodeParserTest, CamerasTakeTheirProjection) {
    float rows[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, -1, -0.5f, 0, 0, -1, 0};
    M3GBuilder file;
    file.add(M3GScenes::CAMERA, S::perspectiveCamera(60, 1.5f, 0.5f, 20));
    // The values after type 49 are height 10, aspect ratio 2, near 1 and far 9.
    file.add(M3GScenes::CAMERA, M3GRecord().nodeBase().byte(49).f32(10).f32(2).f32(1).f32(9));
    file.add(M3GScenes::CAMERA, M3GRecord().nodeBase().byte(48).matrix(rows));
    load(file);
    ASSERT_EQ(3, objects.size);
    render::Camera* perspective = root<render::Camera>(0);
    EXPECT_EQ(render::Camera::PERSPECTIVE, perspective->projectionType);
    EXPECT_EQ(60.0f, perspective->fovy);
    EXPECT_EQ(1.5f, perspective->aspectRatio);
    EXPECT_EQ(20.0f, perspective->farPlane);
    EXPECT_NE(0.0f, perspective->projection[0]);
    render::Camera* parallel = root<render::Camera>(1);
    EXPECT_EQ(render::Camera::PARALLEL, parallel->projectionType);
    // Height 10 times aspect ratio 2 gives a width of 20, so x is scaled by 2 / 20 = 0.1.
    EXPECT_FLOAT_EQ(2.0f / 20.0f, parallel->projection[0]);
    render::Camera* generic = root<render::Camera>(2);
    EXPECT_EQ(render::Camera::GENERIC, generic->projectionType);
    // The generic matrix is turned from rows to columns too: -0.5 moves from rows[11] to element
    // 14 and -1 from rows[14] to element 11. The two values differ, so a missing transposition
    // shows.
    EXPECT_EQ(-0.5f, generic->projection[14]);
    EXPECT_EQ(-1.0f, generic->projection[11]);
}

TEST_F(M3GNodeParserTest, CamerasWithoutAProjectionAreRefused) {
    // The last case has planes that are not equal bit for bit: near is 0 and far is the smallest
    // denormal, about 1.4e-45. One divided by that difference overflows a float to infinity, so it
    // is refused like a difference of 0.
    struct Case {
        const char* name;
        M3GRecord record;
        const char* message;
    } cases[] = {
        {"screen projection", M3GRecord().nodeBase().byte(51), "Camera projection type not correct."},
        {"perspective, near equals far", S::perspectiveCamera(60, 1, 5, 5),
         "Camera near and far planes are equal."},
        {"parallel, near equals far", M3GRecord().nodeBase().byte(49).f32(1).f32(1).f32(-2).f32(-2),
         "Camera near and far planes are equal."},
        {"near and far a denormal apart", M3GRecord().nodeBase().byte(50).f32(60).f32(1).f32(0).floatBits(1),
         "Camera near and far planes are equal."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M3GBuilder file;
        file.add(M3GScenes::CAMERA, c.record);
        EXPECT_EQ(c.message, errorOf(file));
    }
}

TEST_F(M3GNodeParserTest, LightsTakeTheirFields) {
    M3GBuilder file;
    file.add(M3GScenes::LIGHT, M3GRecord()
                                   .nodeBase()
                                   .f32(1)
                                   .f32(0.5f)
                                   .f32(0.25f)
                                   .rgb(0x12, 0x34, 0x56)
                                   .byte(131)
                                   .f32(2)
                                   .f32(30)
                                   .f32(4));
    file.add(M3GScenes::LIGHT, S::light(128, 1, 2, 3, 1));
    load(file);
    render::Light* spot = root<render::Light>(0);
    ASSERT_NE(nullptr, spot);
    EXPECT_EQ(render::Light::SPOT, spot->mode);
    // The three colour bytes are packed with red highest, and the top byte stays 0.
    EXPECT_EQ(0x00123456u, spot->color);
    EXPECT_EQ(0.5f, spot->linearAttenuation);
    EXPECT_EQ(0.25f, spot->quadraticAttenuation);
    EXPECT_EQ(2.0f, spot->intensity);
    EXPECT_EQ(30.0f, spot->spotAngle);
    EXPECT_EQ(4.0f, spot->spotExponent);
    EXPECT_EQ(render::Light::AMBIENT, root<render::Light>(1)->mode);

    // 127 and 132 lie just outside the accepted modes, whose ends 128 and 131 are loaded above.
    for (unsigned mode : {127u, 132u}) {
        M3GBuilder bad;
        bad.add(M3GScenes::LIGHT, S::light(mode, 1, 2, 3, 1));
        EXPECT_EQ("The Light mode field does not hold a valid enumerated value, as specified in the class "
                  "definition.",
                  errorOf(bad));
    }
}

TEST_F(M3GNodeParserTest, WorldsHoldTheirChildrenCameraAndBackground) {
    M3GBuilder file;
    uint32_t camera = file.add(M3GScenes::CAMERA, S::perspectiveCamera(60, 1, 1, 10));
    uint32_t backdrop = file.add(M3GScenes::BACKGROUND, S::background(0));
    uint32_t inner = file.add(M3GScenes::WORLD, S::world({}, 0, 0));
    // The camera index stands twice in this record, as a child and as the active camera. That is
    // allowed because only the child list makes the world its parent.
    file.add(M3GScenes::WORLD, S::world({camera, inner}, camera, backdrop));
    load(file);
    ASSERT_EQ(1, objects.size);
    render::World* world = root<render::World>();
    ASSERT_NE(nullptr, world);
    EXPECT_EQ(2, world->getChildCount());
    // Both references must lead to the same object, not to two cameras built from one record.
    EXPECT_EQ(world->getChild(0), world->activeCamera.get());
    EXPECT_NE(nullptr, world->background.get());
    // A world is a group, and a world's camera index 0 leaves it without one.
    render::World* child = dynamic_cast<render::World*>(world->getChild(1));
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(nullptr, child->activeCamera.get());
    EXPECT_EQ(world, child->parent);
}

// A node has one parent: a file that gives it a second one is refused.
TEST_F(M3GNodeParserTest, NodesHaveOneParent) {
    auto twice = [] {
        M3GBuilder file;
        uint32_t child = file.add(M3GScenes::GROUP, S::group());
        file.add(M3GScenes::GROUP, S::group({child, child}));
        return file;
    };
    auto twoGroups = [] {
        M3GBuilder file;
        uint32_t child = file.add(M3GScenes::GROUP, S::group());
        file.add(M3GScenes::GROUP, S::group({child}));
        file.add(M3GScenes::WORLD, S::world({child}, 0, 0));
        return file;
    };
    // A skinned mesh becomes the parent of its skeleton, so a group that lists the skeleton as a
    // child would be the second one.
    auto skeletonAsChild = [] {
        M3GBuilder file;
        uint32_t positions =
            file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(2, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}));
        uint32_t buffer = file.add(M3GScenes::VERTEX_BUFFER, S::vertexBuffer(positions));
        uint32_t strips = file.add(M3GScenes::TRIANGLE_STRIP_ARRAY, S::triangleStrips(129, {0, 1, 2}, {3}));
        uint32_t look = file.add(M3GScenes::APPEARANCE, S::appearance());
        uint32_t skeleton = file.add(M3GScenes::GROUP, S::group());
        file.add(M3GScenes::SKINNED_MESH, S::skinnedMesh(buffer, {{strips, look}}, skeleton, {}));
        file.add(M3GScenes::GROUP, S::group({skeleton}));
        return file;
    };
    // The two meshes also share their vertex buffer, strips and appearance. Those are not nodes
    // and have no parent, so the shared skeleton alone causes the refusal.
    auto twoSkins = [] {
        M3GBuilder file;
        uint32_t positions =
            file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(2, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}));
        uint32_t buffer = file.add(M3GScenes::VERTEX_BUFFER, S::vertexBuffer(positions));
        uint32_t strips = file.add(M3GScenes::TRIANGLE_STRIP_ARRAY, S::triangleStrips(129, {0, 1, 2}, {3}));
        uint32_t look = file.add(M3GScenes::APPEARANCE, S::appearance());
        uint32_t skeleton = file.add(M3GScenes::GROUP, S::group());
        file.add(M3GScenes::SKINNED_MESH, S::skinnedMesh(buffer, {{strips, look}}, skeleton, {}));
        file.add(M3GScenes::SKINNED_MESH, S::skinnedMesh(buffer, {{strips, look}}, skeleton, {}));
        return file;
    };
    for (const M3GBuilder& file : {twice(), twoGroups(), skeletonAsChild(), twoSkins()})
        EXPECT_EQ("Node already has a parent.", errorOf(file));
}

TEST_F(M3GNodeParserTest, HierarchiesDeeperThan256NodesAreRefused) {
    // Builds a chain from the bottom up that is exactly the given number of nodes deep, each new
    // node holding the one before it.
    auto chain = [](int levels, bool skinnedTop) {
        M3GBuilder file;
        uint32_t below = file.add(M3GScenes::GROUP, S::group());
        // For 256 levels this adds 255 groups to the first one. With a skinned mesh on top it adds
        // 254, and the mesh is the 256th node.
        for (int i = 1; i < levels - (skinnedTop ? 1 : 0); ++i)
            below = file.add(M3GScenes::GROUP, S::group({below}));
        if (skinnedTop) {
            uint32_t positions =
                file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(2, 3, {0, 0, 0, 1, 0, 0, 0, 1, 0}));
            uint32_t buffer = file.add(M3GScenes::VERTEX_BUFFER, S::vertexBuffer(positions));
            uint32_t strips =
                file.add(M3GScenes::TRIANGLE_STRIP_ARRAY, S::triangleStrips(129, {0, 1, 2}, {3}));
            uint32_t look = file.add(M3GScenes::APPEARANCE, S::appearance());
            file.add(M3GScenes::SKINNED_MESH, S::skinnedMesh(buffer, {{strips, look}}, below, {}));
        }
        return file;
    };
    // The second round shows that the link from a mesh to its skeleton counts as a level just as a
    // group's child does. 256 still loads and 257 is refused, which pins the limit from both
    // sides.
    for (bool skinned : {false, true}) {
        SCOPED_TRACE(skinned ? "skinned mesh on top" : "groups only");
        load(chain(256, skinned));
        ASSERT_EQ(1, objects.size);
        EXPECT_EQ("Node hierarchy is too deep.", errorOf(chain(257, skinned)));
    }
}

} // namespace
