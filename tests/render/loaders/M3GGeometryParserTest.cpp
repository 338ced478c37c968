/*
 * Builds M3G files record by record in memory, loads them and checks either the resulting render
 * objects or the exact text of the load error. The order of the records matters: adding one
 * returns the file index by which later records refer to it, and index 1 is the header, so the
 * first added record is 2. Records that another record takes up do not appear among the loaded
 * roots, which is why the tests count roots before they look at them. Helpers that prepare a quad
 * mesh or a skeleton give fixed indices, and the tests build on those numbers. The last tests also
 * write files to a folder, to follow references from one file into another.
 */
#include "M3GFixture.h"

#include "render/Group.h"
#include "render/Mesh.h"
#include "render/MorphingMesh.h"
#include "render/SkinnedMesh.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "render/loaders/M3G_Loader.h"

#include <vector>

using namespace loader_test;

namespace {

typedef M3GScenes S;

// Casts through unsigned char so that expected values can be written as 0 to 255: a stored byte
// 0xFA compares as 250, not as -6. The array must not be null.
std::vector<int> bytesOf(const render::VertexArray* array) {
    std::vector<int> values;
    for (int i = 0; i < array->byteData.size; ++i)
        values.push_back(static_cast<unsigned char>(array->byteData[i]));
    return values;
}

// The 16-bit counterpart of bytesOf: 0xFFFA compares as 65530, not as -6. An array of byte
// components keeps its values in byteData, so the test has to pick the helper that matches the
// component size.
std::vector<int> shortsOf(const render::VertexArray* array) {
    std::vector<int> values;
    for (int i = 0; i < array->shortData.size; ++i)
        values.push_back(static_cast<unsigned short>(array->shortData[i]));
    return values;
}

// Takes the base class, so what a mesh returns from getIndexBuffer can be passed without a cast.
// The values are not converted, so index 65535 has to be held as a positive number to match.
std::vector<int> indicesOf(const render::IndexBuffer* buffer) {
    std::vector<int> values;
    for (int i = 0; i < buffer->indices.size; ++i)
        values.push_back(buffer->indices[i]);
    return values;
}

// Four vertices of 16-bit positions.
const std::vector<int> QUAD = {0, 0, 0, 10, 0, 0, 0, 10, 0, 10, 10, 0};

// Adds nothing to the fixture and just names the suite. GoogleTest makes a new fixture object for
// each test, so no roots carry over from one test to the next.
class M3GGeometryParserTest : public M3GFixture {};

// With encoding 1 each vertex is stored as the difference from the one before, per component:
// 10,20 then 1,2 then 1,2 gives 10,20, 11,22 and 12,24. The sums wrap in the component's width:
// 250 + 10 = 260 becomes 4 in a byte, and 65530 + 10 = 65540 becomes 4 in 16 bits. Encoding 0
// stores the values as they are.
TEST_F(M3GGeometryParserTest, VertexArraysUndoTheirDeltasInTheirWidth) {
    M3GBuilder file;
    file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(1, 2, {10, 20, 1, 2, 1, 2}, 1));
    file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(1, 2, {250, 0, 10, 0}, 1));
    file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(2, 2, {65530, 7, 10, 1}, 1));
    file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(2, 3, {1, 2, 3, 4, 5, 6}, 0, 77));
    load(file);
    // No record refers to another here, so all four arrays stay roots, in file order.
    ASSERT_EQ(4, objects.size);
    EXPECT_EQ((std::vector<int>{10, 20, 11, 22, 12, 24}), bytesOf(root<render::VertexArray>(0)));
    EXPECT_EQ((std::vector<int>{250, 0, 4, 0}), bytesOf(root<render::VertexArray>(1)));
    EXPECT_EQ((std::vector<int>{65530, 7, 4, 8}), shortsOf(root<render::VertexArray>(2)));
    render::VertexArray* plain = root<render::VertexArray>(3);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), shortsOf(plain));
    // Six values at three components each make two vertices.
    EXPECT_EQ(2, plain->getVertexCount());
    EXPECT_EQ(3, plain->componentCount);
    EXPECT_EQ(2, plain->componentSize);
    EXPECT_EQ(77, plain->userID);
}

