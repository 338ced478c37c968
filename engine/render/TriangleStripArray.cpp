/*
 * Joins several strips into one that can be drawn in a single call, and splits such a strip into
 * triangles again. Repeated indices between the strips form degenerate triangles, which cover no
 * area; the constructor writes them and convertToTriangleList uses them to tell where a run ends.
 * A triangle list takes the same route, as strips of length 3.
 */
#include "render/TriangleStripArray.h"

#include "core/Movra3DException.h"

namespace render {

namespace {

[[noreturn]] void badStrips() {
    Movra3DException e;
    e.set("UNKNOWN", "UNKNOWN", 0, "TriangleStripArray: strip lengths do not match the indices");
    throw e;
}

} // namespace

TriangleStripArray::TriangleStripArray(int stripCount, const int* stripLengths, const unsigned short* values,
                                       int indexCount, int newUsage)
    : IndexBuffer(TRIANGLE_STRIP, newUsage) {
    // Sums in 64 bits, so that many long strips cannot overflow before the total is compared.
    // outputLength counts the two leading indices, then for each strip its own indices, two
    // joining ones and one more when its length is odd.
    long long total = 0;
    long long outputLength = 2;
    for (int s = 0; s < stripCount; ++s) {
        long long length = stripLengths[s];
        if (length < 0)
            badStrips();
        total += length;
        if (length > 0)
            outputLength += length + 2 + (length & 1);
    }
    if (total != indexCount || (total > 0 && !values))
        badStrips();
    if (total == 0)
        return;

    indices.setSize(core::checkedCount(outputLength));
    unsigned short* out = indices.data;
    int position = 0;
    // The strips 0 1 2 and 3 4 5 become 0 0, 0 1 2 2 2 3, 3 4 5 5 5 5, which is 2 + 6 + 6 = 14
    // indices. The two leading copies put the first strip at position 2.
    out[position++] = values[0];
    out[position++] = values[0];
    int first = 0;
    for (int s = 0; s < stripCount; ++s) {
        int length = stripLengths[s];
        if (length == 0)
            continue;
        for (int i = 0; i < length; ++i)
            out[position++] = values[first + i];
        unsigned short last = values[first + length - 1];
        out[position++] = last;
        // An odd strip repeats its last index once more, which makes the next strip start at an
        // even position.
        if (length & 1)
            out[position++] = last;
        first += length;
        // The next strip that has indices, or the last index again at the end.
        out[position++] = first < indexCount ? values[first] : last;
    }
}

Object3D* TriangleStripArray::duplicate() const {
    return new ("render::TriangleStripArray::duplicate", __LINE__) TriangleStripArray(*this);
}

core::Ref<TriangleStripArray>
TriangleStripArray::convertTriangleListArrayToTriangleStripArray(const IndexBuffer* list) {
    int stripCount = list->indices.size / 3;
    core::Vector<int> lengths(stripCount, 3);
    return new ("render::TriangleStripArray::convertTriangleListArrayToTriangleStripArray", __LINE__)
        TriangleStripArray(stripCount, lengths.data, list->indices.data, stripCount * 3, list->usage);
}

// For the 14 indices 0 0 0 1 2 2 2 3 3 4 5 5 5 5 the triangles are 0 1 2 and 3 4 5, and the
// lengths 3 and 3. A strip without triangles gives a single length of 0.
void TriangleStripArray::convertToTriangleList(core::Vector<unsigned short>& outIndices,
                                               core::Vector<int>& lengths) const {
    outIndices.clear();
    lengths.clear();
    const unsigned short* in = indices.data;
    int recorded = 0;
    bool runOpen = false;
    for (int i = 2; i < indices.size; ++i) {
        unsigned short a = in[i - 2], b = in[i - 1], c = in[i];
        if (a == b || b == c || a == c) {
            // Several degenerate triangles follow one another at a join; only the first closes the
            // run, so no lengths of 0 are recorded between strips.
            if (runOpen) {
                lengths.push_back(outIndices.size - recorded);
                recorded = outIndices.size;
                runOpen = false;
            }
            continue;
        }
        outIndices.push_back(a);
        outIndices.push_back(b);
        outIndices.push_back(c);
        runOpen = true;
    }
    // A last run without a closing degenerate triangle still counts.
    if (runOpen || lengths.size == 0)
        lengths.push_back(outIndices.size - recorded);
}

} // namespace render
