// Merging meshes into the accumulators, making meshes of them, and the quarter turns.

#include "Primitives.h"
#include "PrimitivesFixture.h"

#include "core/Debug.h"
#include "render/Graphics3D.h"
#include "render/TriangleListArray.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using movra_test::normalsOf;
using movra_test::positionsOf;
using movra_test::texCoordsOf;
using movra_test::Triple;

// Plain description of a mesh for makeMesh. The defaults give scale 1, bias 0 and three texture
// components, and an empty texCoords or normals leaves that array off the vertex buffer.
struct MeshData {
    std::vector<short> positions; // three a vertex
    float positionScale = 1.0f;
    float positionBias[3] = {0.0f, 0.0f, 0.0f};
    std::vector<short> texCoords;
    int texComponents = 3;
    float texScale = 1.0f;
    float texBias[2] = {0.0f, 0.0f};
    std::vector<short> normals;
    std::vector<unsigned short> indices; // empty: 0 ... n-1
};

class PrimitivesTest : public movra_test::PrimitivesFixture {
protected:
    core::Ref<render::Mesh> makeMesh(const MeshData& data) {
        int n = static_cast<int>(data.positions.size() / 3);
        core::Ref<render::VertexBuffer> buffer =
            render::Graphics3D::createNewVertexBuffer(renderer, render::VertexBuffer::USAGE_STATIC);
        core::Ref<render::VertexArray> positions = new render::VertexArray(n, 3, 2, 0);
        positions->set(n, data.positions.data());
        buffer->setPositions(positions, data.positionScale, data.positionBias);
        if (!data.texCoords.empty()) {
            // Texture vertices are counted by their own component count: 8 values at 2 components
            // make 4, 9 values at 3 make 3.
            int m = static_cast<int>(data.texCoords.size()) / data.texComponents;
            core::Ref<render::VertexArray> tex = new render::VertexArray(m, data.texComponents, 2, 0);
            tex->set(m, data.texCoords.data());
            buffer->setTexCoords(0, tex, data.texScale, data.texBias);
        }
        if (!data.normals.empty()) {
            core::Ref<render::VertexArray> normals = new render::VertexArray(n, 3, 2, 0);
            normals->set(n, data.normals.data());
            buffer->setNormals(normals);
        }
        // Copied because data is const and an empty list is filled here: three vertices get 0, 1,
        // 2, one triangle in vertex order.
        std::vector<unsigned short> indices = data.indices;
        if (indices.empty())
            for (int i = 0; i < n; ++i)
                indices.push_back(static_cast<unsigned short>(i));
        core::Ref<render::IndexBuffer> triangles = new render::TriangleListArray(
            static_cast<int>(indices.size()), indices.data(), render::IndexBuffer::USAGE_STATIC);
        return new render::Mesh(buffer, triangles);
    }

    static std::vector<short> values(const core::Vector<short>& v) {
        return std::vector<short>(v.data, v.data + v.size);
    }
};

// One vertex triangle of a Primitives mesh, with a scale and bias that merging ignores.
MeshData primitivesTriangle(short x0) {
    MeshData data;
    data.positions = {x0, 5, 7, 100, 0, 0, 0, 100, 0};
    // If AddMesh applied this scale and the bias, x 20 would come out as 20 times 0.1 + 3 = 5; the
    // tests expect the raw 20.
    data.positionScale = 0.1f;
    data.positionBias[0] = 3.0f;
    data.texCoords = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    data.normals = {0, 0, 120, 0, 0, 120, 0, 0, 120};
    return data;
}

