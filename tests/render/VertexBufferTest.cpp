/*
 * Checks how a vertex buffer packs separate attribute arrays into one device buffer and when it
 * sends them again. The tests attach arrays, call prepare, and then read the operations the fake
 * device recorded in calls together with the buffer's own block records. Edits made in place are
 * signalled through an array's modificationCounter, which matters to a dynamic buffer, while
 * replacing an array marks the buffer as changed. Capacity is the vertex count plus a reserve, so
 * the expected offsets are capacities multiplied by bytes per vertex.
 */
#include "render/VertexBuffer.h"

#include "core/Ref.h"
#include "render/FakeDevice.h"
#include "render/VertexArray.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <cstring>
#include <vector>

namespace {

using movra_test::FakeDevice;
using render::DeviceBuffer;
using render::VertexArray;
using render::VertexBuffer;

// An array of vertexCount vertices whose 16-bit values count up from first.
core::Ref<VertexArray> shorts(int vertexCount, int components, short first) {
    // Component size 2 puts the values in shortData; shorts(4, 3, 1) holds twelve of them, 1 to
    // 12, in 24 bytes.
    core::Ref<VertexArray> array = new VertexArray(vertexCount, components, 2, 0);
    for (int i = 0; i < array->shortData.size; ++i)
        array->shortData[i] = static_cast<short>(first + i);
    return array;
}

// The size is compared first, so a recorded upload that is too short gives false and memcmp does
// not read past its end.
bool sameBytes(const std::vector<unsigned char>& sent, int offset, VertexArray* array, int bytes) {
    return static_cast<int>(sent.size()) >= offset + bytes &&
           std::memcmp(sent.data() + offset, array->getData(), bytes) == 0;
}

class VertexBufferTest : public movra_test::DeviceTest {};

// Both arrays hold 4 vertices and the reserve is 1024, so each block has room for 1028. Positions
// take 6 bytes a vertex and coordinates 4, giving 6168 + 4112 = 10280 bytes in one create call.
TEST_F(VertexBufferTest, ArraysArePackedBlockAfterBlockWithTheReserve) {
    core::Ref<VertexBuffer> buffer = new VertexBuffer(device, VertexBuffer::USAGE_DYNAMIC);
    EXPECT_EQ(buffer->defaultColor, 0xFFFFFFFFu);
    core::Ref<VertexArray> positions = shorts(4, 3, 1);
    core::Ref<VertexArray> coords = shorts(4, 2, 100);
    buffer->setPositions(positions, 0.5f, nullptr);
    buffer->setTexCoords(0, coords, 1.0f, nullptr);

    DeviceBuffer* record = buffer->prepare(device);
    ASSERT_EQ(device->calls.size(), 1u);
    const FakeDevice::Call& create = device->calls[0];
    EXPECT_EQ(create.op, "create");
    EXPECT_EQ(create.type, DeviceBuffer::DYNAMIC_VERTEX);
    EXPECT_EQ(create.bytes, 1028 * 6 + 1028 * 4);
    // prepare hands back the address of the record inside the buffer, so the pointer is good only
    // while the buffer lives.
    EXPECT_EQ(record, &buffer->deviceBuffer);
    EXPECT_EQ(record->name, create.name);
    // A dynamic buffer keeps its packed bytes after the upload, reserve included; a static one
    // does not.
    EXPECT_EQ(buffer->deviceData.size, 1028 * 6 + 1028 * 4);
    EXPECT_EQ(buffer->stride, 0);
    EXPECT_EQ(buffer->capacity, 1028);

    const VertexBuffer::Block& p = buffer->positionsBlock;
    EXPECT_EQ(p.offset, 0);
    EXPECT_EQ(p.dataBytes, 24);
    EXPECT_EQ(p.blockBytes, 1028 * 6);
    const VertexBuffer::Block& t = buffer->texCoords[0]->block;
    EXPECT_EQ(t.offset, 1028 * 6);
    EXPECT_EQ(t.dataBytes, 16);
    EXPECT_EQ(t.blockBytes, 1028 * 4);
    EXPECT_TRUE(sameBytes(create.data, 0, positions, 24));
    EXPECT_TRUE(sameBytes(create.data, 1028 * 6, coords, 16));
    // An attribute without an array takes no room, so the coordinates follow the positions
    // directly.
    EXPECT_EQ(buffer->normalsBlock.blockBytes, 0);
    EXPECT_EQ(device->vertexBuffers.size, 1);
}

// With the reserve lowered to 16, 4 vertices get a capacity of 4 + 16 = 20.
TEST_F(VertexBufferTest, TheReserveIsTheRenderersDynamicBufferReserveInVertices) {
    device->settings.dynamicBufferReserve = 16;
    core::Ref<VertexBuffer> buffer = new VertexBuffer(device, VertexBuffer::USAGE_DYNAMIC);
    buffer->setPositions(shorts(4, 3, 1), 1.0f, nullptr);
    buffer->prepare(device);
    EXPECT_EQ(buffer->capacity, 20);
    EXPECT_EQ(buffer->positionsBlock.blockBytes, 20 * 6);
}

// The setters are called out of order to show that offsets follow a fixed order instead. With room
// for 2 + 1024 = 1026 vertices, positions end at 1026 * 6, normals at 1026 * 12, colours at 1026 *
// 16 and unit 1 at 1026 * 20. A static buffer gets the reserve as well.
TEST_F(VertexBufferTest, LayoutOrderIsPositionsNormalsColoursThenUnits) {
    core::Ref<VertexBuffer> buffer = new VertexBuffer(device, VertexBuffer::USAGE_STATIC);
    buffer->setPositions(shorts(2, 3, 0), 1.0f, nullptr);
    buffer->setTexCoords(1, shorts(2, 2, 50), 1.0f, nullptr);
    core::Ref<VertexArray> colors = new VertexArray(2, 4, 1, 0xFF);
    buffer->setColors(colors);
    buffer->setNormals(shorts(2, 3, 20));
    buffer->prepare(device);
    EXPECT_EQ(buffer->normalsBlock.offset, 1026 * 6);
    EXPECT_EQ(buffer->colorsBlock.offset, 1026 * 12);
    EXPECT_EQ(buffer->colorsBlock.blockBytes, 1026 * 4);
    // Unit 0 was skipped over, so its slot is null and adds no bytes; code walking texCoords has
    // to test for that.
    EXPECT_EQ(buffer->texCoords[0], nullptr);
    EXPECT_EQ(buffer->texCoords[1]->block.offset, 1026 * 16);
    EXPECT_EQ(device->calls[0].bytes, 1026 * 20);
    EXPECT_EQ(device->calls[0].data[1026 * 12], 0xFF);
}

TEST_F(VertexBufferTest, StaticBufferIsCreatedOnceAndRebuiltAfterAnArrayIsReplaced) {
    core::Ref<VertexBuffer> buffer = new VertexBuffer(device, VertexBuffer::USAGE_STATIC);
    core::Ref<VertexArray> positions = shorts(3, 3, 0);
    buffer->setPositions(positions, 1.0f, nullptr);
    buffer->prepare(device);
    buffer->prepare(device);
    ASSERT_EQ(device->calls.size(), 1u);
    EXPECT_EQ(device->calls[0].type, DeviceBuffer::STATIC_VERTEX);
    // The packed copy is gone once a static buffer is on the device, so a rebuild has to pack from
    // the arrays again.
    EXPECT_EQ(buffer->deviceData.size, 0);

    // Values rewritten in place never reach a static buffer.
    ++positions->modificationCounter;
    buffer->prepare(device);
    EXPECT_EQ(device->calls.size(), 1u);

    // The same array again changes nothing; null positions neither.
    buffer->setPositions(positions, 2.0f, nullptr);
    // The flag goes by the array's identity; the different scale, 2.0 in place of 1.0, does not
    // set it.
    EXPECT_FALSE(buffer->changed);
    buffer->setNormals(nullptr);
    EXPECT_FALSE(buffer->changed);

    buffer->setPositions(shorts(3, 3, 7), 1.0f, nullptr);
    EXPECT_TRUE(buffer->changed);
    buffer->prepare(device);
    ASSERT_EQ(device->calls.size(), 3u);
    EXPECT_EQ(device->calls[1].op, "delete");
    EXPECT_EQ(device->calls[1].name, device->calls[0].name);
    EXPECT_EQ(device->calls[2].op, "create");
    // 7 is the first short of the new array, seen through its low byte on a little-endian machine.
    EXPECT_EQ(device->calls[2].data[0], 7);
    EXPECT_EQ(device->vertexBuffers.size, 1);
}

// prepare finds edits by the arrays' counters, so code that writes into shortData must raise
// modificationCounter itself. What goes out is the whole block with its spare room, 1028 * 6 bytes
// for the positions, even when a single short changed.
TEST_F(VertexBufferTest, DynamicBufferSendsOnlyTheBlocksWhoseCountersMoved) {
    core::Ref<VertexBuffer> buffer = new VertexBuffer(device, VertexBuffer::USAGE_DYNAMIC);
    core::Ref<VertexArray> positions = shorts(4, 3, 0);
    core::Ref<VertexArray> normals = shorts(4, 3, 30);
    core::Ref<VertexArray> coords = shorts(4, 2, 60);
    buffer->setPositions(positions, 1.0f, nullptr);
    buffer->setNormals(normals);
    buffer->setTexCoords(0, coords, 1.0f, nullptr);
    buffer->prepare(device);
    ASSERT_EQ(device->count("create"), 1);

    buffer->prepare(device);
    EXPECT_EQ(device->calls.size(), 1u);

    positions->shortData[0] = 99;
    ++positions->modificationCounter;
    buffer->prepare(device);
    ASSERT_EQ(device->calls.size(), 2u);
    EXPECT_EQ(device->calls[1].op, "update");
    EXPECT_EQ(device->calls[1].offset, 0);
    EXPECT_EQ(device->calls[1].bytes, 1028 * 6);
    EXPECT_EQ(device->calls[1].data[0], 99);

    // Raising the counter is enough; the values themselves are not compared. The coordinates lie
    // behind positions and normals, at 1028 * (6 + 6).
    ++coords->modificationCounter;
    buffer->prepare(device);
    ASSERT_EQ(device->calls.size(), 3u);
    EXPECT_EQ(device->calls[2].offset, 1028 * 12);
    EXPECT_EQ(device->calls[2].bytes, 1028 * 4);

    // Blocks that are not adjacent are covered by one range, the unchanged
    // normals in between sent as they are.
    ++positions->modificationCounter;
    ++coords->modificationCounter;
    buffer->prepare(device);
    ASSERT_EQ(device->calls.size(), 4u);
    EXPECT_EQ(device->calls[3].offset, 0);
    // The range runs to the end of the coordinates: 6 + 6 + 4 = 16 bytes a vertex.
    EXPECT_EQ(device->calls[3].bytes, 1028 * 16);
    EXPECT_TRUE(sameBytes(device->calls[3].data, 1028 * 6, normals, 24));
}

// Room for 2 + 1024 = 1026 vertices cannot hold 1100, so the capacity becomes 1100 + 1024 = 2124
// and the colours move from 1026 * 6 to 2124 * 6. Since offsets shift, the whole contents go out
// again, 2124 * (6 + 4) = 21240 bytes.
TEST_F(VertexBufferTest, GrowingPastTheCapacityRewritesEveryBlock) {
    core::Ref<VertexBuffer> buffer = new VertexBuffer(device, VertexBuffer::USAGE_DYNAMIC);
    core::Ref<VertexArray> positions = shorts(2, 3, 0);
    core::Ref<VertexArray> colors = new VertexArray(2, 4, 1, 0x7F);
    buffer->setPositions(positions, 1.0f, nullptr);
    buffer->setColors(colors);
    buffer->prepare(device);

    const short more[3 * 1100] = {};
    positions->set(1100, more);
    colors->set(1100, std::vector<char>(4 * 1100, 0x11).data());
    ++positions->modificationCounter;
    buffer->prepare(device);
    EXPECT_EQ(buffer->capacity, 1100 + 1024);
    ASSERT_EQ(device->calls.back().op, "update");
    EXPECT_EQ(device->calls.back().offset, 0);
    EXPECT_EQ(device->calls.back().bytes, 2124 * 10);
    EXPECT_EQ(buffer->colorsBlock.offset, 2124 * 6);
    // Byte 5 belongs to the second colour, so the new values must have landed at the moved offset.
    EXPECT_EQ(device->calls.back().data[2124 * 6 + 5], 0x11);
}

// The positions set the vertex count. Four vertices need 16 colour bytes but the array supplies 2
// * 4 = 8, so bytes 0 to 7 are 0x55 and 8 to 15 are zero. The mismatch is logged and the device
// buffer is still made.
TEST_F(VertexBufferTest, AnArrayShorterThanThePositionsIsPaddedWithZeros) {
    core::Ref<VertexBuffer> buffer = new VertexBuffer(device, VertexBuffer::USAGE_STATIC);
    buffer->setPositions(shorts(4, 3, 1), 1.0f, nullptr);
    buffer->setColors(new VertexArray(2, 4, 1, 0x55));
    movra_test::LogCapture log;
    buffer->prepare(device);
    EXPECT_TRUE(log.contains("fewer vertices than the positions"));
    const std::vector<unsigned char>& data = device->calls[0].data;
    int colors = buffer->colorsBlock.offset;
    EXPECT_EQ(buffer->colorsBlock.dataBytes, 16);
    EXPECT_EQ(data[colors + 7], 0x55);
    EXPECT_EQ(data[colors + 8], 0);
    EXPECT_EQ(data[colors + 15], 0);
}

TEST_F(VertexBufferTest, TextureUnitsGrowOnDemandAndBytesBecomeShorts) {
    core::Ref<VertexBuffer> buffer = new VertexBuffer(device, VertexBuffer::USAGE_STATIC);
    EXPECT_EQ(buffer->getVertexCount(), 0);
    core::Ref<VertexArray> coords = new VertexArray(5, 2, 1, 0);
    coords->byteData[0] = -7;
    // Two components per vertex use two bias values; the 99 must not be stored, and bias[2] stays
    // 0.
    const float bias[] = {0.25f, 0.5f, 99.0f};
    buffer->setTexCoords(2, coords, 0.125f, bias);
    ASSERT_EQ(buffer->texCoords.size, 3);
    EXPECT_EQ(buffer->texCoords[0], nullptr);
    EXPECT_EQ(buffer->texCoords[1], nullptr);
    const VertexBuffer::TexCoordContainer* unit = buffer->texCoords[2];
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->scale, 0.125f);
    EXPECT_EQ(unit->bias[0], 0.25f);
    EXPECT_EQ(unit->bias[1], 0.5f);
    EXPECT_EQ(unit->bias[2], 0.0f);
    // The caller's own array is widened in place with the sign kept, so anyone else holding it
    // sees 16-bit data afterwards.
    EXPECT_EQ(coords->componentSize, 2);
    EXPECT_EQ(coords->shortData[0], -7);
    // Without positions the count comes from the coordinates; once positions are set further down,
    // their 3 vertices win over these 5.
    EXPECT_EQ(buffer->getVertexCount(), 5);