// Each row breaks one field of the record. The first is written field by field, with component
// size 1, three components, encoding 0 and a vertex count of 0. The rows of one and five
// components lie just outside the accepted range of 2 to 4.
TEST_F(M3GGeometryParserTest, VertexArrayRecordsAreChecked) {
    struct Case {
        const char* name;
        M3GRecord record;
        const char* message;
    } cases[] = {
        {"no vertices", M3GRecord().object3D().byte(1).byte(3).byte(0).u16(0),
         "Zero vertex count in vertex array."},
        {"one component", S::vertexArray(1, 1, {1, 2}), "Component Count out of range."},
        {"five components", S::vertexArray(1, 5, {1, 2, 3, 4, 5}), "Component Count out of range."},
        {"4-byte components", S::vertexArray(4, 2, {1, 2}), "Component size out of range."},
        {"encoding 2", S::vertexArray(1, 2, {1, 2}, 2), "Invalid component encoding"},
    };
    // Each row gets a file of its own, so one failure cannot hide or cause another. The trace adds
    // the row's name to a failed check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M3GBuilder file;
        file.add(M3GScenes::VERTEX_ARRAY, c.record);
        EXPECT_EQ(c.message, errorOf(file));
    }
}

// One buffer uses all the roles and a second shares its positions and colours, to show both how
// the fields arrive and that a shared array stays shared.
TEST_F(M3GGeometryParserTest, VertexBuffersTakeTheirArrays) {
    M3GBuilder file;
    uint32_t positions = file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(2, 3, QUAD));
    uint32_t normals =
        file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(1, 3, {0, 0, 127, 0, 0, 127, 0, 0, 127, 0, 0, 127}));
    uint32_t colors =
        file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(1, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    uint32_t uv = file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(2, 2, {0, 0, 1, 0, 0, 1, 1, 1}));
    float bias[3] = {1, 2, 3};
    // A texture coordinate entry is the array's index, its bias and its scale. The first entry
    // refers to index 0, which stands for no array, so the second must end up in unit 1 and not
    // move down to unit 0.
    file.add(M3GScenes::VERTEX_BUFFER,
             S::vertexBuffer(positions, normals, colors, {{0, {0, 0, 0}, 1}, {uv, {0.5f, 0.25f, 0}, 2}}, 0.5f,
                             bias, 0x11223344u));
    // Index 0 for the normals means the buffer has none.
    file.add(M3GScenes::VERTEX_BUFFER, S::vertexBuffer(positions, 0, colors));
    load(file);
    // The four arrays are held by the buffers, so just the two buffers are roots.
    ASSERT_EQ(2, objects.size);
    render::VertexBuffer* first = root<render::VertexBuffer>(0);
    render::VertexBuffer* second = root<render::VertexBuffer>(1);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(4, first->getVertexCount());
    EXPECT_EQ(0.5f, first->positionScale);
    EXPECT_EQ(3.0f, first->positionBias[2]);
    // The file's colour ends with alpha, while the engine's starts with it: 0x11223344 has alpha
    // 0x44 in its low byte, which moves to the top and gives 0x44112233.
    EXPECT_EQ(0x44112233u, first->defaultColor);
    ASSERT_NE(nullptr, first->normals.get());
    EXPECT_EQ(3, first->normals->componentCount);

    // Three colour components become four with alpha 255, and the widened
    // array takes the file index: the second buffer gets the same one.
    ASSERT_NE(nullptr, first->colors.get());
    EXPECT_EQ(4, first->colors->componentCount);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 11, 12, 255}),
              bytesOf(first->colors));
    // Compares pointers, not contents: two separately widened copies would have equal bytes but
    // fail here.
    EXPECT_EQ(first->colors.get(), second->colors.get());

    // Texture coordinate index 0 leaves its unit empty; the next keeps its unit.
    ASSERT_EQ(2, first->texCoords.size);
    // Accepts either form of an empty unit: no entry at all, or an entry without an array.
    EXPECT_TRUE(!first->texCoords[0] || !first->texCoords[0]->array);
    ASSERT_NE(nullptr, first->texCoords[1].get());
    EXPECT_EQ(2.0f, first->texCoords[1]->scale);
    EXPECT_EQ(0.25f, first->texCoords[1]->bias[1]);
}

