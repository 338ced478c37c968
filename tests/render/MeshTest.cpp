/*
 * Exercises a mesh against a renderer that records its draw and buffer calls instead of showing
 * anything. The tests cover drawing, reference listing, bounding boxes, picking, duplication,
 * batching and the upload of buffers. Stored positions become model positions by scale and then
 * bias, and the caller's transform comes last; boxes, picks and batches all depend on that order.
 * A pick tests the box first and then, unless a box flag is given, the triangles. The fixture
 * shares one renderer, one pick result and one hit value among the steps of a test, so a result
 * can outlive the pick that wrote it.
 */
#include "render/Mesh.h"
#include "render/Group.h"

#include "core/EngineGlobals.h"
#include "core/Ref.h"
#include "headless/RecordingGraphics3D.h"
#include "render/Batcher.h"
#include "render/BatcherItem.h"
#include "render/RayIntersection.h"
#include "render/SceneBuilders.h"
#include "slm/transform.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace {

using headless::RecordingGraphics3D;
using movra_test::meshOf;
using movra_test::translation;
using movra_test::unitTriangle;
using render::Appearance;
using render::IndexBuffer;
using render::Mesh;
using render::RayIntersection;

class MeshTest : public movra_test::EngineFixture {
protected:
    // The base fixture comes first here and last in TearDown, so the renderer lives entirely
    // inside the engine's set-up.
    void SetUp() override {
        EngineFixture::SetUp();
        graphics = new RecordingGraphics3D();
    }
    void TearDown() override {
        // Meshes local to a test are gone by now, since the test body returns before TearDown
        // runs. The renderer gives up its default objects before the fixture drops its reference.
        graphics->releaseDefaultObjects();
        graphics = nullptr;
        EngineFixture::TearDown();
    }

    // Picks with the identity transform.
    bool pick(Mesh* mesh, slm::vec3 origin, slm::vec3 direction, int flags = 0, int scope = -1) {
        // The length of direction is the reach of the segment: from z = 5 with (0, 0, -10) it ends
        // at z = -5. The default scope of -1 has all bits set, so it meets any mesh scope other
        // than 0.
        const float o[3] = {origin.x, origin.y, origin.z};
        const float d[3] = {direction.x, direction.y, direction.z};
        slm::mat4 identity(1.0f);
        return mesh->pick(scope, o, d, &result, &identity, flags, &hit);
    }

    core::Ref<RecordingGraphics3D> graphics;
    // A miss leaves this untouched, so a check for a null node is meaningful only if no earlier
    // pick in the test has hit, or if it was reset.
    RayIntersection result;
    // Starts outside the range 0 to 1 of the fractions a hit along the segment can give.
    float hit = -1.0f;
};

void expectBox(const float* min, const float* max, slm::vec3 expectedMin, slm::vec3 expectedMax) {
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(min[axis], expectedMin[axis], 1e-5f) << "min axis " << axis;
        EXPECT_NEAR(max[axis], expectedMax[axis], 1e-5f) << "max axis " << axis;
    }
}

void expectVec(const float* v, slm::vec3 expected) {
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(v[axis], expected[axis], 1e-5f) << "axis " << axis;
}

// Two submeshes over one buffer, the second without an appearance.
core::Ref<Mesh> twoSubmeshes(render::Graphics3D* graphics) {
    // This mesh goes away on return, so the new mesh's own references must keep the shared buffers
    // alive.
    core::Ref<Mesh> single = unitTriangle(graphics);
    core::Vector<core::Ref<IndexBuffer>> indexBuffers;
    indexBuffers.push_back(single->getIndexBuffer(0));
    indexBuffers.push_back(movra_test::triangles({2, 1, 0}));
    core::Vector<core::Ref<Appearance>> appearances;
    appearances.push_back(new Appearance());
    // The empty reference holds the second place, so that appearances and index buffers keep the
    // same numbering.
    appearances.push_back(core::Ref<Appearance>());
    return new Mesh(single->getVertexBuffer(), indexBuffers, appearances);
}

