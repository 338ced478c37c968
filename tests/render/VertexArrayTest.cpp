/*
 * Checks the vertex store that holds components as bytes, shorts or floats: filling, growing,
 * converting, bounding boxes, reading single vertices, copying and generating normals. The
 * component size given to the constructor selects which of three typed buffers is used, and the
 * others remain empty. The small helpers build arrays and read results back, so the tests can
 * compare whole boxes and normals at once. Boxes are computed on request, hence the helper
 * refreshes them before reading.
 */
#include "render/VertexArray.h"

#include "core/MemoryManagerException.h"
#include "core/Ref.h"
#include "render/TriangleListArray.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <vector>

namespace {

using render::VertexArray;

// Returns the three minima followed by the three maxima.
std::vector<float> box(VertexArray* array) {
    array->updateBoundingBox();
    return {array->boxMin[0], array->boxMin[1], array->boxMin[2],
            array->boxMax[0], array->boxMax[1], array->boxMax[2]};
}

// Reads the short buffer directly, so it suits only arrays with three components of two bytes, the
// format generateNormals returns.
std::vector<int> normalOf(VertexArray* normals, int vertex) {
    const short* n = normals->shortData.data + vertex * 3;
    return {n[0], n[1], n[2]};
}

// Packs x, y, z triples. A length that isn't a multiple of three loses its incomplete last vertex
// through the integer division.
core::Ref<VertexArray> shortPositions(const std::vector<short>& values) {
    core::Ref<VertexArray> array = new VertexArray(static_cast<int>(values.size() / 3), 3, 2, 0);
    array->set(static_cast<int>(values.size() / 3), values.data());
    return array;
}

class VertexArrayTest : public movra_test::EngineFixture {};

TEST_F(VertexArrayTest, FillValueIsReadPerComponentSize) {
    // The constructor takes vertex count, components per vertex, bytes per component and a fill
    // value. For floats the low 16 bits of the fill are read as an unsigned number, so 0xFFFF
    // becomes 65535 and not -1.
    core::Ref<VertexArray> floats = new VertexArray(2, 3, 4, 0xFFFF);
    ASSERT_EQ(floats->floatData.size, 6);
    EXPECT_EQ(floats->floatData[5], 65535.0f);
    EXPECT_EQ(floats->shortData.size, 0);
    core::Ref<VertexArray> floatsHigh = new VertexArray(1, 2, 4, 0x12345);
    EXPECT_EQ(floatsHigh->floatData[0], 9029.0f); // 0x2345

    core::Ref<VertexArray> shorts = new VertexArray(3, 3, 2, 0xFF);
    EXPECT_EQ(shorts->shortData[8], 255);
    EXPECT_EQ(shorts->getVertexCount(), 3);
    core::Ref<VertexArray> bytes = new VertexArray(2, 4, 1, 0x1FF);
    // Only the low byte of 0x1FF is kept, and 0xFF read as a signed byte is -1.
    EXPECT_EQ(bytes->byteData[7], -1);
    EXPECT_EQ(bytes->modificationCounter, 1);

    // Three bytes per component matches none of the buffers, so the array has no storage and no
    // vertices, whatever count was asked for.
    core::Ref<VertexArray> none = new VertexArray(5, 3, 3, 1);
    EXPECT_EQ(none->getVertexCount(), 0);
    EXPECT_EQ(none->getData(), nullptr);

    core::Ref<VertexArray> empty = new VertexArray(0, 3, 2, 0);
    EXPECT_EQ(empty->getVertexCount(), 0);
    EXPECT_EQ(box(empty), std::vector<float>(6, 0.0f));
    movra_test::LogCapture log;
    // Zero vertices is a valid size, as shown above, but a negative count ends in an exception.
    EXPECT_THROW(VertexArray(-1, 3, 2, 0), core::MemoryManagerException);
}

TEST_F(VertexArrayTest, ByteArraysConvertToSignExtendedShorts) {
    core::Ref<VertexArray> array = new VertexArray(1, 3, 1, 0);
    const signed char values[] = {-1, 127, -128};
    array->set(1, values);
    {
        movra_test::LogCapture log;
        debug->levelMask = 4;
        array->convertByteArrayToShortArray();
        EXPECT_EQ(log.text(), "VertexBuffer : convert byte array to short array\n");
    }
    EXPECT_EQ(array->componentSize, 2);
    EXPECT_EQ(array->byteData.size, 0);
    ASSERT_EQ(array->shortData.size, 3);
    EXPECT_EQ(array->shortData[0], -1);
    EXPECT_EQ(array->shortData[1], 127);
    // Values are kept and not rescaled to the wider range: 127 stays 127, and -128 keeps its sign
    // instead of becoming 128.
    EXPECT_EQ(array->shortData[2], -128);
    EXPECT_EQ(box(array), (std::vector<float>{-1, 127, -128, -1, 127, -128}));

    // An array that doesn't hold bytes passes through the conversion unchanged.
    core::Ref<VertexArray> floats = new VertexArray(1, 2, 4, 3);
    floats->convertByteArrayToShortArray();
    EXPECT_EQ(floats->componentSize, 4);
    EXPECT_EQ(floats->floatData[0], 3.0f);
}

TEST_F(VertexArrayTest, BoxCoversTheRawValuesOfUpToThreeComponents) {
    core::Ref<VertexArray> flat = new VertexArray(2, 2, 2, 0);
    const short values[] = {1, 5, -3, 2};
    flat->set(2, values);
    // A missing third component counts as zero at both ends of the box.
    EXPECT_EQ(box(flat), (std::vector<float>{-3, 2, 0, 1, 5, 0}));

    core::Ref<VertexArray> four = new VertexArray(1, 4, 4, 0);
    const float quad[] = {7, 8, 9, 10};
    four->set(1, quad);
    // Arrays with four components get no box; it stays at zero.
    EXPECT_EQ(box(four), std::vector<float>(6, 0.0f));

    // set grows the store but never shrinks it.
    flat->set(1, values);
    EXPECT_EQ(flat->getVertexCount(), 2);
    const short more[] = {0, 0, 0, 0, 9, -9};
    flat->set(3, more);
    EXPECT_EQ(flat->getVertexCount(), 3);
    // The box follows the new contents in full: x runs from 0 to 9 and y from -9 to 0, with
    // nothing left of the earlier values.
    EXPECT_EQ(box(flat), (std::vector<float>{0, -9, 0, 9, 0, 0}));
}

TEST_F(VertexArrayTest, GetVertexReadsOneVertexAsFloats) {
    core::Ref<VertexArray> bytes = new VertexArray(2, 3, 1, 0);
    const signed char values[] = {1, 2, 3, -4, -5, -6};
    bytes->set(2, values);
    const core::Vector<float>& vertex = bytes->getVertex(1);
    ASSERT_EQ(vertex.size, 3);
    EXPECT_EQ(vertex[0], -4.0f);
    EXPECT_EQ(vertex[2], -6.0f);
    // Index 2 is one past the last vertex and yields zeros instead of reading beyond the data.
    const core::Vector<float>& outside = bytes->getVertex(2);
    EXPECT_EQ(outside[0], 0.0f);
    EXPECT_EQ(outside[2], 0.0f);
}

TEST_F(VertexArrayTest, CopiesAreIndependent) {
    core::Ref<VertexArray> source = shortPositions({1, 2, 3, 4, 5, 6});
    // A value other than the initial 1 shows that the copy starts its own count.
    source->modificationCounter = 9;
    core::Ref<VertexArray> copy = static_cast<VertexArray*>(source->duplicate());
    EXPECT_EQ(copy->modificationCounter, 1);
    EXPECT_EQ(copy->getVertexCount(), 2);
    EXPECT_EQ(box(copy), (std::vector<float>{1, 2, 3, 4, 5, 6}));
    copy->shortData[0] = 100;
    EXPECT_EQ(source->shortData[0], 1);
}

TEST_F(VertexArrayTest, NormalsAre120TimesTheCornerCrossProducts) {
    core::Ref<VertexArray> positions = shortPositions({0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5});
    const unsigned short triangle[] = {0, 1, 2};
    core::Ref<render::TriangleListArray> list = new render::TriangleListArray(3, triangle, 0);
    core::Ref<VertexArray> normals = VertexArray::generateNormals(list, positions);
    EXPECT_EQ(normals->componentCount, 3);
    EXPECT_EQ(normals->componentSize, 2);
    ASSERT_EQ(normals->getVertexCount(), 4);
    // The edges at a corner are taken at unit length, so the cross product's length is the sine of
    // the corner's angle. The right angle at vertex 0 gives 120 * 1, and the 45 degree corners
    // give 120 * 0.7071 = 84.85, cut to 84.
    EXPECT_EQ(normalOf(normals, 0), (std::vector<int>{0, 0, 120}));
    EXPECT_EQ(normalOf(normals, 1), (std::vector<int>{0, 0, 84}));
    EXPECT_EQ(normalOf(normals, 2), (std::vector<int>{0, 0, 84}));
    // No triangle uses vertex 3, so its normal stays zero.
    EXPECT_EQ(normalOf(normals, 3), (std::vector<int>{0, 0, 0}));
}

TEST_F(VertexArrayTest, NormalsOfDegenerateSharedAndOutOfRangeTriangles) {
    core::Ref<VertexArray> positions = shortPositions({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1});
    // Triangle (0,0,4) is degenerate; (0,1,2) then (0,3,1) share vertices 0
    // and 1; (2,3,9) names a vertex that does not exist and is skipped.
    const unsigned short indices[] = {0, 1, 2, 4, 4, 0, 0, 3, 1, 2, 3, 9};
    core::Ref<render::TriangleListArray> list = new render::TriangleListArray(12, indices, 0);
    core::Ref<VertexArray> normals = VertexArray::generateNormals(list, positions);
    // Vertex 4 appears only in the degenerate triangle, where two corners coincide and the cross
    // product vanishes.
    EXPECT_EQ(normalOf(normals, 4), (std::vector<int>{0, 0, 0}));
    // The later triangle (0,3,1) lies in the y = 0 plane, facing +y.
    EXPECT_EQ(normalOf(normals, 0), (std::vector<int>{0, 120, 0}));
    EXPECT_EQ(normalOf(normals, 1), (std::vector<int>{0, 84, 0}));
    // Vertices 2 and 3 are also named by the skipped triangle, and they keep what their one valid
    // triangle gave them.
    EXPECT_EQ(normalOf(normals, 2), (std::vector<int>{0, 0, 84}));
    EXPECT_EQ(normalOf(normals, 3), (std::vector<int>{0, 84, 0}));
}

} // namespace