// The first five rows have four vertices like the quad, so the vertex count cannot be what fails,
// for example 16 values at four components. The last three have a valid component size and count
// but another number of vertices: 9 / 3 = 3 normals, 20 / 4 = 5 colours and 4 / 2 = 2 texture
// coordinates against four positions.
TEST_F(M3GGeometryParserTest, VertexBufferArraysMustFitTheirRoles) {
    struct Case {
        const char* name;
        std::vector<int> values;
        unsigned size, count;
        const char* role;
        const char* message;
    } cases[] = {
        {"16-bit colours",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         2,
         3,
         "colors",
         "Referenced colors object does not have correct component type. Should be 1."},
        {"two-component colours",
         {1, 2, 3, 4, 5, 6, 7, 8},
         1,
         2,
         "colors",
         "Component count is not 3 or 4 in colors data."},
        {"two-component positions",
         {1, 2, 3, 4, 5, 6, 7, 8},
         2,
         2,
         "positions",
         "Component count is not 3 in positions data."},
        {"two-component normals",
         {1, 2, 3, 4, 5, 6, 7, 8},
         1,
         2,
         "normals",
         "Component count is not 3 in normals data."},
        {"four-component texture coordinates",
         {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 5, 6, 7, 8},
         2,
         4,
         "uv",
         "Component count is not 2 or 3 in texture coordinate data."},
        {"three normals for four positions",
         {0, 0, 1, 0, 0, 1, 0, 0, 1},
         1,
         3,
         "normals",
         "Vertex arrays of VertexBuffer do not have the same vertex count."},
        {"five colours for four positions",
         {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4},
         1,
         4,
         "colors",
         "Vertex arrays of VertexBuffer do not have the same vertex count."},
        {"two texture coordinates for four positions",
         {0, 0, 1, 1},
         2,
         2,
         "uv",
         "Vertex arrays of VertexBuffer do not have the same vertex count."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M3GBuilder file;
        uint32_t quad = file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(2, 3, QUAD));
        uint32_t array = file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(c.size, c.count, c.values));
        std::string role = c.role;
        // The array under test replaces the quad just for the positions role; in the other roles
        // the quad supplies the four vertices to compare with.
        uint32_t positions = role == "positions" ? array : quad;
        file.add(M3GScenes::VERTEX_BUFFER,
                 S::vertexBuffer(positions, role == "normals" ? array : 0, role == "colors" ? array : 0,
                                 role == "uv" ? std::vector<S::TextureCoordinates>{{array, {0, 0, 0}, 1}}
                                              : std::vector<S::TextureCoordinates>{}));
        EXPECT_EQ(c.message, errorOf(file));
    }
}

// A strip of n indices gives n - 2 triangles, and strips are not joined: lengths 3 and 4 give 1 +
// 2 = 3 triangles, or 9 indices. Encodings 129, 128 and 130 store the indices as bytes, 32-bit and
// 16-bit values, and all three must end in the same kind of list. 65535 is the largest index that
// fits 16 bits and has to come through unchanged.
TEST_F(M3GGeometryParserTest, StripArraysBecomeTriangleLists) {
    M3GBuilder file;
    file.add(M3GScenes::TRIANGLE_STRIP_ARRAY, S::triangleStrips(129, {0, 1, 2, 3, 4, 5, 6}, {3, 4}, 99));
    file.add(M3GScenes::TRIANGLE_STRIP_ARRAY, S::triangleStrips(128, {65535, 0, 1}, {3}));
    file.add(M3GScenes::TRIANGLE_STRIP_ARRAY, S::triangleStrips(130, {9, 8, 7, 6}, {4}));
    load(file);
    ASSERT_EQ(3, objects.size);
    render::TriangleListArray* list = root<render::TriangleListArray>(0);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(render::IndexBuffer::TRIANGLE_LIST, list->primitiveType);
    // The second strip's second triangle turns round to keep the winding.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 5, 4}), indicesOf(list));
    // The strip's Object3D part stays with the strip.
    EXPECT_EQ(0, list->userID);
    EXPECT_EQ((std::vector<int>{65535, 0, 1}), indicesOf(root<render::TriangleListArray>(1)));
    // The strip 9,8,7,6 gives 9,8,7 and then 8,7,6 in reverse order as 6,7,8.
    EXPECT_EQ((std::vector<int>{9, 8, 7, 6, 7, 8}), indicesOf(root<render::TriangleListArray>(2)));
}