TEST_F(MeshTest, DrawsEachSubmeshInOrderWithItsTransformAndScope) {
    core::Ref<Mesh> mesh = twoSubmeshes(graphics);
    mesh->scope = 0x30;
    slm::mat4 model = translation(1, 2, 3);
    mesh->render(graphics, &model, 0xFFFF);

    ASSERT_EQ(graphics->renders.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const RecordingGraphics3D::RenderCall& call = graphics->renders[i];
        EXPECT_EQ(call.vertexBuffer, mesh->getVertexBuffer());
        EXPECT_EQ(call.indexBuffer, mesh->getIndexBuffer(i));
        EXPECT_EQ(call.appearance, mesh->getAppearance(i));
        EXPECT_EQ(call.model, model);
        // The mesh's own 0x30 is recorded, not the 0xFFFF handed to render.
        EXPECT_EQ(call.scope, 0x30);
    }
    EXPECT_NE(graphics->renders[0].appearance, nullptr);
    EXPECT_EQ(graphics->renders[1].appearance, nullptr);
}

TEST_F(MeshTest, DrawsNothingWhenSwitchedOffOrWithoutVertices) {
    core::Ref<Mesh> off = twoSubmeshes(graphics);
    off->renderingEnabled = false;
    off->render(graphics, nullptr, 0xFFFF);

    // The buffer never receives positions, so the three indices below refer to nothing that could
    // be drawn.
    core::Ref<render::VertexBuffer> empty =
        new render::VertexBuffer(graphics, render::VertexBuffer::USAGE_STATIC);
    core::Ref<Mesh> noVertices = new Mesh(empty, movra_test::triangles({0, 1, 2}));
    noVertices->render(graphics, nullptr, 0xFFFF);

    EXPECT_TRUE(graphics->renders.empty());
}

TEST_F(MeshTest, ReferencesCountEveryBufferAndOnlyTheAppearancesThatAreSet) {
    core::Ref<Mesh> mesh = twoSubmeshes(graphics);
    // Two index buffers, one vertex buffer and one appearance make 4; the unset appearance is not
    // counted. A null list asks for the count alone, and it must agree with the number of entries
    // written when a list is given.
    EXPECT_EQ(mesh->getReferences(nullptr), 4);

    core::Vector<render::Object3D*> list;
    EXPECT_EQ(mesh->getReferences(&list), 4);
    ASSERT_EQ(list.size, 4);
    EXPECT_EQ(list[0], mesh->getAppearance(0));
    EXPECT_EQ(list[1], mesh->getIndexBuffer(0));
    EXPECT_EQ(list[2], mesh->getIndexBuffer(1));
    EXPECT_EQ(list[3], mesh->getVertexBuffer());
}

// Raw box (-1, -1, -1) to (1, 1, 1), scale 2, bias (1, 0, 0).
core::Ref<Mesh> scaledCube(render::Graphics3D* graphics) {
    const float bias[3] = {1, 0, 0};
    return meshOf(graphics, {-1, -1, -1, 1, 1, 1, 1, -1, 1}, {0, 1, 2}, 2.0f, bias);
}

TEST_F(MeshTest, BoundingBoxAppliesScaleAndBiasThenTheTransform) {
    core::Ref<Mesh> mesh = scaledCube(graphics);
    float min[3], max[3];
    // Scale comes before bias: x runs from -1 * 2 + 1 = -1 to 1 * 2 + 1 = 3, while y and z run
    // from -2 to 2. Adding the bias first would give 0 to 4 for x.
    mesh->getBoundingBox(min, max, nullptr);
    expectBox(min, max, slm::vec3(-1, -2, -2), slm::vec3(3, 2, 2));

    slm::mat4 moved = translation(0, 0, 5);
    mesh->getBoundingBox(min, max, &moved);
    expectBox(min, max, slm::vec3(-1, -2, 3), slm::vec3(3, 2, 7));
    EXPECT_EQ(mesh->cachedTransform, moved);
    expectBox(mesh->cachedWorldMin, mesh->cachedWorldMax, slm::vec3(-1, -2, 3), slm::vec3(3, 2, 7));

    // A quarter turn sends (x, y) to (-y, x), so y's range of -2 to 2 becomes the x range and x's
    // range of -1 to 3 becomes the y range. Depth is back at -2 to 2, since the box is computed
    // from the local one and not from the moved one.
    slm::mat4 turned = slm::rotateZ(1.5707964f);
    mesh->getBoundingBox(min, max, &turned);
    expectBox(min, max, slm::vec3(-2, -1, -2), slm::vec3(2, 3, 2));
}

