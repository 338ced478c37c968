/*
 * Builds lists of separate triangles, either from given indices or by unrolling a triangle strip.
 * The conversion walks the strip twice, first to count the triangles that remain and then to write
 * them, so the list is allocated once at its exact size.
 */
#include "render/TriangleListArray.h"

#include <cstring>

namespace render {

TriangleListArray::TriangleListArray(int indexCount, const unsigned short* values, int newUsage)
    : IndexBuffer(TRIANGLE_LIST, newUsage) {
    indices.setSize(indexCount);
    if (indexCount > 0) {
        if (values)
            std::memcpy(indices.data, values, static_cast<size_t>(indexCount) * sizeof(unsigned short));
        else
            std::memset(indices.data, 0, static_cast<size_t>(indexCount) * sizeof(unsigned short));
    }
}

Object3D* TriangleListArray::duplicate() const {
    return new ("render::TriangleListArray::duplicate", __LINE__) TriangleListArray(*this);
}

core::Ref<TriangleListArray>
TriangleListArray::convertTriangleStripArrayToTriangleListArray(const IndexBuffer* strip) {
    core::Ref<TriangleListArray> list =
        new ("render::TriangleListArray::convertTriangleStripArrayToTriangleListArray", __LINE__)
            TriangleListArray(0, nullptr, strip->usage);
    // Only the client copy can be read: a released strip has no triangles left.
    int n = strip->indices.size;
    if (n < 3)
        return list;
    const unsigned short* in = strip->indices.data;
    // Sized by the triangles that remain, so joined strips leave no unused room.
    int triangles = 0;
    // This test for repeated indices must stay the same as the one in the writing loop below, or
    // the writes would no longer match the allocated size.
    for (int i = 0; i + 2 < n; ++i)
        if (in[i] != in[i + 1] && in[i + 1] != in[i + 2] && in[i] != in[i + 2])
            ++triangles;
    if (triangles == 0)
        return list;
    list->indices.setSize(triangles * 3);
    unsigned short* out = list->indices.data;
    int count = 0;
    for (int i = 0; i + 2 < n; ++i) {
        unsigned short a = in[i], b = in[i + 1], c = in[i + 2];
        if (a == b || b == c || a == c)
            continue;
        // In a strip each second triangle runs the other way round, so its outer indices are
        // swapped: 0 1 2 3 gives (0, 1, 2) and (3, 2, 1). The parity is that of the position in
        // the whole strip, with degenerate triangles counted.
        out[count] = (i & 1) ? c : a;
        out[count + 1] = b;
        out[count + 2] = (i & 1) ? a : c;
        count += 3;
    }
    return list;
}

} // namespace render
