#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "render/IndexBuffer.h"

namespace render {

// One triangle strip made by joining strips with degenerate triangles. Every
// strip starts at an even position, so its triangles keep their winding.
class TriangleStripArray : public IndexBuffer {
public:
    // Joins stripCount strips of the given lengths, whose indices follow one
    // another in indices (indexCount of them). Throws Movra3DException when a
    // length is negative or the lengths do not add up to indexCount. Strips of
    // length 0 add nothing.
    TriangleStripArray(int stripCount, const int* stripLengths, const unsigned short* indices, int indexCount,
                       int usage);
    TriangleStripArray(const TriangleStripArray& other) = default;

    Object3D* duplicate() const override;

    // Every triangle of a list as a strip of its own.
    static core::Ref<TriangleStripArray>
    convertTriangleListArrayToTriangleStripArray(const IndexBuffer* list);

    // Splits the joined strip back into its triangles: outIndices gets the
    // non-degenerate triangles in strip order, lengths the index count of each
    // run of triangles between degenerate ones.
    void convertToTriangleList(core::Vector<unsigned short>& outIndices, core::Vector<int>& lengths) const;
};

} // namespace render
