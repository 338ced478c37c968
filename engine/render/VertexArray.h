#pragma once

#include "core/Vector.h"
#include "render/Object3D.h"

namespace render {

class IndexBuffer;

// Per-vertex values of 2 to 4 components, stored as signed bytes, signed
// 16-bit integers or floats, vertex after vertex. Keeps a lazily computed
// box of the raw values and a modification counter that code rewriting the
// values in place increments, so that dynamic vertex buffers resend them.
class VertexArray : public Object3D {
public:
    // The store of the component size gets vertexCount x componentCount
    // elements set from fill: bytes take its low 8 bits, 16-bit values its
    // low 16 bits, floats its low 16 bits as an unsigned number. A component
    // size other than 1, 2 or 4 allocates nothing.
    VertexArray(int vertexCount, int componentCount, int componentSize, int fill);
    // Copies the stores; the counter starts at 1 again.
    VertexArray(const VertexArray& other);

    Object3D* duplicate() const override;

    // Copies vertexCount vertices of raw data, growing the store when needed.
    void set(int vertexCount, const void* data);
    // Moves a byte array into the 16-bit store, sign-extended.
    void convertByteArrayToShortArray();

    int getVertexCount() const;
    // The first element of the active store, or null.
    void* getData();
    // One vertex as floats, in the array's scratch vector (valid until the
    // next call); zeros for an index outside the array.
    const core::Vector<float>& getVertex(int index);
    // Recomputes the box over the first three components when it is dirty.
    void updateBoundingBox();

    // 16-bit normals (3 components) for an indexed triangle list over the
    // given positions: each corner gets 120 x the cross product of its two
    // unit edges; a vertex keeps the normal of the last triangle using it.
    // Triangles with an index outside the positions are skipped.
    static VertexArray* generateNormals(const IndexBuffer* triangles, VertexArray* positions);

    core::Vector<float> vertexScratch;
    float boxMin[3] = {0.0f, 0.0f, 0.0f};
    float boxMax[3] = {0.0f, 0.0f, 0.0f};
    float inverseComponentCount;
    int componentCount;
    int componentSize;
    int modificationCounter = 1;
    bool boxDirty = true;
    core::Vector<float> floatData;
    core::Vector<short> shortData;
    core::Vector<char> byteData;

private:
    VertexArray& operator=(const VertexArray&) = delete;

    int storedElements() const;
    // Component c of a vertex as a float (signed for integers); 0 past the
    // component count.
    float component(int vertex, int c) const;
};

} // namespace render