// The implicit encodings 0 and 2 carry a start index in place of an index list, so those records
// are written by hand. In the row with lengths 0 and 3 the sum matches the three indices, so the
// zero length itself has to be caught. In the wrapping row 0xFFFFFFFF + 4 is 3 in 32 bits, which
// equals the index count, so a plain 32-bit sum would let it pass.
TEST_F(M3GGeometryParserTest, StripArrayRecordsAreChecked) {
    struct Case {
        const char* name;
        M3GRecord record;
        const char* message;
    } cases[] = {
        {"index 65536", S::triangleStrips(128, {65536, 0, 1}, {3}),
         "Too big data in triangle strip. Values must be in range -32768 ... 32767"},
        {"implicit 16-bit", M3GRecord().object3D().byte(2).u16(0).u32Array({3}),
         "Unsupported encoding in TriangleStripArray."},
        {"implicit 32-bit", M3GRecord().object3D().byte(0).u32(0).u32Array({3}),
         "Unsupported encoding in TriangleStripArray."},
        {"encoding 131", M3GRecord().object3D().byte(131).u32Array({3}),
         "Unsupported encoding in TriangleStripArray."},
        {"no strips", S::triangleStrips(129, {0, 1, 2}, {}), "Strip Lengths are 0 in TriangleStripArray."},
        {"no raw indices", S::triangleStrips(128, {}, {3}), "Raw indices length is 0 in TriangleStripArray."},
        {"no byte indices", S::triangleStrips(129, {}, {3}),
         "Byte indices length is 0 in TriangleStripArray."},
        {"no 16-bit indices", S::triangleStrips(130, {}, {3}),
         "Uint16 indices length is 0 in TriangleStripArray."},
        {"a strip of length 0", S::triangleStrips(129, {0, 1, 2}, {0, 3}),
         "Strip length is 0 in TriangleStripArray."},
        {"lengths short of the indices", S::triangleStrips(129, {0, 1, 2, 3}, {3}),
         "Strip lengths do not add up to the index count in TriangleStripArray."},
        {"lengths beyond the indices", S::triangleStrips(129, {0, 1, 2}, {3, 3}),
         "Strip lengths do not add up to the index count in TriangleStripArray."},
        {"lengths that wrap in 32 bits", S::triangleStrips(129, {0, 1, 2}, {0xFFFFFFFFu, 4}),
         "Strip lengths do not add up to the index count in TriangleStripArray."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        M3GBuilder file;
        file.add(M3GScenes::TRIANGLE_STRIP_ARRAY, c.record);
        EXPECT_EQ(c.message, errorOf(file));
    }
}

// The records of a mesh on a quad: positions 2, buffer 3, strips 4, appearance 5.
M3GBuilder quadParts() {
    // Callers write the indices 3, 4 and 5 as literals, so the order of these records must stay as
    // it is. Further records go after them and start at 6.
    M3GBuilder file;
    uint32_t positions = file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(2, 3, QUAD));
    file.add(M3GScenes::VERTEX_BUFFER, S::vertexBuffer(positions));
    // One strip over the four vertices, which becomes two triangles.
    file.add(M3GScenes::TRIANGLE_STRIP_ARRAY, S::triangleStrips(129, {0, 1, 2, 3}, {4}));
    file.add(M3GScenes::APPEARANCE, S::appearance());
    return file;
}

