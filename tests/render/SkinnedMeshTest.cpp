/*
 * Checks how a skinned mesh follows its skeleton: binding vertices to bones, recomputing positions
 * on animate, and drawing, picking, listing and duplicating the result. Most tests build a mesh
 * over 16-bit positions with bufferOf and skinnedMesh, bind ranges with addTransform, pose the
 * bones, call animate with a new time and compare drawn with the rest positions. A pass rewrites
 * the stored shorts and their scale, so results are compared in decoded units with a tolerance of
 * two storage steps. The final test covers a morphing mesh, which shares the same helpers.
 */
#include "render/SkinnedMesh.h"
#include "core/Ref.h"
#include "headless/RecordingGraphics3D.h"
#include "render/AnimationController.h"
#include "render/AnimationTrack.h"
#include "render/Group.h"
#include "render/KeyframeSequence.h"
#include "render/Mesh.h"
#include "render/MorphingMesh.h"
#include "render/RayIntersection.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "slm/transform.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using render::Group;
using render::Mesh;
using render::SkinnedMesh;
using render::VertexBuffer;

class SkinnedMeshTest : public movra_test::EngineFixture {
protected:
    // Vertex buffer over 16-bit positions with scale and bias.
    static VertexBuffer* bufferOf(const std::vector<short>& raw, float scale, const float* bias) {
        // Three shorts make one vertex, so the 12 values of raw give 4 vertices.
        int count = static_cast<int>(raw.size() / 3);
        auto* positions = new render::VertexArray(count, 3, 2, 0);
        positions->set(count, raw.data());
        // Created as static on purpose: the rest pose test expects the skinned mesh to have
        // switched its buffer to dynamic.
        auto* buffer = new VertexBuffer(nullptr, VertexBuffer::USAGE_STATIC);
        buffer->setPositions(positions, scale, bias);
        return buffer;
    }

    static core::Vector<core::Ref<render::IndexBuffer>> oneTriangle() {
        unsigned short indices[3] = {0, 1, 2};
        core::Vector<core::Ref<render::IndexBuffer>> list;
        list.push_back(new render::TriangleListArray(3, indices, 0));
        return list;
    }

    // Gives the single submesh an empty appearance reference, so the appearance list still has one
    // entry per index buffer.
    static SkinnedMesh* skinnedMesh(VertexBuffer* buffer, Group* skeleton) {
        core::Vector<core::Ref<render::Appearance>> appearances;
        appearances.push_back(core::Ref<render::Appearance>());
        return new SkinnedMesh(buffer, oneTriangle(), appearances, skeleton);
    }

    static Group* childGroup(Group* parent) {
        auto* group = new Group();
        parent->addChild(group);
        return group;
    }

    // Position of vertex v as the renderer sees it: stored value x scale + bias.
    static slm::vec3 drawn(SkinnedMesh* mesh, int v) {
        // Fetches buffer, scale and bias anew on each call, because animate changes them. Values
        // cached from before a pass would decode the new shorts wrongly.
        VertexBuffer* buffer = mesh->getVertexBuffer();
        const short* raw = buffer->positions->shortData.data + v * 3;
        return slm::vec3(raw[0] * buffer->positionScale + buffer->positionBias[0],
                         raw[1] * buffer->positionScale + buffer->positionBias[1],
                         raw[2] * buffer->positionScale + buffer->positionBias[2]);
    }

    static void expectNear(const slm::vec3& actual, const slm::vec3& expected, float tolerance, int v) {
        EXPECT_NEAR(actual.x, expected.x, tolerance) << "vertex " << v;
        EXPECT_NEAR(actual.y, expected.y, tolerance) << "vertex " << v;
        EXPECT_NEAR(actual.z, expected.z, tolerance) << "vertex " << v;
    }

    // With scale 0.01, vertex 0 decodes as 100 x 0.01 + 1 = 2, -200 x 0.01 + 2 = 0 and 300 x 0.01
    // + 3 = 6.
    const float bias[3] = {1.0f, 2.0f, 3.0f};
    // Rest positions (2, 0, 6), (-3, 2.5, 3), (3.5, 4.5, 0.5), (1, 2, 13).
    const std::vector<short> raw = {100, -200, 300, -400, 50, 0, 250, 250, -250, 0, 0, 1000};
    const std::vector<slm::vec3> rest = {slm::vec3(2, 0, 6), slm::vec3(-3, 2.5f, 3),
                                         slm::vec3(3.5f, 4.5f, 0.5f), slm::vec3(1, 2, 13)};
};

