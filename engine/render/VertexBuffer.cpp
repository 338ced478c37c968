/*
 * Packs the separate vertex arrays into one block of bytes and keeps a device buffer in step with
 * it. The arrays are not interleaved: each gets a block of its own, in the order in which
 * forEachArray visits them. prepare is the step before drawing. A raised changed flag makes it
 * drop the device buffer and register a new one, while moved modification counters in a dynamic
 * buffer only resend a range of bytes. The setters and releaseDeviceBuffer just raise the flag and
 * leave the work to the next prepare.
 */
#include "render/VertexBuffer.h"

#include "core/Debug.h"
#include "core/Movra3dAllocator.h"
#include "render/Graphics3D.h"

#include <cstring>

namespace render {

namespace {

// Larger than any block offset, so the first block written again always lowers changedStart below
// it.
const int NO_CHANGE = 0x7fffffff;

// Extra vertices every block keeps, so that growing batches seldom need a
// new device buffer: the renderer's dynamic-buffer reserve, read as vertices.
int reserveVertices(Graphics3D* renderer) {
    int reserve = renderer ? renderer->settings.dynamicBufferReserve : 0;
    return reserve > 0 ? reserve : 0;
}

// Dereferences the reference, so callers test it for null first.
template <class T> T* duplicateOf(const core::Ref<T>& object) {
    return static_cast<T*>(object->duplicate());
}

} // namespace

VertexBuffer::VertexBuffer(Graphics3D* renderer, int newUsage) : graphics(renderer), usage(newUsage) {}

// Duplicates each array, so that changing the values of one buffer leaves the other alone.
// graphics comes from the source, and prepare builds only when it is null; the changed flag raised
// at the end makes prepare clear it first. Texture units without coordinates stay empty, which
// keeps the unit numbers the same.
VertexBuffer::VertexBuffer(const VertexBuffer& other)
    : Object3D(other), defaultColor(other.defaultColor), graphics(other.graphics), usage(other.usage) {
    if (other.colors)
        setColors(duplicateOf(other.colors));
    if (other.normals)
        setNormals(duplicateOf(other.normals));
    if (other.positions)
        setPositions(duplicateOf(other.positions), other.positionScale, other.positionBias);
    texCoords.resize(other.texCoords.size);
    for (int unit = 0; unit < other.texCoords.size; ++unit) {
        const TexCoordContainer* source = other.texCoords[unit];
        if (source && source->array)
            setTexCoords(unit, duplicateOf(source->array), source->scale, source->bias);
    }
    for (int i = 0; i < other.attributes.size; ++i) {
        core::Ref<AttributeStorage> entry =
            new ("render::VertexBuffer::VertexBuffer", __LINE__) AttributeStorage();
        entry->name = other.attributes[i]->name;
        if (other.attributes[i]->values)
            entry->values = duplicateOf(other.attributes[i]->values);
        attributes.push_back(entry);
    }
    // The copy has no device buffer yet: its first draw builds one.
    changed = true;
}

VertexBuffer::~VertexBuffer() {
    if (!graphics || deviceBuffer.name == -1)
        return;
    // Destructors are noexcept by default, so an exception leaving this one would end the program;
    // it is logged instead. A name of -1 means that no device buffer exists.
    try {
        graphics->unregisterVertexBuffer(this, &deviceBuffer);
    } catch (const Movra3DException& e) {
        core::Debug::log(core::Debug::LEVEL_ERROR, "VertexBuffer: releasing the device buffer failed (%s)\n",
                         e.message ? e.message : "");
    }
}

Object3D* VertexBuffer::duplicate() const {
    return new ("render::VertexBuffer::duplicate", __LINE__) VertexBuffer(*this);
}

int VertexBuffer::getClassReferences(core::Vector<Object3D*>* list) {
    int count = addReference(list, positions);
    count += addReference(list, normals);
    count += addReference(list, colors);
    for (int unit = 0; unit < texCoords.size; ++unit)
        if (texCoords[unit])
            count += addReference(list, texCoords[unit]->array);
    return count;
}

// Bytes are widened before the array is compared and stored, so positions are packed as 16-bit
// values or floats. Only a different, non-null array asks for a rebuild; scale and bias are kept
// beside the packed data and can change without one.
void VertexBuffer::setPositions(VertexArray* array, float scale, const float* bias) {
    if (array) {
        array->convertByteArrayToShortArray();
        if (array != positions)
            changed = true;
    }
    positions = array;
    positionScale = scale;
    for (int i = 0; i < 3; ++i)
        positionBias[i] = bias ? bias[i] : 0.0f;
}

void VertexBuffer::setNormals(VertexArray* array) {
    if (array && array != normals)
        changed = true;
    normals = array;
}

void VertexBuffer::setColors(VertexArray* array) {
    if (array && array != colors)
        changed = true;
    colors = array;
}

// Units below the given one that were never set get null entries, which the loops over texCoords
// have to skip.
void VertexBuffer::setTexCoords(int unit, VertexArray* array, float scale, const float* bias) {
    if (unit < 0)
        return;
    if (texCoords.size <= unit)
        texCoords.resize(unit + 1);
    TexCoordContainer* container = texCoords[unit];
    if (array) {
        array->convertByteArrayToShortArray();
        if (!container) {
            container = new ("render::VertexBuffer::setTexCoords", __LINE__) TexCoordContainer();
            texCoords[unit] = container;
        }
    }
    // Clearing a unit that never had coordinates changes nothing.
    if (!container)
        return;
    if (array && array != container->array)
        changed = true;
    container->scale = scale;
    container->array = array;
    for (int i = 0; i < 3; ++i)
        container->bias[i] = 0.0f;
    int components = array ? array->componentCount : 0;
    // Only as many bias values are taken as the array has components, at most three: with two
    // components, a bias of (5, 6, 7) is stored as (5, 6, 0).
    for (int i = 0; bias && i < components && i < 3; ++i)
        container->bias[i] = bias[i];
}

// The first array present decides, with positions foremost; the counts of the others are not
// compared.
int VertexBuffer::getVertexCount() const {
    if (positions)
        return positions->getVertexCount();
    if (normals)
        return normals->getVertexCount();
    if (colors)
        return colors->getVertexCount();
    for (int unit = 0; unit < texCoords.size; ++unit)
        if (texCoords[unit] && texCoords[unit]->array)
            return texCoords[unit]->array->getVertexCount();
    return 0;
}

// The visiting order is also the block order in the device data. Null arrays are passed on too, so
// that a visitor can reset their blocks; each visitor has to test for them.
template <class Visit> void VertexBuffer::forEachArray(Visit visit) {
    visit(positions.ptr, positionsBlock);
    visit(normals.ptr, normalsBlock);
    visit(colors.ptr, colorsBlock);
    for (int unit = 0; unit < texCoords.size; ++unit)
        if (TexCoordContainer* container = texCoords[unit])
            visit(container->array.ptr, container->block);
    for (int i = 0; i < attributes.size; ++i)
        if (AttributeStorage* entry = attributes[i])
            visit(entry->values.ptr, entry->block);
}

// Compares for inequality with the counter stored when the block was last packed, so any change
// counts, not just an increase.
bool VertexBuffer::countersMoved() {
    bool moved = false;
    forEachArray([&moved](VertexArray* array, Block& block) {
        if (array && array->modificationCounter != block.modificationCounter)
            moved = true;
    });
    return moved;
}

// Needs positions, whose vertex count sets the size of every block. With 50 vertices and a reserve
// of 100 the capacity is 150: positions of three 16-bit values take 900 bytes at offset 0, and
// byte colours of four components take 600 at offset 900. Up to 150 vertices then fit without
// moving a block.
void VertexBuffer::buildDeviceData(Graphics3D* renderer) {
    stride = 0;
    changedStart = NO_CHANGE;
    changedLength = 0;
    int vertexCount = positions->getVertexCount();
    bool force = false;
    if (capacity < vertexCount) {
        capacity = core::checkedCount(static_cast<long long>(vertexCount) + reserveVertices(renderer));
        force = true;
    }

    // Blocks stay in place only while the layout is the one in the device
    // data; a moved or missing block is written again.
    long long layoutBytes = 0;
    // Summed in 64 bits, since the capacity times the bytes of a vertex may exceed an int. The
    // arrays skipped here must be the ones the packing pass below skips, or the offsets would not
    // fit the total.
    forEachArray([&](VertexArray* array, Block&) {
        if (array && array->getVertexCount() != 0)
            layoutBytes += static_cast<long long>(capacity) * array->componentSize * array->componentCount;
    });
    int totalBytes = core::checkedCount(layoutBytes);
    if (deviceData.size != totalBytes)
        force = true;
    deviceData.setSize(totalBytes);

    int offset = 0;
    int changedEnd = 0;
    bool shortArray = false;
    forEachArray([&](VertexArray* array, Block& block) {
        if (!array || array->getVertexCount() == 0) {
            block.offset = 0;
            block.dataBytes = 0;
            block.blockBytes = 0;
            return;
        }
        int vertexBytes = array->componentSize * array->componentCount;
        int blockBytes = capacity * vertexBytes;
        int dataBytes = vertexCount * vertexBytes;
        // dataBytes follows the vertex count, so a block is packed again when the number of
        // vertices changes even if its counter has not moved.
        if (!force && array->modificationCounter == block.modificationCounter && block.offset == offset &&
            block.blockBytes == blockBytes && block.dataBytes == dataBytes) {
            offset += blockBytes;
            return;
        }
        block.modificationCounter = array->modificationCounter;
        block.offset = offset;
        block.dataBytes = dataBytes;
        block.blockBytes = blockBytes;
        // An array with fewer vertices than the positions fills only its own
        // part of the block; the rest reads as zeros.
        int available = array->getVertexCount() * vertexBytes;
        // Vertices beyond the count of the positions are cut off. The reserve between dataBytes
        // and blockBytes is not written here.
        int copied = available < dataBytes ? available : dataBytes;
        if (available < dataBytes)
            shortArray = true;
        char* start = deviceData.data + offset;
        std::memcpy(start, array->getData(), static_cast<size_t>(copied));
        std::memset(start + copied, 0, static_cast<size_t>(dataBytes - copied));
        if (offset < changedStart)
            changedStart = offset;
        // Ends as the end of the last block written, so the range sent is one piece and includes
        // unchanged blocks lying between changed ones.
        changedEnd = offset + blockBytes;
        offset += blockBytes;
    });
    if (shortArray)
        core::Debug::log(core::Debug::LEVEL_WARNING,
                         "VertexBuffer : an array has fewer vertices than the positions\n");
    // When nothing was packed the length stays 0, which prepare takes as nothing to send.
    if (changedStart == NO_CHANGE)
        changedStart = 0;
    else
        changedLength = changedEnd - changedStart;
}

DeviceBuffer* VertexBuffer::prepare(Graphics3D* renderer) {
    if (!renderer)
        return &deviceBuffer;
    // Unregistering comes first because the reset below erases the buffer's name. Clearing
    // graphics leads into the building branch, and a capacity of -1 forces every block to be
    // packed again.
    if (changed) {
        if (deviceBuffer.name != -1)
            renderer->unregisterVertexBuffer(this, &deviceBuffer);
        deviceBuffer = DeviceBuffer();
        graphics = nullptr;
        changed = false;
        capacity = -1;
    }
    // Checked before the branches below: a buffer about to be built clears the mark again, since
    // its data is then fresh.
    if (usage == USAGE_DYNAMIC && countersMoved())
        dataPending = true;
    if (!graphics) {
        graphics = renderer;
        // Without positions nothing is built and the name stays -1. Setting positions later raises
        // changed, which brings the next call back to this branch.
        if (!positions)
            return &deviceBuffer;
        buildDeviceData(renderer);
        int type = usage == USAGE_DYNAMIC ? DeviceBuffer::DYNAMIC_VERTEX : DeviceBuffer::STATIC_VERTEX;
        deviceBuffer = renderer->registerVertexBuffer(this, type, deviceData.data, deviceData.size);
        dataPending = false;
        // Static arrays are never sent again unless the buffer changes.
        if (usage != USAGE_DYNAMIC)
            deviceData.clear();
    }
    if (usage == USAGE_DYNAMIC && dataPending && positions) {
        dataPending = false;
        buildDeviceData(renderer);
        // The pointer is the start of the whole packed copy, not of the changed part; changedStart
        // is passed beside it.
        if (changedLength != 0 && changedStart < NO_CHANGE)
            renderer->updateBuffer(&deviceBuffer, changedStart, deviceData.data, changedLength);
    }
    return &deviceBuffer;
}

// Without deleteIt the renderer is given null in place of the device buffer. In both cases the
// name is forgotten and the next prepare builds and registers a new buffer from the arrays.
void VertexBuffer::releaseDeviceBuffer(bool deleteIt) {
    if (deviceBuffer.name != -1) {
        if (graphics)
            graphics->unregisterVertexBuffer(this, deleteIt ? &deviceBuffer : nullptr);
        deviceBuffer = DeviceBuffer();
        graphics = nullptr;
    }
    changed = true;
}

} // namespace render