// Follows one mesh record through all its parts: the Object3D fields, the transform, the node
// fields and the submeshes. The user parameter with id 1 holds a zero-terminated string, and the
// mesh takes it as its name.
TEST_F(M3GGeometryParserTest, MeshesHoldTheirBufferAndSubmeshes) {
    M3GBuilder file = quadParts();
    uint32_t other = file.add(M3GScenes::TRIANGLE_STRIP_ARRAY, S::triangleStrips(130, {3, 2, 1}, {3}));
    float t[3] = {4, 5, 6}, s[3] = {1, 1, 1}, axis[3] = {1, 0, 0};
    // The parts are appended in the order in which the loader reads them, so swapping two calls
    // would shift all the fields that follow.
    file.add(M3GScenes::MESH, M3GRecord()
                                  .object3D(8, {}, {{1, {'q', 0}}})
                                  .componentTransform(t, s, 0, axis)
                                  .node(true, false, 255, 3)
                                  .append(S::meshPart(3, {{4, 5}, {other, 5}})));
    load(file);
    // The mesh holds the buffer, both strip arrays and the appearance, directly or through its
    // submeshes, which leaves it as the one root.
    ASSERT_EQ(1, objects.size);
    render::Mesh* mesh = root<render::Mesh>();
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(8, mesh->userID);
    EXPECT_EQ(core::String("q"), mesh->getName());
    EXPECT_EQ(6.0f, mesh->translation.z);
    EXPECT_FALSE(mesh->pickingEnabled);
    EXPECT_EQ(3, mesh->scope);
    ASSERT_EQ(2, mesh->getSubmeshCount());
    EXPECT_EQ(4, mesh->getVertexBuffer()->getVertexCount());
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 2, 1}), indicesOf(mesh->getIndexBuffer(0)));
    EXPECT_NE(nullptr, dynamic_cast<render::TriangleListArray*>(mesh->getIndexBuffer(1)));
    // Both submeshes refer to record 5, so they must share one appearance object. The next check
    // rules out that the two are equal because both are null.
    EXPECT_EQ(mesh->getAppearance(0), mesh->getAppearance(1));
    EXPECT_NE(nullptr, mesh->getAppearance(0));
}

TEST_F(M3GGeometryParserTest, MeshRecordsAreChecked) {
    // Puts the mesh after the quad's records, so the rows can name 3, 4 and 5 and break one
    // reference at a time.
    auto withMesh = [](const M3GRecord& mesh) {
        M3GBuilder file = quadParts();
        file.add(M3GScenes::MESH, mesh);
        return file;
    };
    // Builds a mesh with its own positions and a single strip over all the given indices. The
    // 16-bit encoding lets a row use indices beyond a byte, such as 65535.
    auto withParts = [](std::vector<int> positions, std::vector<uint32_t> strip) {
        M3GBuilder file;
        uint32_t array = file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(2, 3, positions));
        uint32_t buffer = file.add(M3GScenes::VERTEX_BUFFER, S::vertexBuffer(array));
        uint32_t strips = file.add(M3GScenes::TRIANGLE_STRIP_ARRAY,
                                   S::triangleStrips(130, strip, {static_cast<uint32_t>(strip.size())}));
        uint32_t look = file.add(M3GScenes::APPEARANCE, S::appearance());
        file.add(M3GScenes::MESH, S::mesh(buffer, {{strips, look}}));
        return file;
    };
    // A buffer with normals but no positions. The expected message comes from the mesh, so the
    // buffer record by itself has to load.
    M3GBuilder noPositions;
    uint32_t normals =
        noPositions.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(1, 3, {0, 0, 1, 0, 0, 1, 0, 0, 1}));
    uint32_t buffer = noPositions.add(M3GScenes::VERTEX_BUFFER, S::vertexBuffer(0, normals));
    uint32_t strips =
        noPositions.add(M3GScenes::TRIANGLE_STRIP_ARRAY, S::triangleStrips(129, {0, 1, 2}, {3}));
    uint32_t look = noPositions.add(M3GScenes::APPEARANCE, S::appearance());
    noPositions.add(M3GScenes::MESH, S::mesh(buffer, {{strips, look}}));

    // Four vertices allow indices 0 to 3, so 4 is the first one out of range. 65535 would be -1 as
    // a signed 16-bit value and would slip under a check of the upper limit alone. The missing
    // appearance sits in the second submesh, to show that the check goes past the first.
    struct Case {
        const char* name;
        M3GBuilder file;
        const char* message;
    } cases[] = {
        {"no vertex buffer", withMesh(S::mesh(0, {{4, 5}})), "Vertex buffer not specified for mesh."},
        {"no submeshes", withMesh(S::mesh(3, {})), "Submeshes not specified for mesh."},
        {"second submesh without appearance", withMesh(S::mesh(3, {{4, 5}, {4, 0}})),
         "Not all appearances are specified for mesh."},
        {"submesh without index buffer", withMesh(S::mesh(3, {{0, 5}})),
         "Not all index buffers are specified for mesh."},
        {"an index past the last vertex", withParts(QUAD, {0, 1, 4}),
         "Vertex index out of range of the vertex buffer of mesh."},
        {"index 65535 on four vertices", withParts(QUAD, {0, 65535, 1}),
         "Vertex index out of range of the vertex buffer of mesh."},
        {"a buffer without positions", noPositions, "Vertex buffer of mesh has no positions."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message, errorOf(c.file));
    }
    // The accepted side of the limit: index 3 is the last vertex and loads. The count of 1 also
    // shows that no roots of the failed loads above remain in the list.
    load(withParts(QUAD, {0, 1, 3}));
    EXPECT_EQ(1, objects.size);
}