TEST_F(SkinnedMeshTest, RestPoseReproducesTheRestPositionsWhereverTheMeshStands) {
    core::Ref<Group> scene(new Group());
    scene->setTranslation(5, 0, 0);
    core::Ref<Group> skeleton(new Group());
    skeleton->setTranslation(0, 1, 0);
    skeleton->setOrientation(30, 0, 1, 0);
    // Skeleton and bone are both moved and turned before binding, so the test would notice a bind
    // pose that is not taken out again when the skin is computed.
    Group* bone = childGroup(skeleton);
    bone->setTranslation(2, 0, 0);
    bone->setOrientation(45, 0, 0, 1);
    SkinnedMesh* mesh = skinnedMesh(bufferOf(raw, 0.01f, bias), skeleton);
    scene->addChild(mesh);
    // Moving the mesh itself must not change its vertices, since they are stored in the mesh's own
    // space and the skeleton hangs below the mesh.
    mesh->setTranslation(0, 0, -7);
    // Constructing the mesh makes it the parent of the skeleton, with no addChild call by the
    // test.
    EXPECT_EQ(skeleton->parent, mesh);
    EXPECT_EQ(mesh->getVertexBuffer()->usage, VertexBuffer::USAGE_DYNAMIC);

    // Vertices bound to the skeleton itself and to a bone below it.
    mesh->addTransform(skeleton, 1, 0, 2);
    mesh->addTransform(bone, 1, 2, 2);
    mesh->animate(10);

    VertexBuffer* buffer = mesh->getVertexBuffer();
    // The pass picks the scale that maps the largest absolute coordinate to 32767. Here that is z
    // = 13 of vertex 3, so one step is 13 / 32767, about 0.0004.
    float scale = 13.0f / 32767.0f;
    EXPECT_FLOAT_EQ(buffer->positionScale, scale);
    // The original bias of (1, 2, 3) is now part of the stored positions. Were it kept as well, it
    // would be added twice.
    EXPECT_EQ(buffer->positionBias[0], 0.0f);
    EXPECT_EQ(buffer->positionBias[1], 0.0f);
    EXPECT_EQ(buffer->positionBias[2], 0.0f);
    for (int v = 0; v < 4; ++v)
        expectNear(drawn(mesh, v), rest[v], 2.0f * scale, v);
    // The box covers the new values.
    EXPECT_EQ(buffer->positions->boxMax[2], 32767.0f);
}

TEST_F(SkinnedMeshTest, WeightsOneToThreeMoveByThreeQuartersOfTheHeavierBone) {
    core::Ref<Group> skeleton(new Group());
    Group* light = childGroup(skeleton);
    Group* heavy = childGroup(skeleton);
    core::Ref<SkinnedMesh> mesh(skinnedMesh(bufferOf(raw, 0.01f, bias), skeleton));
    // Vertex 0 gets both bones, with weights 1 and 3 out of a total of 4. Vertices 1 and 2 follow
    // the first bone alone, and vertex 3 follows none.
    mesh->addTransform(light, 1, 0, 3);
    mesh->addTransform(heavy, 3, 0, 1);

    heavy->setTranslation(4, 0, 0);
    mesh->animate(1);
    float tolerance = 2.0f * mesh->getVertexBuffer()->positionScale;
    // The heavier bone moved by 4 and holds 3 of 4 parts of vertex 0: 4 x 3/4 = 3.
    expectNear(drawn(mesh, 0), rest[0] + slm::vec3(3, 0, 0), tolerance, 0);
    expectNear(drawn(mesh, 1), rest[1], tolerance, 1);
    // No influence names vertex 3: it keeps its rest position.
    expectNear(drawn(mesh, 3), rest[3], tolerance, 3);

    // Putting this bone back shows that each pass starts from the rest positions. If poses piled
    // up, vertex 0 would keep its earlier shift of 3 in x.
    heavy->setTranslation(0, 0, 0);
    light->setTranslation(0, 4, 0);
    // Needs a time other than the previous one, because a repeated time does not recompute the
    // skin.
    mesh->animate(2);
    tolerance = 2.0f * mesh->getVertexBuffer()->positionScale;
    // The lighter bone holds 1 of 4 parts here, so its move of 4 gives 1. Vertices 1 and 2 have no
    // other bone and take all 4.
    expectNear(drawn(mesh, 0), rest[0] + slm::vec3(0, 1, 0), tolerance, 0);
    expectNear(drawn(mesh, 1), rest[1] + slm::vec3(0, 4, 0), tolerance, 1);
    expectNear(drawn(mesh, 2), rest[2] + slm::vec3(0, 4, 0), tolerance, 2);
}