TEST_F(MeshTest, TransformedBoxIsServedFromTheCacheUntilItsInputsChange) {
    core::Ref<Mesh> mesh = scaledCube(graphics);
    slm::mat4 moved = translation(0, 0, 5);
    float min[3], max[3];
    mesh->getBoundingBox(min, max, &moved);

    // A marked cache entry comes back untouched for the same inputs.
    mesh->cachedWorldMin[0] = 42.0f;
    mesh->getBoundingBox(min, max, &moved);
    EXPECT_EQ(min[0], 42.0f);

    // A new scale is part of the key: the box follows it.
    mesh->getVertexBuffer()->positionScale = 1.0f;
    mesh->getBoundingBox(min, max, &moved);
    expectBox(min, max, slm::vec3(0, -1, 4), slm::vec3(2, 1, 6));
}

TEST_F(MeshTest, NegativeScaleKeepsTheBoxCornersInOrder) {
    core::Ref<Mesh> mesh = meshOf(graphics, {0, 0, 0, 1, 2, 3, 1, 0, 0}, {0, 1, 2}, -1.0f);
    float min[3], max[3];
    // Scaling by -1 turns the raw corner (1, 2, 3) into (-1, -2, -3), which is now the smaller
    // one. The corners have to be sorted again per axis, or min would exceed max.
    mesh->getBoundingBox(min, max, nullptr);
    expectBox(min, max, slm::vec3(-1, -2, -3), slm::vec3(0, 0, 0));
}

TEST_F(MeshTest, TrianglePickReportsTheDistanceInTheCallersSpace) {
    core::Ref<Mesh> mesh = unitTriangle(graphics);
    ASSERT_TRUE(pick(mesh, slm::vec3(0, 0, 5), slm::vec3(0, 0, -10)));
    EXPECT_EQ(result.node, mesh.ptr);
    // The distance is in units of length, not a fraction of the segment: from z = 5 down to the
    // triangle at z = 0 is 5, even though the direction is 10 long. The reported direction is
    // normalised.
    EXPECT_NEAR(result.distance, 5.0f, 1e-5f);
    expectVec(result.direction, slm::vec3(0, 0, -1));
    expectVec(result.origin, slm::vec3(0, 0, 5));
}

TEST_F(MeshTest, TrianglePickUsesTheTransformScaleAndBias) {
    // Raw triangle scaled by 2 and moved by the bias (0, 0, -1), then by the transform (0, 0, 2):
    // it lies at z = 1 in the caller's space.
    const float bias[3] = {0, 0, -1};
    core::Ref<Mesh> mesh = meshOf(graphics, {-1, -1, 0, 1, -1, 0, 0, 1, 0}, {0, 1, 2}, 2.0f, bias);
    // After scaling, the triangle has corners (-2, -2), (2, -2) and (0, 2), and at y = -1.5 it
    // reaches to x = 1.75, so 1.5 is inside. The raw triangle ends at y = -1, so a pick that
    // ignored the scale would miss. The distance is 6 - 1 = 5.
    const float o[3] = {1.5f, -1.5f, 6};
    const float d[3] = {0, 0, -10};
    slm::mat4 moved = translation(0, 0, 2);
    ASSERT_TRUE(mesh->pick(-1, o, d, &result, &moved, 0, &hit));
    EXPECT_NEAR(result.distance, 5.0f, 1e-5f);
    expectVec(result.origin, slm::vec3(1.5f, -1.5f, 6));

    // Inside the box, which reaches 2 on both axes, but outside the triangle, which is only 0.05
    // wide on either side at y = 1.9. The miss therefore comes from the triangle test.
    const float outside[3] = {1.9f, 1.9f, 6};
    EXPECT_FALSE(mesh->pick(-1, outside, d, &result, &moved, 0, &hit));
}

TEST_F(MeshTest, PickMisses) {
    core::Ref<Mesh> mesh = unitTriangle(graphics);
    // The short segment runs from z = 5 to z = 1 and ends before the triangle at z = 0. The scope
    // case would hit if scope were ignored, as it uses the segment of the plain hit test.
    struct Case {
        const char* what;
        slm::vec3 origin, direction;
        int scope;
    } cases[] = {
        {"segment stops short", slm::vec3(0, 0, 5), slm::vec3(0, 0, -4), -1},
        {"beside the box", slm::vec3(3, 0, 5), slm::vec3(0, 0, -10), -1},
        {"no common scope bit", slm::vec3(0, 0, 5), slm::vec3(0, 0, -10), 0},
    };
    for (const Case& c : cases) {
        // Reset in each pass, so the check after the loop speaks for the last case, the scope
        // miss, and for that one alone.
        result = RayIntersection();
        EXPECT_FALSE(pick(mesh, c.origin, c.direction, 0, c.scope)) << c.what;
    }
    EXPECT_EQ(result.node, nullptr) << "a scope miss leaves the result alone";
}