// Up to scale 1.0 the stored shorts are taken as they are and only the offset is added. The scale
// argument changes nothing: at 1.0, 0.5 and 0.01 the second vertex stays 100 away from the third
// in x. The y offset -100 turns 5, 0, 100 into -95, -100, 0.
TEST_F(PrimitivesTest, AddMeshAtScaleOneOrBelowCopiesAPrimitivesMeshOffsetAndTruncatedWithoutNormals) {
    struct Case {
        const char* what;
        short x0;
        float x, scale;
        short expectedX[3];
    };
    // Truncation works on the sum: -20 + 0.5 = -19.5 gives -19, where rounding down would give
    // -20. The other two vertices, 100.5 and 0.5, lose the half.
    const Case cases[] = {
        {"scale exactly 1.0", 20, 0.0f, 1.0f, {20, 100, 0}},
        {"-20 + 0.5 truncates toward zero", -20, 0.5f, 1.0f, {-19, 100, 0}},
        {"20 + 0.5", 20, 0.5f, 0.5f, {20, 100, 0}},
        {"a whole offset moves exactly", 20, 300.0f, 0.01f, {320, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Primitives builder;
        builder.AddMesh(makeMesh(primitivesTriangle(c.x0)), c.x, -100.0f, 0.0f, c.scale, true);
        EXPECT_EQ(values(builder.positions), (std::vector<short>{c.expectedX[0], -95, 7, c.expectedX[1], -100,
                                                                 0, c.expectedX[2], 0, 0}));
        EXPECT_EQ(values(builder.texCoords), (std::vector<short>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_EQ(builder.normals.size, 0) << "no normals whatever withNormals says";
    }
}

// Above 1.0 the mesh is unrolled: each index fetches its vertex, applies the mesh's own scale and
// bias, multiplies by the scale argument and then adds the offset. The offset is therefore in
// final units: 1000 adds 1000 to z, not 100000.
TEST_F(PrimitivesTest, AddMeshAboveScaleOneTakesOneVertexPerIndexScaledWithRoundedTextureCoordinates) {
    // Four vertices, twelve indices. Texture values 4 and 6 at scale 0.001 are 0.004 and
    // 0.006: at scale 100 they round to 0 and 1.
    MeshData data;
    data.positions = {1, 2, 3, -1, 0, 0, 0, 4, 0, 10, 10, 10};
    data.positionScale = 0.5f;
    data.positionBias[0] = 1.0f;
    data.positionBias[1] = -1.0f;
    data.texCoords = {4, 6, 6, 4, 10, 0, 0, 10};
    data.texComponents = 2;
    data.texScale = 0.001f;
    data.normals = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Each of the four vertices is used three times, so a copy by vertex would give 12 position
    // values and not 36.
    data.indices = {0, 1, 2, 0, 2, 3, 3, 2, 1, 1, 0, 3};
    Primitives builder;
    builder.AddMesh(makeMesh(data), 0.0f, 0.0f, 1000.0f, 100.0f, true);
    ASSERT_EQ(builder.positions.size, 36) << "12 indices give 12 vertices";
    ASSERT_EQ(builder.texCoords.size, 36);
    ASSERT_EQ(builder.normals.size, 36);
    // Index 0: ((1 0.5 + 1) 100, (2 0.5 - 1) 100, 3 0.5 100 + 1000).
    EXPECT_EQ(builder.positions[0], 150);
    EXPECT_EQ(builder.positions[1], 0);
    EXPECT_EQ(builder.positions[2], 1150);
    // Index 1: (-1 0.5 + 1) 100 = 50, and -1 100 = -100.
    EXPECT_EQ(builder.positions[3], 50);
    EXPECT_EQ(builder.positions[4], -100);
    EXPECT_EQ(builder.texCoords[0], 0) << "0.004 at scale 100";
    EXPECT_EQ(builder.texCoords[1], 1) << "0.006 at scale 100";
    EXPECT_EQ(builder.texCoords[3], 1);
    EXPECT_EQ(builder.texCoords[4], 0);
    // The source has two texture components while the accumulator holds three a vertex, so the gap
    // is filled with 0.
    for (int v = 0; v < 12; ++v)
        EXPECT_EQ(builder.texCoords[3 * v + 2], 0) << "the third component is always 0";
    // The last vertex is index 3, its normal unchanged.
    EXPECT_EQ(builder.normals[33], 10);
    EXPECT_EQ(builder.normals[35], 12);
}

// A triangle goes in whole or not at all. In the first case 32000 + 1 still fits and the next
// vertex, 32768, does not; a cut at the vertex would leave 12 values, and 9 shows that the
// triangle was dropped as a unit.
TEST_F(PrimitivesTest, AddMeshRefusesTheTriangleThatWouldLeaveTheSixteenBitRangeAndTheRestOfTheMesh) {
    struct Case {
        const char* what;
        MeshData data;
        float x, scale;
    };
    MeshData two = primitivesTriangle(0);
    two.positions.insert(two.positions.end(), {32000, 0, 0, 32767, 0, 0, 32000, 100, 0});
    two.texCoords.insert(two.texCoords.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0});
    two.normals.insert(two.normals.end(), {0, 0, 120, 0, 0, 120, 0, 0, 120});
    // This copy uses scale 1 and bias 0, so its first triangle reaches 100 times 100 = 10000 and
    // fits, while 32000 times 100 is far outside.
    MeshData loaded = two;
    loaded.positionScale = 1.0f;
    loaded.positionBias[0] = 0.0f;
    const Case cases[] = {
        {"Primitives mode, 32767 + 1", two, 1.0f, 1.0f},
        {"loaded-model mode, 327 cells at scale 100", loaded, 0.0f, 100.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Primitives builder;
        movra_test::LogCapture log;
        builder.AddMesh(makeMesh(c.data), c.x, 0.0f, 0.0f, c.scale, false);
        EXPECT_EQ(builder.positions.size, 9) << "the first triangle stays, the second is cut";
        EXPECT_EQ(builder.texCoords.size, 9);
        EXPECT_TRUE(log.contains("WARNING |")) << log.text();
        EXPECT_TRUE(log.contains("leaves the 16-bit range")) << log.text();
        for (int i = 0; i < builder.positions.size; ++i)
            EXPECT_LT(builder.positions[i], 32000) << "nothing wrapped";
    }
}

// GetMesh reads the accumulators without emptying them, so a builder can be asked again, and each
// call makes its own buffer and arrays. Two triangles of three vertices with three values each
// give the 18.
TEST_F(PrimitivesTest, GetMeshMakesAPrimitivesMeshAndTwoCallsGiveEqualIndependentMeshes) {
    Primitives builder;
    builder.AddMesh(makeMesh(primitivesTriangle(0)), 0.0f, 0.0f, 0.0f, 1.0f, false);
    builder.AddMesh(makeMesh(primitivesTriangle(0)), 0.0f, 0.0f, 100.0f, 1.0f, false);
    core::Ref<render::Mesh> first = builder.GetMesh(0.01f, false);
    core::Ref<render::Mesh> second = builder.GetMesh(0.01f, false);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(builder.positions.size, 18) << "the accumulators keep their data";
    EXPECT_EQ(builder.texCoords.size, 18);

    render::VertexBuffer* buffer = first->getVertexBuffer();
    EXPECT_NE(buffer, second->getVertexBuffer());
    EXPECT_NE(buffer->positions.ptr, second->getVertexBuffer()->positions.ptr);
    EXPECT_EQ(buffer->graphics, renderer.ptr);
    EXPECT_EQ(buffer->positions->componentCount, 3);
    EXPECT_EQ(buffer->positions->componentSize, 2);
    EXPECT_FLOAT_EQ(buffer->positionScale, 0.01f);
    EXPECT_EQ(buffer->positionBias[0], 0.0f);
    EXPECT_EQ(buffer->colors.ptr, nullptr);
    ASSERT_EQ(buffer->texCoords.size, 1);
    EXPECT_FLOAT_EQ(buffer->texCoords[0]->scale, 0.01f);
    EXPECT_EQ(buffer->texCoords[0]->array->componentCount, 3);
    ASSERT_EQ(first->getSubmeshCount(), 1);
    EXPECT_EQ(first->getAppearance(0), nullptr);
    render::IndexBuffer* indices = first->getIndexBuffer(0);
    EXPECT_EQ(indices->primitiveType, render::IndexBuffer::TRIANGLE_LIST);
    ASSERT_EQ(indices->getIndexCount(), 6);
    // Accumulated vertices are not shared between triangles, so the index list just counts up.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(indices->indices[i], i);

    EXPECT_EQ(positionsOf(first), positionsOf(second));
    EXPECT_EQ(positionsOf(first)[3], (Triple{0, 5, 107}));
    EXPECT_EQ(texCoordsOf(first), texCoordsOf(second));
    // Generated: both triangles face +z.
    std::vector<Triple> normals = normalsOf(first);
    ASSERT_EQ(normals.size(), 6u);
    // Only the sign is checked: with corners (0, 5, 7), (100, 0, 0) and (0, 100, 0) the cross
    // product of the edges is (700, 700, 9500), so the normal leans slightly off z.
    for (const Triple& n : normals)
        EXPECT_GT(n[2], 0);

    // Changing one mesh leaves the other alone.
    buffer->positions->shortData[0] = 99;
    EXPECT_EQ(second->getVertexBuffer()->positions->shortData[0], 0);
}

TEST_F(PrimitivesTest, GetMeshTakesGivenNormalsAndGeneratesThemWhenTheyDoNotCoverEveryVertex) {
    MeshData data;
    data.positions = {0, 0, 0, 100, 0, 0, 0, 100, 0};
    data.texCoords = {0, 0, 0, 0, 0, 0};
    data.texComponents = 2;
    data.normals = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    Primitives builder;
    builder.AddMesh(makeMesh(data), 0.0f, 0.0f, 0.0f, 100.0f, true);
    // The Ref returned by GetMesh lives to the end of this statement, long enough for normalsOf to
    // copy.
    std::vector<Triple> given = normalsOf(builder.GetMesh(0.01f, true));
    EXPECT_EQ(given, (std::vector<Triple>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));

    // A Primitives mesh adds no normals: the batch no longer has one for every vertex.
    builder.AddMesh(makeMesh(primitivesTriangle(0)), 0.0f, 0.0f, 0.0f, 1.0f, true);
    movra_test::LogCapture log;
    // Now 6 vertices face 3 normals. Asking for the stored normals then falls back to generating
    // the whole set, so even vertex 0 loses its (1, 2, 3).
    std::vector<Triple> generated = normalsOf(builder.GetMesh(0.01f, true));
    EXPECT_TRUE(log.contains("normals are generated")) << log.text();
    ASSERT_EQ(generated.size(), 6u);
    EXPECT_EQ(generated[0], (Triple{0, 0, 120})) << "generated from the triangle";
}

TEST_F(PrimitivesTest, GetMeshOnEmptyAccumulatorsGivesNoMesh) {
    Primitives builder;
    EXPECT_EQ(builder.GetMesh(0.01f, false).ptr, nullptr);
    EXPECT_EQ(builder.GetMesh(0.01f, true).ptr, nullptr);
    // Pushed in directly because AddMesh adds whole triangles; two values do not make up one
    // vertex of three.
    builder.positions.push_back(1);
    builder.positions.push_back(2);
    EXPECT_EQ(builder.GetMesh(0.01f, false).ptr, nullptr) << "less than one vertex";
}

TEST_F(PrimitivesTest, GenerateNormalsSetsOneNormalPerVertexOnTheBuffer) {
    MeshData flat = primitivesTriangle(0);
    // All at z 7, so the edges (100, 0, 0) and (0, 100, 0) give a normal straight along z and the
    // checks for 0 can be exact.
    flat.positions = {0, 0, 7, 100, 0, 7, 0, 100, 7};
    core::Ref<render::Mesh> mesh = makeMesh(flat);
    render::VertexBuffer* buffer = mesh->getVertexBuffer();
    // Cleared first, since building the mesh may have set it; true afterwards comes from
    // GenerateNormals.
    buffer->changed = false;
    Primitives::GenerateNormals(buffer, mesh->getIndexBuffer(0), buffer->positions);
    EXPECT_TRUE(buffer->changed);
    std::vector<Triple> normals = normalsOf(mesh);
    ASSERT_EQ(normals.size(), 3u);
    for (const Triple& n : normals) {
        EXPECT_EQ(n[0], 0);
        EXPECT_EQ(n[1], 0);
        EXPECT_GT(n[2], 80);
    }
}

// In a cell of 100, turn 1 maps (x, z) to (100 - z, x), turn 2 to (100 - x, 100 - z) and turn 3 to
// (z, 100 - x). The multipliers come after the turn, on the new axes: with k 2,1,1 turn 1 makes
// (100, 20) into (80, 100) and then (160, 100).
TEST(RotateVertex, TurnsAboutTheCellCentreAndStretchesByTheMultipliers) {
    struct Case {
        short k[3];
        int turn;
        Triple expected;
    };
    const Case cases[] = {
        {{1, 1, 1}, 0, {100, 0, 20}},      {{1, 1, 1}, 1, {80, 0, 100}},  {{1, 1, 1}, 2, {0, 0, 80}},
        {{1, 1, 1}, 3, {20, 0, 0}},        {{2, 1, 1}, 0, {200, 0, 20}},  {{2, 1, 1}, 1, {160, 0, 100}},
        {{2, 1, 1}, 2, {0, 0, 80}},        {{2, 1, 1}, 3, {40, 0, 0}},    {{1, 3, 1}, 1, {80, 0, 100}},
        {{400, 1, 1}, 0, {-25536, 0, 20}}, // 40000 wraps in 16 bits
        {{1, 1, 1}, 4, {-7, -7, -7}},      {{1, 1, 1}, -1, {-7, -7, -7}},
    };
    for (const Case& c : cases) {
        const short source[6] = {1, 1, 1, 100, 0, 20};
        // Filled with -7 so that an untouched element shows: turns 4 and -1 write nothing, and
        // vertex 0 is left alone when the index is 1.
        short destination[6] = {-7, -7, -7, -7, -7, -7};
        Primitives::RotateVertex(1, source, destination, c.k[0], c.k[1], c.k[2], c.turn);
        EXPECT_EQ((Triple{destination[3], destination[4], destination[5]}), c.expected)
            << "turn " << c.turn << " k " << c.k[0] << "," << c.k[1] << "," << c.k[2];
        EXPECT_EQ(destination[0], -7) << "only vertex 1 is written";
    }
    // The height is multiplied and never moved by a turn.
    const short tall[3] = {0, 30, 0};
    short out[3] = {0, 0, 0};
    for (int turn = 0; turn < 4; ++turn) {
        Primitives::RotateVertex(0, tall, out, 1, 2, 1, turn);
        EXPECT_EQ(out[1], 60);
    }
}

} // namespace