TEST_F(SkinnedMeshTest, OnePassPerWorldTime) {
    core::Ref<Group> skeleton(new Group());
    Group* bone = childGroup(skeleton);
    core::Ref<SkinnedMesh> mesh(skinnedMesh(bufferOf(raw, 0.01f, bias), skeleton));
    mesh->addTransform(bone, 1, 0, 4);
    // The same array is watched throughout, so a pass has to rewrite it in place and raise its
    // counter by one.
    render::VertexArray* positions = mesh->getVertexBuffer()->positions;
    int counter = positions->modificationCounter;

    EXPECT_EQ(mesh->animate(100), 0);
    EXPECT_EQ(positions->modificationCounter, counter + 1);
    bone->setTranslation(1, 0, 0);
    // The bone has moved but the time has not, so the pass is skipped and the vertices keep their
    // old place until animate(101).
    EXPECT_EQ(mesh->animate(100), 0);
    EXPECT_EQ(positions->modificationCounter, counter + 1);
    expectNear(drawn(mesh, 0), rest[0], 2.0f * mesh->getVertexBuffer()->positionScale, 0);
    mesh->animate(101);
    EXPECT_EQ(positions->modificationCounter, counter + 2);
    expectNear(drawn(mesh, 0), rest[0] + slm::vec3(1, 0, 0), 2.0f * mesh->getVertexBuffer()->positionScale,
               0);
}

TEST_F(SkinnedMeshTest, VertexRangesOutsideTheMeshAreRefused) {
    core::Ref<Group> skeleton(new Group());
    Group* bone = childGroup(skeleton);
    core::Ref<SkinnedMesh> mesh(skinnedMesh(bufferOf(raw, 0.01f, bias), skeleton));
    movra_test::LogCapture log;
    // Four bad ranges: one that runs past the end (3 + 2 - 1 = 4, while the last vertex is 3), a
    // negative start, a negative count, and a start so large that adding the count overflows an
    // int.
    mesh->addTransform(bone, 1, 3, 2);
    mesh->addTransform(bone, 1, -1, 2);
    mesh->addTransform(bone, 1, 0, -1);
    mesh->addTransform(bone, 1, 2147483647, 2);
    EXPECT_TRUE(log.contains("SkinnedMesh: vertices 3 to 4 are outside the mesh's 4 vertices\n"));
    // A refused range leaves no trace: the bone is not listed either, so the check comes before
    // anything is stored.
    EXPECT_EQ(mesh->bones.size, 0);
    EXPECT_EQ(mesh->influences.size, 0);
    mesh->addTransform(bone, 1, 0, 4);
    EXPECT_EQ(mesh->influences.size, 4);
    mesh->animate(1);
    expectNear(drawn(mesh, 3), rest[3], 2.0f * mesh->getVertexBuffer()->positionScale, 3);
}