// Each target pairs a vertex buffer with its starting weight, and both lists must keep the file's
// order. The weights 0.25 and 0.75 are exact in binary, so they can be compared without a
// tolerance.
TEST_F(M3GGeometryParserTest, MorphingMeshesTakeTheFilesWeights) {
    M3GBuilder file = quadParts();
    uint32_t targetPositions = file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(2, 3, QUAD));
    uint32_t first = file.add(M3GScenes::VERTEX_BUFFER, S::vertexBuffer(targetPositions));
    uint32_t second = file.add(M3GScenes::VERTEX_BUFFER, S::vertexBuffer(targetPositions));
    file.add(M3GScenes::MORPHING_MESH, S::morphingMesh(3, {{4, 5}}, {{first, 0.25f}, {second, 0.75f}}));
    load(file);
    ASSERT_EQ(1, objects.size);
    render::MorphingMesh* mesh = root<render::MorphingMesh>();
    ASSERT_NE(nullptr, mesh);
    ASSERT_EQ(2, mesh->morphTargets.size);
    ASSERT_EQ(2, mesh->morphWeights.size);
    EXPECT_EQ(0.25f, mesh->morphWeights[0]);
    EXPECT_EQ(0.75f, mesh->morphWeights[1]);
    // The two targets share one position array but are separate buffer records, so they must stay
    // separate objects.
    EXPECT_NE(mesh->morphTargets[0].get(), mesh->morphTargets[1].get());
    EXPECT_EQ(1, mesh->getSubmeshCount());
}

// Positions 2, buffer 3, strips 4, appearance 5, bones 6 and 7 in skeleton 8.
M3GBuilder skinParts() {
    // The quad's records fill indices 2 to 5, which puts the groups at 6, 7 and 8. Both bones have
    // to come before the skeleton, since a record can refer just to earlier ones.
    M3GBuilder file = quadParts();
    float up[3] = {0, 10, 0}, one[3] = {1, 1, 1}, axis[3] = {0, 0, 1};
    file.add(M3GScenes::GROUP, S::group());
    // This bone is moved 10 up in y, so a skin that ignored the bones' rest position would visibly
    // shift its vertices.
    file.add(M3GScenes::GROUP,
             M3GRecord().object3D().componentTransform(up, one, 0, axis).node().u32Array({}));
    file.add(M3GScenes::GROUP, S::group({6, 7}));
    return file;
}