    // Clearing a unit that has no coordinates leaves it empty.
    buffer->setTexCoords(4, nullptr, 1.0f, nullptr);
    EXPECT_EQ(buffer->texCoords.size, 5);
    EXPECT_EQ(buffer->texCoords[4], nullptr);
    // A negative unit is ignored and does not grow the list.
    buffer->setTexCoords(-1, coords, 1.0f, nullptr);
    EXPECT_EQ(buffer->texCoords.size, 5);

    core::Ref<VertexArray> positions = new VertexArray(3, 3, 1, 2);
    const float positionBias[] = {1.0f, 2.0f, 3.0f};
    buffer->setPositions(positions, 4.0f, positionBias);
    EXPECT_EQ(positions->componentSize, 2);
    EXPECT_EQ(buffer->positionScale, 4.0f);
    EXPECT_EQ(buffer->positionBias[2], 3.0f);
    EXPECT_EQ(buffer->getVertexCount(), 3);
}

// The argument decides whether the device is told to delete the name. Either way the arrays stay
// and the next prepare creates a buffer from them: three creates in the end but two deletes, as
// the first name was simply dropped.
TEST_F(VertexBufferTest, ReleasedDeviceBufferIsBuiltAgainAtTheNextDraw) {
    core::Ref<VertexBuffer> buffer = new VertexBuffer(device, VertexBuffer::USAGE_STATIC);
    buffer->setPositions(shorts(3, 3, 0), 1.0f, nullptr);
    buffer->prepare(device);

    buffer->releaseDeviceBuffer(false);
    EXPECT_EQ(device->count("delete"), 0);
    EXPECT_EQ(buffer->deviceBuffer.name, -1);
    EXPECT_EQ(buffer->graphics, nullptr);
    EXPECT_EQ(device->vertexBuffers.size, 0);
    buffer->prepare(device);
    EXPECT_EQ(device->count("create"), 2);
    EXPECT_NE(buffer->deviceBuffer.name, -1);

    buffer->releaseDeviceBuffer(true);
    EXPECT_EQ(device->count("delete"), 1);
    buffer->prepare(device);
    EXPECT_EQ(device->count("create"), 3);

    // Dropping the last reference deletes the third device buffer and takes it off the device's
    // list.
    buffer = nullptr;
    EXPECT_EQ(device->count("delete"), 2);
    EXPECT_EQ(device->vertexBuffers.size, 0);
}

