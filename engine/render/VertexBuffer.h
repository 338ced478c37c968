#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/Vector.h"
#include "render/DeviceBuffer.h"
#include "render/Object3D.h"
#include "render/VertexArray.h"

namespace render {

class Graphics3D;

// The vertex arrays of one mesh (positions with scale and bias, normals,
// colours or a default colour, texture coordinates per unit) and the one
// device buffer that holds them, block after block. The renderer does the
// device work; the buffer decides when to build, rebuild or update.
class VertexBuffer : public Object3D {
public:
    enum { USAGE_STATIC = 0, USAGE_DYNAMIC = 1 };

    // Where one array lies in the device data.
    struct Block {
        int offset = 0;
        int dataBytes = 0;           // vertex count x component size x component count
        int modificationCounter = 0; // the array's counter at the last copy
        int blockBytes = 0;          // capacity x component size x component count
    };

    // The coordinates of one texture unit.
    class TexCoordContainer : public core::Object {
    public:
        core::Ref<VertexArray> array;
        Block block;
        float scale = 1.0f;
        float bias[3] = {0.0f, 0.0f, 0.0f};
    };

    // A named extra array; only copies of a buffer carry them.
    class AttributeStorage : public core::Object {
    public:
        core::String name;
        core::Ref<VertexArray> values;
        Block block;
    };

    VertexBuffer(Graphics3D* graphics, int usage);
    // A deep copy: every array is duplicated; no device buffer of its own.
    VertexBuffer(const VertexBuffer& other);
    ~VertexBuffer() override;

    Object3D* duplicate() const override;

    // Byte arrays become 16-bit first. A null bias is 0, 0, 0.
    void setPositions(VertexArray* array, float scale, const float* bias);
    void setNormals(VertexArray* array);
    void setColors(VertexArray* array);
    // Grows the unit list to the unit and creates the unit's container on
    // first use. The bias has as many values as the array has components.
    void setTexCoords(int unit, VertexArray* array, float scale, const float* bias);
    void setDefaultColor(unsigned int argb) { defaultColor = argb; }

    // The vertex count of the first array among positions, normals, colours
    // and the texture units.
    int getVertexCount() const;

    // Brings the device buffer up to date for a draw by the given renderer
    // and returns its record.
    DeviceBuffer* prepare(Graphics3D* renderer);

    // Device loss: takes the buffer off the renderer's list and deletes the
    // device buffer, or with deleteIt false only forgets it. The next draw
    // builds a new one.
    void releaseDeviceBuffer(bool deleteIt);

    core::Ref<VertexArray> positions;
    core::Ref<VertexArray> normals;
    core::Ref<VertexArray> colors;
    core::Vector<core::Ref<TexCoordContainer>> texCoords;
    core::Vector<core::Ref<AttributeStorage>> attributes;
    unsigned int defaultColor = 0xFFFFFFFFu; // 0xAARRGGBB
    float positionScale = 0.0f;
    float positionBias[3] = {0.0f, 0.0f, 0.0f};
    Block positionsBlock;
    Block colorsBlock;
    Block normalsBlock;
    core::Vector<char> deviceData;
    DeviceBuffer deviceBuffer;
    Graphics3D* graphics;
    int stride = 0;
    int capacity = 0; // vertices per block
    int usage;
    bool dataPending = false;
    bool changed = true;

protected:
    int getClassReferences(core::Vector<Object3D*>* list) override;

private:
    VertexBuffer& operator=(const VertexBuffer&) = delete;

    // Calls visit(array, block) for every array in layout order.
    template <class Visit> void forEachArray(Visit visit);
    bool countersMoved();
    // Lays the arrays out in the device data, copying the blocks that
    // changed; the changed byte range is left in changedStart/changedLength.
    void buildDeviceData(Graphics3D* renderer);

    int changedStart = 0;
    int changedLength = 0;
};

} // namespace render

MOVRA_TYPE_NAME(render::VertexBuffer::TexCoordContainer, "class render::VertexBuffer::TexCoordContainer")
MOVRA_TYPE_NAME(render::VertexBuffer::AttributeStorage, "class render::VertexBuffer::AttributeStorage")