TEST_F(MeshTest, BoxOnlyPicks) {
    // Three vertices are enough to span the full box, yet they form one slanted triangle that
    // covers only the half where x is at least y. This leaves room for segments that hit the box
    // and miss the triangle.
    core::Ref<Mesh> cube = meshOf(graphics, {-1, -1, -1, 1, 1, 1, 1, -1, 1}, {0, 1, 2});
    // Flag 1 from inside the box: a hit at distance 0.
    ASSERT_TRUE(pick(cube, slm::vec3(0, 0, 0.5f), slm::vec3(0, 0, 0.1f), Mesh::PICK_BOX_ONLY));
    EXPECT_EQ(result.node, cube.ptr);
    EXPECT_EQ(result.distance, 0.0f);
    expectVec(result.direction, slm::vec3(0, 0, 1));

    // Flag 2: the distance to the box face, without reading the triangles.
    ASSERT_TRUE(pick(cube, slm::vec3(-0.9f, 0.9f, 5), slm::vec3(0, 0, -10), Mesh::PICK_BOX_DISTANCE));
    EXPECT_NEAR(result.distance, 4.0f, 1e-5f);
    // The hit value is the fraction of the segment: the face at z = 1 is reached after 4 of 10
    // units.
    EXPECT_NEAR(hit, 0.4f, 1e-6f);
    // The same segment without a flag goes on to the triangles and misses, because x = -0.9 and y
    // = 0.9 lie in the uncovered half.
    EXPECT_FALSE(pick(cube, slm::vec3(-0.9f, 0.9f, 5), slm::vec3(0, 0, -10)));

    // Without flag 1 a segment inside the box crosses no face: no hit, whatever it crosses inside.
    EXPECT_FALSE(pick(cube, slm::vec3(0, 0, 0.5f), slm::vec3(0, 0, -1)));
}

TEST_F(MeshTest, TriangleHitLeavesTheBoxParameterInTheHitValue) {
    // The triangle rises from z = 0 at y = -1 to z = 1 at y = 1, so at y = -0.5 it lies at z =
    // 0.25 and the distance is 5 - 0.25 = 4.75. The box face at z = 1 is met after 4 of 10 units,
    // so hit stays 0.4 where the triangle itself would give 0.475.
    core::Ref<Mesh> mesh = meshOf(graphics, {-1, -1, 0, 1, -1, 0, 0, 1, 1}, {0, 1, 2});
    ASSERT_TRUE(pick(mesh, slm::vec3(0, -0.5f, 5), slm::vec3(0, 0, -10)));
    EXPECT_NEAR(result.distance, 4.75f, 1e-5f);
    expectVec(result.origin, slm::vec3(0, -0.5f, 5));
    expectVec(result.direction, slm::vec3(0, 0, -1));
    EXPECT_NEAR(hit, 0.4f, 1e-6f);
}

TEST_F(MeshTest, FirstHitFlagStopsAtTheFirstTriangleInIndexOrder) {
    // The first triangle lies at z = 0, the second, nearer to the origin, at z = 1.
    core::Ref<Mesh> mesh =
        meshOf(graphics, {-1, -1, 0, 1, -1, 0, 0, 1, 0, -1, -1, 1, 1, -1, 1, 0, 1, 1}, {0, 1, 2, 3, 4, 5});
    // Without a flag all triangles compete and the nearest wins: 5 - 1 = 4, although it comes
    // second in the index list.
    ASSERT_TRUE(pick(mesh, slm::vec3(0, 0, 5), slm::vec3(0, 0, -10)));
    EXPECT_NEAR(result.distance, 4.0f, 1e-5f);
    ASSERT_TRUE(pick(mesh, slm::vec3(0, 0, 5), slm::vec3(0, 0, -10), Mesh::PICK_FIRST_HIT));
    EXPECT_NEAR(result.distance, 5.0f, 1e-5f);
}

TEST_F(MeshTest, PickSkipsTrianglesWithIndicesOutsideTheVertexBuffer) {
    // Index 7 does not exist; read as (0, 0, 0) it would give a triangle under the segment.
    core::Ref<Mesh> mesh = meshOf(graphics, {-1, -1, 0, 1, -1, 0, 0, 1, 0}, {0, 1, 7, 0, 1});
    EXPECT_FALSE(pick(mesh, slm::vec3(0, -0.5f, 5), slm::vec3(0, 0, -10)));
}