TEST_F(SkinnedMeshTest, BonesAreListedOnceAndReportTheirVertices) {
    core::Ref<Group> skeleton(new Group());
    skeleton->setUserID(7);
    Group* bone = childGroup(skeleton);
    bone->setUserID(8);
    Group* other = childGroup(skeleton);
    other->setUserID(9);
    // 24 zeros make 8 vertices, enough for the bindings to vertices 4 and 7 below.
    std::vector<short> eight(24, 0);
    core::Ref<SkinnedMesh> mesh(skinnedMesh(bufferOf(eight, 1.0f, nullptr), skeleton));

    movra_test::LogCapture log;
    debug->levelMask = 0x1000;
    mesh->addTransform(bone, 2, 4, 1);
    // The same bone again with another weight and vertex. It must add an influence but no second
    // entry in bones.
    mesh->addTransform(bone, 5, 7, 1);
    mesh->addTransform(other, 1, 4, 1);
    EXPECT_EQ(mesh->bones.size, 2);
    std::string text = log.text();
    int lines = 0;
    // Counts the matches by restarting the search one character after each hit. Two are expected
    // for this bone because the line is written for each addTransform call, even when the bone is
    // already listed.
    for (size_t at = text.find("(skeleton : 7) add bone 8 \n"); at != std::string::npos;
         at = text.find("(skeleton : 7) add bone 8 \n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2);

    core::Vector<render::WeightData> out;
    // Vertex 4 is also bound to the other bone, whose weight of 1 must not appear in this bone's
    // list.
    ASSERT_EQ(mesh->getBoneVertices(bone, out), 2);
    EXPECT_EQ(out[0].firstVertex, 4);
    EXPECT_EQ(out[0].weight, 2);
    EXPECT_EQ(out[0].vertexCount, 1);
    EXPECT_EQ(out[1].firstVertex, 7);
    EXPECT_EQ(out[1].weight, 5);

    core::Ref<Group> stranger(new Group());
    stranger->setUserID(33);
    // An unknown bone gives 0 and also empties out, which still held the two entries from the call
    // before.
    EXPECT_EQ(mesh->getBoneVertices(stranger, out), 0);
    EXPECT_EQ(out.size, 0);
    EXPECT_TRUE(log.contains("SkinnedMesh does not include this bone! (ID : 33)\n"));
}

TEST_F(SkinnedMeshTest, SkeletonIsDrawnAndPickedUnderTheMesh) {
    core::Ref<headless::RecordingGraphics3D> graphics(new headless::RecordingGraphics3D());
    core::Ref<Group> skeleton(new Group());
    skeleton->setTranslation(0, 1, 0);
    Group* bone = childGroup(skeleton);
    bone->setTranslation(0, 0, 2);
    // A plain mesh carried by the bone, far from the skinned mesh's own vertices.
    std::vector<short> far = {100, 100, 0, 110, 100, 0, 100, 110, 0};
    Mesh* carried = new Mesh(bufferOf(far, 1.0f, nullptr), oneTriangle()[0]);
    bone->addChild(carried);
    core::Ref<SkinnedMesh> mesh(skinnedMesh(bufferOf(raw, 0.01f, bias), skeleton));

    // The skeleton adds (0, 1, 0) and the bone (0, 0, 2), so the carried mesh is drawn at (1, 2,
    // 3) + (0, 1, 2) = (1, 3, 5), after the skinned mesh itself.
    slm::mat4 model = slm::translate(slm::vec3(1, 2, 3));
    mesh->render(graphics, &model, 0xFFFF);
    ASSERT_EQ(graphics->renders.size(), 2u);
    EXPECT_EQ(graphics->renders[0].vertexBuffer, mesh->getVertexBuffer());
    EXPECT_EQ(graphics->renders[0].model, model);
    EXPECT_EQ(graphics->renders[1].vertexBuffer, carried->getVertexBuffer());
    EXPECT_EQ(graphics->renders[1].model, slm::translate(slm::vec3(1, 3, 5)));

    // Hidden with the mesh.
    graphics->renders.clear();
    mesh->renderingEnabled = false;
    mesh->render(graphics, &model, 0xFFFF);
    EXPECT_EQ(graphics->renders.size(), 0u);

    render::RayIntersection result;
    float hit = 0.0f;
    // Under the skeleton the carried triangle's box spans 100 to 110 in x and 101 to 111 in y, so
    // this ray hits the box. It misses the triangle, whose slanted edge is x + y = 211 while the
    // ray has 212, which is why the pick asks for boxes alone.
    float origin[3] = {106, 106, 100};
    float direction[3] = {0, 0, -200};
    slm::mat4 identity(1.0f);
    // The mesh is still switched off for rendering at this point, so the hit also shows that
    // picking does not depend on that flag.
    EXPECT_TRUE(mesh->pick(-1, origin, direction, &result, &identity, Mesh::PICK_BOX_ONLY, &hit));
    EXPECT_EQ(result.node, carried);
    float miss[3] = {-50, -50, 100};
    EXPECT_FALSE(mesh->pick(-1, miss, direction, &result, &identity, Mesh::PICK_BOX_ONLY, &hit));

    graphics->releaseDefaultObjects();
}

TEST_F(SkinnedMeshTest, SkeletonIsReferencedLastAndDuplicatesCarryNoSkin) {
    core::Ref<Group> skeleton(new Group());
    Group* bone = childGroup(skeleton);
    core::Ref<SkinnedMesh> mesh(skinnedMesh(bufferOf(raw, 0.01f, bias), skeleton));
    mesh->addTransform(bone, 1, 0, 4);
    core::Vector<render::Object3D*> references;
    // Index buffer, vertex buffer, skeleton.
    ASSERT_EQ(mesh->getReferences(&references), 3);
    EXPECT_EQ(references[2], skeleton.ptr);

    core::Ref<render::Object3D> copy(mesh->duplicate());
    // The duplicate keeps its dynamic type but has no skeleton or bones. A node has one parent,
    // and the skeleton stays with the original mesh.
    auto* skinnedCopy = dynamic_cast<SkinnedMesh*>(copy.ptr);
    ASSERT_NE(skinnedCopy, nullptr);
    EXPECT_EQ(skinnedCopy->skeleton.ptr, nullptr);
    EXPECT_EQ(skinnedCopy->bones.size, 0);
    EXPECT_NE(skinnedCopy->getVertexBuffer(), mesh->getVertexBuffer());
    // Compares the raw short and not the decoded position, so even a pass that merely rescaled the
    // array would be noticed.
    short before = skinnedCopy->getVertexBuffer()->positions->shortData[0];
    skinnedCopy->animate(5);
    EXPECT_EQ(skinnedCopy->getVertexBuffer()->positions->shortData[0], before);
    EXPECT_EQ(skeleton->parent, mesh.ptr);

    // The skeleton outlives the mesh without a dangling parent.
    mesh = nullptr;
    EXPECT_EQ(skeleton->parent, nullptr);
}

TEST_F(SkinnedMeshTest, MorphingMeshKeepsItsTargetsAndDrawsAsItsBase) {
    core::Vector<core::Ref<VertexBuffer>> targets;
    targets.push_back(bufferOf(raw, 0.5f, nullptr));
    targets.push_back(bufferOf(raw, 0.25f, nullptr));
    core::Vector<core::Ref<render::Appearance>> appearances;
    appearances.push_back(core::Ref<render::Appearance>());
    VertexBuffer* base = bufferOf(raw, 0.01f, bias);
    core::Ref<render::MorphingMesh> mesh(new render::MorphingMesh(base, oneTriangle(), appearances, targets));
    ASSERT_EQ(mesh->morphTargets.size, 2);
    EXPECT_EQ(mesh->morphTargets[1].ptr, targets[1].ptr);
    EXPECT_EQ(mesh->morphWeights.size, 0);

    // One keyframe with two components, one weight for each of the two targets.
    auto* sequence = new render::KeyframeSequence(1, 2, render::KeyframeSequence::LINEAR);
    float weights[2] = {1.0f, 0.0f};
    sequence->setKeyframe(0, 0, weights);
    mesh->addAnimationTrack(new render::AnimationTrack(new render::AnimationController(), sequence,
                                                       render::AnimationTrack::MORPH_WEIGHTS));
    render::AnimationTrack::animateTracks(mesh, 0);
    // The weights track leaves the mesh as it was: same base buffer, same scale, and no weights
    // stored.
    EXPECT_EQ(mesh->getVertexBuffer(), base);
    EXPECT_EQ(base->positionScale, 0.01f);
    EXPECT_EQ(mesh->morphWeights.size, 0);

    core::Ref<render::Object3D> copy(mesh->duplicate());
    // Compares exact types, because a dynamic_cast to Mesh would also accept a MorphingMesh.
    EXPECT_EQ(typeid(*copy), typeid(Mesh));
}

} // namespace
