/*
 * Stores vertex values in one of three typed stores and reads them back as floats. componentSize
 * selects the active store, and whatever touches the data switches on it, so it must change
 * together with the store, as in convertByteArrayToShortArray. The bounding box is refreshed
 * lazily through boxDirty, while modificationCounter is left to the code that changes the values.
 * Normal generation reads positions through component, so it works for each of the stores.
 */
#include "render/VertexArray.h"

#include "core/Debug.h"
#include "core/Movra3dAllocator.h"
#include "render/IndexBuffer.h"

#include <cmath>
#include <cstring>

namespace render {

namespace {

struct Vec {
    float x, y, z;
};

Vec sub(const Vec& a, const Vec& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector is returned as it is, which avoids a division by zero; the cross products made
// with it are then zero too.
Vec unit(const Vec& v) {
    float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length == 0.0f)
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

// The casts cut off toward zero: 0.7071 x 120 = 84.85 is stored as 84.
void writeNormal(short* out, const Vec& n) {
    out[0] = static_cast<short>(static_cast<int>(120.0f * n.x));
    out[1] = static_cast<short>(static_cast<int>(120.0f * n.y));
    out[2] = static_cast<short>(static_cast<int>(120.0f * n.z));
}

} // namespace

// A fill of -1 gives bytes and 16-bit values of -1, but floats of 65535. The element count is
// multiplied in 64 bits, so that the product is still exact when checkedCount gets it.
VertexArray::VertexArray(int vertexCount, int components, int size, int fill)
    : inverseComponentCount(components > 0 ? 1.0f / static_cast<float>(components) : 0.0f),
      componentCount(components), componentSize(size) {
    int elements =
        core::checkedCount(static_cast<long long>(vertexCount) * (components > 0 ? components : 0));
    switch (componentSize) {
    case 1:
        byteData.resize(elements, static_cast<char>(fill & 0xFF));
        break;
    case 2:
        shortData.resize(elements, static_cast<short>(fill & 0xFFFF));
        break;
    case 4:
        floatData.resize(elements, static_cast<float>(static_cast<unsigned>(fill) & 0xFFFFu));
        break;
    default:
        break;
    }
    if (vertexCount != 0)
        updateBoundingBox();
}

// The box is not copied; boxDirty starts raised, so the call below computes it from the copied
// stores.
VertexArray::VertexArray(const VertexArray& other)
    : Object3D(other), inverseComponentCount(other.inverseComponentCount),
      componentCount(other.componentCount), componentSize(other.componentSize), floatData(other.floatData),
      shortData(other.shortData), byteData(other.byteData) {
    updateBoundingBox();
}

Object3D* VertexArray::duplicate() const {
    return new ("render::VertexArray::duplicate", __LINE__) VertexArray(*this);
}

int VertexArray::storedElements() const {
    switch (componentSize) {
    case 1:
        return byteData.size;
    case 2:
        return shortData.size;
    case 4:
        return floatData.size;
    default:
        return 0;
    }
}

int VertexArray::getVertexCount() const {
    if (componentCount <= 0)
        return 0;
    return storedElements() / componentCount;
}

void* VertexArray::getData() {
    switch (componentSize) {
    case 1:
        return byteData.data;
    case 2:
        return shortData.data;
    case 4:
        return floatData.data;
    default:
        return nullptr;
    }
}

// The store grows but never shrinks: setting 4 vertices in an array of 10 replaces the first 4,
// and getVertexCount still gives 10. Null data changes at most the size. Code that uses this on an
// array already in a dynamic vertex buffer has to increment modificationCounter itself.
void VertexArray::set(int vertexCount, const void* data) {
    if (componentCount <= 0)
        return;
    int elements = core::checkedCount(static_cast<long long>(vertexCount) * componentCount);
    switch (componentSize) {
    case 1:
        if (byteData.size < elements)
            byteData.setSize(elements);
        break;
    case 2:
        if (shortData.size < elements)
            shortData.setSize(elements);
        break;
    case 4:
        if (floatData.size < elements)
            floatData.setSize(elements);
        break;
    default:
        return;
    }
    if (data && elements > 0)
        std::memcpy(getData(), data, static_cast<size_t>(elements) * static_cast<size_t>(componentSize));
    boxDirty = true;
}

// Changes componentSize and with it the store that getData returns, so a pointer taken earlier
// must not be used afterwards. The cast to signed char makes 0xFF become -1 also where plain char
// is unsigned.
void VertexArray::convertByteArrayToShortArray() {
    if (componentSize != 1)
        return;
    core::Debug::log(core::Debug::LEVEL_LOADING, "VertexBuffer : convert byte array to short array\n");
    shortData.setSize(byteData.size);
    for (int i = 0; i < byteData.size; ++i)
        shortData[i] = static_cast<signed char>(byteData[i]);
    byteData.clear();
    componentSize = 2;
    boxDirty = true;
}

// The vertex index is not checked here; callers keep it inside the array. A missing component
// reads as 0, so two-component positions lie in the plane z = 0.
float VertexArray::component(int vertex, int c) const {
    if (c >= componentCount)
        return 0.0f;
    int i = vertex * componentCount + c;
    switch (componentSize) {
    case 1:
        return static_cast<float>(static_cast<signed char>(byteData[i]));
    case 2:
        return static_cast<float>(shortData[i]);
    case 4:
        return floatData[i];
    default:
        return 0.0f;
    }
}

const core::Vector<float>& VertexArray::getVertex(int index) {
    int components = componentCount > 0 ? componentCount : 0;
    vertexScratch.setSize(components);
    bool inside = index >= 0 && index < getVertexCount();
    for (int c = 0; c < components; ++c)
        vertexScratch[c] = inside ? component(index, c) : 0.0f;
    return vertexScratch;
}

void VertexArray::updateBoundingBox() {
    if (!boxDirty)
        return;
    // Lowered before the component test, so four-component arrays return here once and keep the
    // box values they have.
    boxDirty = false;
    if (componentCount > 3)
        return;
    int count = getVertexCount();
    for (int v = 0; v < count; ++v) {
        float work[3] = {component(v, 0), component(v, 1), component(v, 2)};
        for (int axis = 0; axis < 3; ++axis) {
            // The first vertex sets both bounds; otherwise the initial zeros would stay in a box
            // that does not contain the origin. An empty array leaves the box unchanged.
            if (v == 0 || work[axis] < boxMin[axis])
                boxMin[axis] = work[axis];
            if (v == 0 || work[axis] > boxMax[axis])
                boxMax[axis] = work[axis];
        }
    }
}

// The normals are collected in a work array that starts at zero, so a vertex no triangle uses ends
// with a zero normal. One or two indices left over at the end are ignored.
VertexArray* VertexArray::generateNormals(const IndexBuffer* triangles, VertexArray* positions) {
    int vertexCount = positions->getVertexCount();
    VertexArray* result =
        new ("render::VertexArray::generateNormals", __LINE__) VertexArray(vertexCount, 3, 2, 0);
    core::Vector<short> work(vertexCount * 3, 0);
    const unsigned short* in = triangles->indices.data;
    for (int i = 0; i + 2 < triangles->indices.size; i += 3) {
        int corner[3] = {in[i], in[i + 1], in[i + 2]};
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount)
            continue;
        Vec p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = {positions->component(corner[k], 0), positions->component(corner[k], 1),
                    positions->component(corner[k], 2)};
        Vec a = unit(sub(p[1], p[0]));
        Vec b = unit(sub(p[2], p[0]));
        Vec c = unit(sub(p[2], p[1]));
        Vec minusA = {-a.x, -a.y, -a.z};
        // The three products point the same way, each with the sine of its corner's angle as
        // length. For (0,0,0), (1,0,0), (0,1,0) the right angle gets z = 120 and the two 45 degree
        // corners get 84. At the third corner both edges are reversed, and the two signs cancel.
        writeNormal(work.data + corner[0] * 3, cross(a, b));
        writeNormal(work.data + corner[1] * 3, cross(c, minusA));
        writeNormal(work.data + corner[2] * 3, cross(b, c));
    }
    result->set(vertexCount, work.data);
    return result;
}

} // namespace render
