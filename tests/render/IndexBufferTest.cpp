/*
 * Checks index buffers from two sides: the conversions between strips and lists, and the life of
 * the device buffer behind them. Separate strips are joined into one by repeating indices, which
 * makes triangles without area, and the conversions back must leave those out. On the device side
 * a fake device records each call, so the tests can see when data is created, rewritten, deleted
 * or merely forgotten. The index data in memory and the device buffer have separate lives, tied
 * together by the dirty flag, the release flag and the kept count.
 */
#include "render/IndexBuffer.h"
#include "render/LineListArray.h"
#include "render/TriangleListArray.h"
#include "render/TriangleStripArray.h"

#include "core/Movra3DException.h"
#include "core/Ref.h"
#include "render/FakeDevice.h"
#include "support/EngineFixture.h"

#include <vector>

namespace {

using namespace render;

// Copies the stored indices into a vector for comparison; a buffer whose indices were released
// gives an empty one.
std::vector<int> indicesOf(const IndexBuffer* buffer) {
    return std::vector<int>(buffer->indices.data, buffer->indices.data + buffer->indices.size);
}

// The lengths must add up to the number of indices, otherwise the constructor throws. Empty
// vectors are allowed and give an empty strip.
core::Ref<TriangleStripArray> strip(const std::vector<int>& lengths,
                                    const std::vector<unsigned short>& indices) {
    return new TriangleStripArray(static_cast<int>(lengths.size()), lengths.data(), indices.data(),
                                  static_cast<int>(indices.size()), IndexBuffer::USAGE_STATIC);
}

// The base fixture supplies the recording device used by the upload tests.
class IndexBufferTest : public movra_test::DeviceTest {};

TEST_F(IndexBufferTest, StripsJoinWithDegenerateTrianglesAndConvertToLists) {
    struct Case {
        std::vector<int> lengths;
        std::vector<unsigned short> indices;
        std::vector<int> joined;
        std::vector<int> list;
    };
    // In the first case the strips' own triangles begin at positions 2 and 8 of the joined
    // indices. Both are even, which keeps the winding. The list then holds 0 1 2 and 3 4 5, while
    // the triangle 4 5 6 begins at the odd position 9 and is written as 6 5 4 to face the same
    // way. Two indices make no triangle, so the third case converts to an empty list.
    const Case cases[] = {
        {{3, 4},
         {0, 1, 2, 3, 4, 5, 6},
         {0, 0, 0, 1, 2, 2, 2, 3, 3, 4, 5, 6, 6, 6},
         {0, 1, 2, 3, 4, 5, 6, 5, 4}},
        {{3}, {7, 8, 9}, {7, 7, 7, 8, 9, 9, 9, 9}, {7, 8, 9}},
        {{2}, {4, 5}, {4, 4, 4, 5, 5, 5}, {}},
        // An empty strip adds nothing.
        {{0, 3, 0}, {7, 8, 9}, {7, 7, 7, 8, 9, 9, 9, 9}, {7, 8, 9}},
        {{0}, {}, {}, {}},
        {{}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        core::Ref<TriangleStripArray> joined = strip(c.lengths, c.indices);
        EXPECT_EQ(joined->primitiveType, IndexBuffer::TRIANGLE_STRIP);
        EXPECT_EQ(indicesOf(joined), c.joined);
        core::Ref<TriangleListArray> list =
            TriangleListArray::convertTriangleStripArrayToTriangleListArray(joined);
        EXPECT_EQ(list->primitiveType, IndexBuffer::TRIANGLE_LIST);
        EXPECT_EQ(indicesOf(list), c.list);
        // The list holds room for its own triangles only, not for the joins.
        EXPECT_LE(list->indices.capacity, static_cast<int>(c.list.size()) + 16);
    }
}

TEST_F(IndexBufferTest, AListFromManyJoinedStripsKeepsNoRoomForTheJoins) {
    // 200 strips of 3 give 600 list indices, and the limit allows 16 spare places. Sizing the list
    // by the joined strip would break it, since joins about double the count: 9 indices become 20
    // in the list to strip test.
    std::vector<int> lengths(200, 3);
    std::vector<unsigned short> indices;
    for (int i = 0; i < 600; ++i)
        indices.push_back(static_cast<unsigned short>(i));
    core::Ref<TriangleStripArray> joined = strip(lengths, indices);
    core::Ref<TriangleListArray> list =
        TriangleListArray::convertTriangleStripArrayToTriangleListArray(joined);
    EXPECT_EQ(list->indices.size, 600);
    EXPECT_LE(list->indices.capacity, 616);
}

TEST_F(IndexBufferTest, StripLengthsMustMatchTheIndices) {
    EXPECT_THROW(strip({3, 4}, {0, 1, 2, 3, 4, 5}), Movra3DException);
    EXPECT_THROW(strip({3}, {0, 1, 2, 3}), Movra3DException);
    // -1 + 4 equals the 3 indices given, so comparing the sum alone would accept this; a negative
    // length has to be refused by itself.
    EXPECT_THROW(strip({-1, 4}, {0, 1, 2}), Movra3DException);
}

TEST_F(IndexBufferTest, ListToStripAndBackKeepsTheTriangles) {
    const unsigned short values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    core::Ref<TriangleListArray> list = new TriangleListArray(10, values, IndexBuffer::USAGE_DYNAMIC);
    core::Ref<TriangleStripArray> joined =
        TriangleStripArray::convertTriangleListArrayToTriangleStripArray(list);
    EXPECT_EQ(joined->usage, IndexBuffer::USAGE_DYNAMIC);
    // The tenth index makes no triangle and is left out.
    EXPECT_EQ(indicesOf(joined),
              (std::vector<int>{0, 0, 0, 1, 2, 2, 2, 3, 3, 4, 5, 5, 5, 6, 6, 7, 8, 8, 8, 8}));

    core::Vector<unsigned short> indices;
    core::Vector<int> lengths;
    // Leftover content in the output vector: the conversion must replace it, not append to it.
    indices.push_back(99);
    joined->convertToTriangleList(indices, lengths);
    EXPECT_EQ(std::vector<int>(indices.data, indices.data + indices.size),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // One entry for each run between joins, counted in list indices, so a single triangle counts
    // 3.
    EXPECT_EQ(std::vector<int>(lengths.data, lengths.data + lengths.size), (std::vector<int>{3, 3, 3}));

    core::Ref<TriangleListArray> back =
        TriangleListArray::convertTriangleStripArrayToTriangleListArray(joined);
    EXPECT_EQ(indicesOf(back), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(IndexBufferTest, ConvertingToATriangleListCountsARunWithoutClosingDegenerate) {
    const int length = 4;
    const unsigned short values[] = {1, 2, 3, 4};
    core::Ref<IndexBuffer> plain = new TriangleStripArray(1, &length, values, 4, 0);
    // Overwrites the joined form with the bare strip 1 2 3 4. A run is normally closed by the
    // repeated index that follows it; here the data simply ends, so the last run must be counted
    // after the loop. It has two triangles, hence the length 6.
    plain->indices.setSize(4); // a strip without joins
    for (int i = 0; i < 4; ++i)
        plain->indices[i] = values[i];
    core::Vector<unsigned short> indices;
    core::Vector<int> lengths;
    static_cast<TriangleStripArray*>(plain.ptr)->convertToTriangleList(indices, lengths);
    EXPECT_EQ(std::vector<int>(indices.data, indices.data + indices.size),
              (std::vector<int>{1, 2, 3, 2, 3, 4}));
    EXPECT_EQ(std::vector<int>(lengths.data, lengths.data + lengths.size), (std::vector<int>{6}));
}

TEST_F(IndexBufferTest, ConversionOfAReleasedStripReadsNothing) {
    core::Ref<TriangleStripArray> joined = strip({3}, {7, 8, 9});
    // Sets up by hand the state after a release: the count survives in keptCount while the data is
    // gone. A conversion that trusted getIndexCount would read 8 indices from an empty array.
    joined->keptCount = joined->indices.size;
    joined->indices.setSize(0);
    EXPECT_EQ(joined->getIndexCount(), 8);
    core::Ref<TriangleListArray> list =
        TriangleListArray::convertTriangleStripArrayToTriangleListArray(joined);
    EXPECT_EQ(list->getIndexCount(), 0);
}

TEST_F(IndexBufferTest, UploadCreatesTheDeviceBufferOnceAndRewritesItWhenDirty) {
    const unsigned short values[] = {0, 2, 3, 0, 1, 2};
    core::Ref<TriangleListArray> list = new TriangleListArray(6, values, IndexBuffer::USAGE_STATIC);
    EXPECT_TRUE(list->dirty);
    EXPECT_EQ(list->deviceBuffer.name, -1);
    list->graphics = device;

    list->upload();
    ASSERT_EQ(device->calls.size(), 1u);
    EXPECT_EQ(device->calls[0].op, "create");
    EXPECT_EQ(device->calls[0].type, DeviceBuffer::STATIC_INDEX);
    // Six indices of 2 bytes each. The recorded data is seen as bytes, so data[2] is the low byte
    // of the second index, 2.
    EXPECT_EQ(device->calls[0].bytes, 12);
    EXPECT_EQ(device->calls[0].data[2], 2);
    EXPECT_FALSE(list->dirty);
    EXPECT_EQ(device->indexBuffers.size, 1);

    // Nothing has changed since the last upload, so the device is not called.
    list->upload();
    EXPECT_EQ(device->calls.size(), 1u);
    list->indices[0] = 5;
    // Writing to the indices does not mark the buffer by itself. Without this flag the next upload
    // would skip the change.
    list->dirty = true;
    list->upload();
    ASSERT_EQ(device->calls.size(), 2u);
    EXPECT_EQ(device->calls[1].op, "update");
    EXPECT_EQ(device->calls[1].offset, 0);
    EXPECT_EQ(device->calls[1].bytes, 12);
    EXPECT_EQ(device->calls[1].data[0], 5);

    core::Ref<LineListArray> lines = new LineListArray();
    lines->graphics = device;
    lines->upload();
    EXPECT_EQ(device->calls.back().type, DeviceBuffer::DYNAMIC_INDEX);
}

TEST_F(IndexBufferTest, ReleaseAfterUploadKeepsTheIndexCount) {
    const unsigned short values[] = {0, 1, 2, 2, 1, 3};
    core::Ref<TriangleListArray> list = new TriangleListArray(6, values, IndexBuffer::USAGE_STATIC);
    EXPECT_EQ(list->prepare(device), 6);
    EXPECT_EQ(list->graphics, device);
    EXPECT_EQ(list->indices.size, 6);

    // The release happens as part of an upload, so the data has to be dirty again. The device must
    // receive all 12 bytes before the memory is dropped; the count then moves to keptCount, the
    // flag is cleared, and later calls still return 6.
    list->releaseAfterUpload = true;
    list->dirty = true;
    EXPECT_EQ(list->prepare(device), 6);
    EXPECT_EQ(device->calls.back().op, "update");
    EXPECT_EQ(device->calls.back().bytes, 12);
    EXPECT_EQ(list->indices.size, 0);
    EXPECT_EQ(list->keptCount, 6);
    EXPECT_FALSE(list->releaseAfterUpload);
    EXPECT_EQ(list->prepare(device), 6);
    EXPECT_EQ(list->getIndexCount(), 6);
    EXPECT_EQ(device->count("create"), 1);
}

TEST_F(IndexBufferTest, ReleasingTheDeviceBufferDeletesOrForgetsIt) {
    core::Ref<TriangleListArray> list = new TriangleListArray(3, nullptr, 0);
    list->graphics = device;
    list->upload();

    // With false the device buffer is forgotten without a delete call, yet the name goes back to
    // -1 and the device's list drops the entry. The next upload therefore creates a new one.
    list->releaseDeviceBuffer(false);
    EXPECT_EQ(device->count("delete"), 0);
    EXPECT_EQ(list->deviceBuffer.name, -1);
    EXPECT_EQ(device->indexBuffers.size, 0);
    list->upload();
    EXPECT_EQ(device->count("create"), 2);

    list->releaseDeviceBuffer(true);
    EXPECT_EQ(device->count("delete"), 1);
    list->upload();
    list = nullptr; // destruction deletes the device buffer
    EXPECT_EQ(device->count("delete"), 2);
    EXPECT_EQ(device->indexBuffers.size, 0);
}

TEST_F(IndexBufferTest, DuplicatesKeepTheClassAndStartWithoutDeviceBuffer) {
    core::Ref<TriangleStripArray> joined = strip({3}, {7, 8, 9});
    joined->usage = IndexBuffer::USAGE_DYNAMIC;
    joined->setUserID(12);
    joined->graphics = device;
    joined->upload();
    // Set only after the upload, as otherwise the upload would have dropped the indices that the
    // copy is compared with.
    joined->releaseAfterUpload = true;

    core::Ref<IndexBuffer> copy = static_cast<IndexBuffer*>(joined->duplicate());
    EXPECT_NE(dynamic_cast<TriangleStripArray*>(copy.ptr), nullptr);
    EXPECT_EQ(copy->primitiveType, IndexBuffer::TRIANGLE_STRIP);
    EXPECT_EQ(copy->usage, IndexBuffer::USAGE_DYNAMIC);
    EXPECT_EQ(indicesOf(copy), indicesOf(joined));
    // A device buffer has one owner. If the copy took over the name, both destructors would delete
    // the same buffer; instead it starts dirty and without a device, ready for an upload of its
    // own.
    EXPECT_EQ(copy->deviceBuffer.name, -1);
    EXPECT_EQ(copy->graphics, nullptr);
    EXPECT_TRUE(copy->dirty);
    EXPECT_FALSE(copy->releaseAfterUpload);
    EXPECT_EQ(copy->userID, 12);

    core::Ref<LineListArray> lines = new LineListArray();
    // A new line list already holds six zero indices, so there is something to upload before any
    // line is set.
    EXPECT_EQ(indicesOf(lines), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(lines->usage, IndexBuffer::USAGE_DYNAMIC);
    core::Ref<IndexBuffer> linesCopy = static_cast<IndexBuffer*>(lines->duplicate());
    EXPECT_NE(dynamic_cast<LineListArray*>(linesCopy.ptr), nullptr);
}

} // namespace