// Arrays, scales, biases and the default colour are copied, but the device buffer is not: the copy
// starts with name -1 and uploads its own at its first prepare.
TEST_F(VertexBufferTest, DuplicateIsADeepCopyThatDrawsTheSameData) {
    core::Ref<VertexBuffer> source = new VertexBuffer(device, VertexBuffer::USAGE_STATIC);
    const float bias[] = {1.0f, 2.0f, 3.0f};
    source->setPositions(shorts(3, 3, 0), 0.5f, bias);
    source->setNormals(shorts(3, 3, 10));
    source->setTexCoords(1, shorts(3, 2, 20), 2.0f, bias);
    source->setDefaultColor(0x80402010u);
    source->prepare(device);

    core::Ref<VertexBuffer> copy = static_cast<VertexBuffer*>(source->duplicate());
    EXPECT_NE(copy->positions, source->positions);
    EXPECT_NE(copy->normals, source->normals);
    ASSERT_EQ(copy->texCoords.size, 2);
    EXPECT_EQ(copy->texCoords[0], nullptr);
    EXPECT_NE(copy->texCoords[1]->array, source->texCoords[1]->array);
    EXPECT_EQ(copy->texCoords[1]->scale, 2.0f);
    EXPECT_EQ(copy->texCoords[1]->bias[1], 2.0f);
    EXPECT_EQ(copy->positionScale, 0.5f);
    EXPECT_EQ(copy->positionBias[1], 2.0f);
    EXPECT_EQ(copy->defaultColor, 0x80402010u);
    EXPECT_EQ(copy->deviceBuffer.name, -1);

    copy->prepare(device);
    ASSERT_EQ(device->count("create"), 2);
    EXPECT_EQ(device->calls[1].data, device->calls[0].data);
    // This write would show up in the source if the two shared storage.
    copy->positions->shortData[0] = 500;
    EXPECT_EQ(source->positions->shortData[0], 0);

    core::Vector<render::Object3D*> list;
    // Positions come first and unit 1 last; the null unit 0 is left out, which makes three.
    EXPECT_EQ(copy->getReferences(&list), 3);
    EXPECT_EQ(list[0], copy->positions);
    EXPECT_EQ(list[2], copy->texCoords[1]->array);
}

} // namespace
