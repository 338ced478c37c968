/*
 * Creates, shares and empties the lists a batch is appended to, and turns floats into its ints.
 * The position list is made here and counted; the other lists are plain pointers that start null
 * and are set from outside, so an absent one is skipped.
 */
#include "render/BatcherItem.h"

#include <climits>

namespace render {

namespace {

template <class T> void emptyList(core::Vector<T>* list, bool freeStorage) {
    if (!list)
        return;
    if (freeStorage)
        list->clear();
    else
        list->setSize(0);
}

} // namespace

int BatcherItem::toInt(float v) {
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0f)
        return INT_MAX;
    // As floats both limits round to 2 to the power 31, so the cast below sees magnitudes up to
    // 2147483520. INT_MIN never comes out, which lets callers negate the result without overflow.
    if (v <= -2147483647.0f)
        return -INT_MAX;
    return static_cast<int>(v);
}

BatcherItem::BatcherItem()
    : texCoords(nullptr), normals(nullptr), indices(nullptr), colors(nullptr), texCoordScale(1.0f),
      committed(0), vertexCount(0), owner(nullptr) {
    positions = new ("render::BatcherItem::BatcherItem", __LINE__) core::Vector<int>();
}

BatcherItem& BatcherItem::operator=(const BatcherItem& other) {
    if (this == &other)
        return *this;
    positions = other.positions;
    texCoords = other.texCoords;
    normals = other.normals;
    indices = other.indices;
    colors = other.colors;
    committed = other.committed;
    vertexCount = other.vertexCount;
    return *this;
}

void BatcherItem::reset(bool freeStorage) {
    committed = 0;
    vertexCount = 0;
    emptyList(positions.ptr, freeStorage);
    emptyList(texCoords, freeStorage);
    emptyList(normals, freeStorage);
    emptyList(indices, freeStorage);
    emptyList(colors, freeStorage);
    texCoordScale = 1.0f;
}

} // namespace render