// A transform reference is the bone, the first vertex, the vertex count and the weight: bone 6
// moves vertices 0 and 1, bone 7 moves 2 and 3. Bone 7 is 10 up, yet its vertices must stay where
// the file put them, because skinning applies the change since the rest pose and not the bone's
// whole transform.
TEST_F(M3GGeometryParserTest, SkinnedMeshAtRestKeepsItsPositions) {
    M3GBuilder file = skinParts();
    file.add(M3GScenes::SKINNED_MESH, S::skinnedMesh(3, {{4, 5}}, 8, {{6, 0, 2, 1}, {7, 2, 2, 1}}));
    load(file);
    ASSERT_EQ(1, objects.size);
    render::SkinnedMesh* mesh = root<render::SkinnedMesh>();
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(2, mesh->bones.size);
    // The mesh becomes the parent of its skeleton, which also keeps the skeleton from being a
    // second root.
    EXPECT_EQ(mesh, mesh->skeleton->parent);
    // The file has no animation, so the positions must be the same at both times. A second pass
    // would also show an error that builds up when skinning starts from its own last result.
    for (int time : {0, 100}) {
        mesh->animate(time);
        // Buffer, scale and bias are read again after animate, and the check compares stored value
        // * scale + bias with the quad. The skinned array may therefore use another scale and bias
        // than the file, within a tolerance of 0.01 for rounding.
        render::VertexArray* positions = mesh->getVertexBuffer()->positions;
        float scale = mesh->getVertexBuffer()->positionScale;
        const float* bias = mesh->getVertexBuffer()->positionBias;
        for (int v = 0; v < 4; ++v)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(QUAD[v * 3 + c], positions->shortData[v * 3 + c] * scale + bias[c], 0.01f)
                    << v << c;
    }
}

TEST_F(M3GGeometryParserTest, SkinnedMeshRecordsAreChecked) {
    // Adds a skinned mesh on the quad to the prepared bones, so a row varies just the skeleton and
    // its references.
    auto skin = [](uint32_t skeleton, std::vector<S::TransformReference> references) {
        M3GBuilder file = skinParts();
        file.add(M3GScenes::SKINNED_MESH, S::skinnedMesh(3, {{4, 5}}, skeleton, references));
        return file;
    };
    // Written by hand to declare one transform reference and then end, so the reader runs out of
    // data inside the record.
    M3GBuilder miscounted = skinParts();
    miscounted.add(M3GScenes::SKINNED_MESH,
                   M3GRecord().nodeBase().append(S::meshPart(3, {{4, 5}})).u32(8).u32(1));
    // The mesh gets index 9. It is a loaded object, but a skeleton has to be a group.
    M3GBuilder meshSkeleton = skinParts();
    uint32_t other = meshSkeleton.add(M3GScenes::MESH, S::mesh(3, {{4, 5}}));
    meshSkeleton.add(M3GScenes::SKINNED_MESH, S::skinnedMesh(3, {{4, 5}}, other, {}));

    // Reference 6,3,2 covers vertices 3 and 4, one past the last. In the wrapping row 0xFFFFFFFF +
    // 2 is 1 in 32 bits, which would look like a valid end below 4. Index 5 is the appearance,
    // which cannot serve as a bone.
    struct Case {
        const char* name;
        M3GBuilder file;
        const char* message;
    } cases[] = {
        {"no skeleton", skin(0, {}), "No skeleton set for SkinnedMesh."},
        {"a mesh as skeleton", meshSkeleton, "Referenced object is not correct type."},
        {"more references declared than read", miscounted, "Small stream buffer"},
        {"vertices past the last", skin(8, {{6, 3, 2, 1}}),
         "Transform reference vertices out of range in SkinnedMesh."},
        {"first vertex and count wrap in 32 bits", skin(8, {{6, 0xFFFFFFFFu, 2, 1}}),
         "Transform reference vertices out of range in SkinnedMesh."},
        {"a bone that is no node", skin(8, {{5, 0, 2, 1}}), "Referenced object is not correct type."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.message, errorOf(c.file));
    }
}

class M3GReferenceTest : public M3GFixture {
protected:
    // Stores the built file under the name by which loadFile and external references look it up.
    // It must be written before the load that needs it.
    void write(const std::string& name, const M3GBuilder& file) { folder.write(name, file.build()); }
};

