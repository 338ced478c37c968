#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/Vector.h"

namespace render {

class Batcher;

// The lists a batch is appended to. Only the fixed-point position list is the
// item's own; the other lists are the storage of the batcher's mesh arrays.
class BatcherItem : public core::Object {
public:
    BatcherItem();
    // Shares the other item's lists and copies its counts; the texture-coordinate
    // scale and the owner stay.
    BatcherItem& operator=(const BatcherItem& other);

    // Counts 0, every present list emptied (and its storage freed with freeStorage),
    // scale 1.
    void reset(bool freeStorage);

    // Truncation toward zero, kept inside the int range; NaN gives 0. Appenders turn
    // coordinates into the batch's fixed point with it.
    static int toInt(float v);

    // Vertices in the batch, from the position list (not limited to 16 bits).
    int batchVertices() const { return positions ? positions->size / 3 : 0; }

    core::Ref<core::Vector<int>> positions; // three fixed-point ints a vertex
    core::Vector<short>* texCoords;         // two texel shorts a vertex
    core::Vector<short>* normals;           // three shorts a vertex, or null
    core::Vector<unsigned short>* indices;  // six a quad
    core::Vector<char>* colors;             // R, G, B, A a vertex, or null
    float texCoordScale;
    int committed;
    unsigned short vertexCount;
    // The batcher whose lists these are; it draws and restarts a full batch. Not counted.
    Batcher* owner;

private:
    BatcherItem(const BatcherItem&) = delete;
};

} // namespace render