TEST_F(MeshTest, PickAfterTheIndicesWereReleasedFindsNoTriangle) {
    core::Ref<Mesh> mesh = unitTriangle(graphics);
    IndexBuffer* indices = mesh->getIndexBuffer(0);
    // The count is saved before the list is cleared, because it is taken from the list's size.
    // Afterwards getIndexCount still reports 3 while no index can be read, so a pick must not use
    // that count as the limit for reading.
    indices->keptCount = indices->indices.size;
    indices->indices.clear();
    EXPECT_EQ(indices->getIndexCount(), 3);
    EXPECT_FALSE(pick(mesh, slm::vec3(0, 0, 5), slm::vec3(0, 0, -10)));
    EXPECT_EQ(result.node, nullptr) << "a miss leaves the result as it was";
}

TEST_F(MeshTest, AMeshWhoseBoxIsHitButNotItsTrianglesLeavesAGroupsEarlierHit) {
    core::Ref<render::Group> group = new render::Group();
    core::Ref<Mesh> hitMesh = unitTriangle(graphics);
    core::Ref<Mesh> boxOnly = unitTriangle(graphics);
    boxOnly->setTranslation(-0.9f, -0.9f, 0); // the segment crosses its box beside the triangle
    group->addChild(hitMesh);
    // Added second, so that the real hit is already in result when this mesh is tried. If it wrote
    // its box hit there, the node and distance checked below would be lost.
    group->addChild(boxOnly);
    const float o[3] = {0, 0, 5};
    const float d[3] = {0, 0, -10};
    slm::mat4 identity(1.0f);
    ASSERT_TRUE(group->pick(-1, o, d, &result, &identity, 0, &hit));
    EXPECT_EQ(result.node, hitMesh.ptr);
    EXPECT_NEAR(result.distance, 5.0f, 1e-5f);
}

TEST_F(MeshTest, DuplicateIsDeepAndDrawsTheSameGeometry) {
    core::Ref<Mesh> source = twoSubmeshes(graphics);
    source->scope = 0x7;
    core::Ref<Mesh> copy = static_cast<Mesh*>(source->duplicate());

    ASSERT_EQ(copy->getSubmeshCount(), 2);
    EXPECT_NE(copy->getVertexBuffer(), source->getVertexBuffer());
    EXPECT_EQ(copy->getVertexBuffer()->getVertexCount(), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(copy->getIndexBuffer(i), source->getIndexBuffer(i));
        EXPECT_EQ(copy->getIndexBuffer(i)->getIndexCount(), 3);
    }
    EXPECT_NE(copy->getAppearance(0), nullptr);
    EXPECT_NE(copy->getAppearance(0), source->getAppearance(0));
    // An unset appearance stays unset in the copy and is not replaced by a new one.
    EXPECT_EQ(copy->getAppearance(1), nullptr);
    EXPECT_EQ(copy->scope, 0x7);
    EXPECT_EQ(copy->parent, nullptr);

    // Writing to the copy shows whether any storage is still shared. The copy's second submesh
    // keeps its indices 2, 1, 0, so the pick at the end still has a whole triangle to hit.
    copy->getIndexBuffer(0)->indices[0] = 2;
    copy->setAppearance(1, new Appearance());
    EXPECT_EQ(source->getIndexBuffer(0)->indices[0], 0);
    EXPECT_EQ(source->getAppearance(1), nullptr);

    ASSERT_TRUE(pick(copy, slm::vec3(0, 0, 5), slm::vec3(0, 0, -10)));
    EXPECT_EQ(result.node, copy.ptr);
}