// The file holds the array at 2, the world at 3 and the group under test at 4. The group's own
// index fails because its object is not registered while its record is being read. 0x80000000
// would be negative as a signed number and must not pass as a small index.
TEST_F(M3GReferenceTest, IndicesResolveToEarlierObjectsOfTheExpectedClass) {
    struct Case {
        const char* name;
        uint32_t child;
        const char* message;
    } children[] = {
        {"index 0", 0, "Reference to unloaded object detected. Reference is nil."},
        {"index 1, the header", 1, "Reference to unloaded object detected. Reference is nil."},
        {"its own index", 4, "Reference to unloaded object detected."},
        {"past every object", 1000, "Reference to unloaded object detected."},
        {"beyond 32 bits signed", 0x80000000u, "Reference to unloaded object detected."},
        {"an array as child", 2, "Referenced object is not correct type."},
        {"a world as child", 3, "<no IOException>"},
    };
    for (const Case& c : children) {
        SCOPED_TRACE(c.name);
        M3GBuilder file;
        file.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(2, 3, QUAD));
        file.add(M3GScenes::WORLD, S::world({}, 0, 0));
        file.add(M3GScenes::GROUP, S::group({c.child}));
        EXPECT_EQ(c.message, errorOf(file));
    }
    // An appearance's texture must be a texture, not its image.
    M3GBuilder image;
    // The image loads without trouble and its index is valid, so the expected error can come just
    // from its class.
    uint32_t pixels = image.add(M3GScenes::IMAGE2D, S::image(99, 1, 1, {1, 2, 3}));
    image.add(M3GScenes::APPEARANCE, S::appearance(0, 0, 0, 0, 0, {pixels}));
    EXPECT_EQ("Referenced object is not correct type.", errorOf(image));
    // A world is a group: it can be a skeleton.
    M3GBuilder world = quadParts();
    uint32_t skeleton = world.add(M3GScenes::WORLD, S::world({}, 0, 0));
    world.add(M3GScenes::SKINNED_MESH, S::skinnedMesh(3, {{4, 5}}, skeleton, {}));
    load(world);
    // The skinned mesh takes the world as its skeleton, so the world is not a root of its own.
    EXPECT_EQ(1, objects.size);
}

// Three loads: a buffer shared through one external reference, a referenced file that is empty,
// and one that does not exist.
TEST_F(M3GReferenceTest, MeshesSharingAPlaceholderShareOneLoadOfItsFile) {
    M3GBuilder shared;
    uint32_t positions = shared.add(M3GScenes::VERTEX_ARRAY, S::vertexArray(2, 3, QUAD));
    shared.add(M3GScenes::VERTEX_BUFFER, S::vertexBuffer(positions));
    write("shared.m3g", shared);

    M3GBuilder file;
    // An external reference takes a file index like other records, so both meshes can name it
    // where a vertex buffer is expected.
    uint32_t buffer = file.externalReference("shared.m3g");
    uint32_t strips = file.add(M3GScenes::TRIANGLE_STRIP_ARRAY, S::triangleStrips(129, {0, 1, 2}, {3}));
    uint32_t look = file.add(M3GScenes::APPEARANCE, S::appearance());
    file.add(M3GScenes::MESH, S::mesh(buffer, {{strips, look}}, 1));
    file.add(M3GScenes::MESH, S::mesh(buffer, {{strips, look}}, 2));
    write("main.m3g", file);

    loadFile("main.m3g");
    ASSERT_EQ(2, objects.size);
    render::Mesh* first = root<render::Mesh>(0);
    render::Mesh* second = root<render::Mesh>(1);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(4, first->getVertexBuffer()->getVertexCount());
    // The same pointer in both meshes shows that the placeholder was resolved to one object; a
    // second load of the file would have made another buffer with equal contents.
    EXPECT_EQ(first->getVertexBuffer(), second->getVertexBuffer());

    // A referenced file that gives no object of the class fails the reference.
    write("empty.m3g", M3GBuilder());
    M3GBuilder empty;
    uint32_t nothing = empty.externalReference("empty.m3g");
    empty.add(M3GScenes::GROUP, S::group({nothing}));
    write("uses-empty.m3g", empty);
    EXPECT_EQ("Referenced object is not correct type.",
              messageOf(ioMessage([&] { loadFile("uses-empty.m3g"); })));
    // A referenced file that does not exist fails the load that needs it.
    M3GBuilder missing;
    uint32_t gone = missing.externalReference("gone.m3g");
    missing.add(M3GScenes::GROUP, S::group({gone}));
    // Checks just that the quoted file name occurs in the message, so the rest of its wording can
    // change. This file is loaded from memory, and its reference is still looked up by name.
    EXPECT_NE(std::string::npos, errorOf(missing).find("\"gone.m3g\""));
}

} // namespace