TEST_F(MeshTest, AddToBatchAppendsTheFirstSubmeshInFixedPointAfterTheBatchsVertices) {
    const float bias[3] = {1, 0, 0};
    core::Ref<Mesh> mesh = meshOf(graphics, {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}, 2.0f, bias);
    render::VertexBuffer* buffer = mesh->getVertexBuffer();
    core::Ref<render::VertexArray> coords = new render::VertexArray(3, 2, 2, 0);
    const short texels[6] = {0, 0, 64, 0, 0, 64};
    coords->set(3, texels);
    buffer->setTexCoords(0, coords, 0.5f, nullptr);
    buffer->setDefaultColor(0x80102030u);

    core::Vector<short> texCoords;
    core::Vector<unsigned short> indices;
    core::Vector<char> colors;
    core::Ref<render::BatcherItem> item = new render::BatcherItem();
    // The item points at lists owned by this test; they are declared before it and so outlive this
    // reference.
    item->texCoords = &texCoords;
    item->indices = &indices;
    item->colors = &colors;
    // Pretends that four vertices are already in the batch, so the mesh's indices 0 to 2 must come
    // out as 4 to 6.
    item->vertexCount = 4;
    slm::mat4 moved = translation(0, 0, 5);
    ASSERT_TRUE(mesh->addToBatch(graphics, item, &moved));

    const float k = render::Batcher::fixedPointScale;
    // Scale, bias and transform are applied before the conversion: raw (1, 0, 0) becomes (2, 0,
    // 0), then (3, 0, 0), then (3, 0, 5), and each component is multiplied by the fixed-point
    // scale.
    const int expected[9] = {int(1 * k), 0,          int(5 * k), int(3 * k), 0,
                             int(5 * k), int(1 * k), int(2 * k), int(5 * k)};
    ASSERT_EQ(item->positions->size, 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ((*item->positions)[i], expected[i]) << i;
    ASSERT_EQ(indices.size, 3);
    EXPECT_EQ(indices[0], 4);
    EXPECT_EQ(indices[2], 6);
    // Texture coordinates are copied raw, so 64 stays 64 and the factor 0.5 travels separately in
    // the item.
    EXPECT_EQ(item->texCoordScale, 0.5f);
    ASSERT_EQ(texCoords.size, 6);
    EXPECT_EQ(texCoords[2], 64);
    EXPECT_EQ(texCoords[5], 64);
    ASSERT_EQ(colors.size, 12) << "lists grow in step, with the default colour";
    // Three vertices with four bytes each give 12. The colour 0x80102030 is laid out as 0x10,
    // 0x20, 0x30, 0x80, with its top byte last.
    EXPECT_EQ(colors[0], 0x10);
    EXPECT_EQ(colors[2], 0x30);
    // Where char is signed, 0x80 reads as -128, so it is compared as an unsigned value.
    EXPECT_EQ(static_cast<unsigned char>(colors[11]), 0x80);
}

TEST_F(MeshTest, InvalidateBuffersUploadsAndReleasesOnlyWithTheReleaseSetting) {
    core::Ref<Mesh> mesh = unitTriangle(graphics);
    render::VertexBuffer* buffer = mesh->getVertexBuffer();

    globals->system.releaseUploadedData = false;
    mesh->invalidateBuffers();
    EXPECT_EQ(graphics->count("createBuffer"), 0);
    EXPECT_FALSE(mesh->getIndexBuffer(0)->releaseAfterUpload);

    globals->system.releaseUploadedData = true;
    mesh->invalidateBuffers();
    EXPECT_EQ(graphics->count("createBuffer"), 1);
    EXPECT_NE(buffer->deviceBuffer.name, -1);
    EXPECT_EQ(buffer->deviceData.size, 0);
    // Capacity is checked too, since clearing the list alone would leave its memory allocated.
    EXPECT_EQ(buffer->deviceData.capacity, 0);
    // The index buffer is only marked for release here; the single createBuffer call above belongs
    // to the vertex buffer.
    EXPECT_TRUE(mesh->getIndexBuffer(0)->releaseAfterUpload);

    // Already uploaded: no second device buffer.
    mesh->invalidateBuffers();
    EXPECT_EQ(graphics->count("createBuffer"), 1);
    // Gives the device buffer back while the renderer still exists.
    buffer->releaseDeviceBuffer(true);
}

TEST_F(MeshTest, InvalidateBuffersUploadsThroughTheCurrentRendererAfterADeviceReset) {
    core::Ref<Mesh> mesh = unitTriangle(graphics);
    render::VertexBuffer* buffer = mesh->getVertexBuffer();
    buffer->prepare(graphics);
    graphics->resetBuffers(false);
    // The reset cuts the buffer's link to its renderer, so the upload below cannot rely on that
    // link.
    ASSERT_EQ(buffer->graphics, nullptr);

    globals->system.releaseUploadedData = true;
    mesh->invalidateBuffers();
    // One call comes from prepare and one from the upload after the reset.
    EXPECT_EQ(graphics->count("createBuffer"), 2);
    EXPECT_NE(buffer->deviceBuffer.name, -1);
    buffer->releaseDeviceBuffer(true);
}

} // namespace
