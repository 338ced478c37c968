/*
 * Draws, batches, bounds and ray-tests submeshes that share one vertex buffer; a submesh is an
 * index buffer with the appearance at the same position. Drawing hands each pair to the renderer,
 * while batching appends transformed vertices and the first submesh's indices to a batch. Picking
 * moves the ray into mesh space, tests the box and then, unless the flags ask for the box alone,
 * the triangles. Stored positions are raw: batching and bounds apply the vertex buffer's scale and
 * bias to them, and the triangle test undoes both on the ray instead.
 */
#include "render/Mesh.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "render/Appearance.h"
#include "render/Batcher.h"
#include "render/BatcherItem.h"
#include "render/Graphics3D.h"
#include "render/RayIntersection.h"
#include "render/Texture2D.h"
#include "slm/intersect.h"
#include "slm/ray.h"
#include "slm/transform.h"
#include "slm/vec4.h"

#include <cfloat>
#include <cmath>

namespace render {

namespace {

// Used where a caller passes no transform.
const slm::mat4 identity(1.0f);

// The two triangles of each face of a box whose corner i has bit 0 for x, bit 1
// for y and bit 2 for z at the maximum.
const int boxFaces[12][3] = {
    {0, 2, 6}, {0, 6, 4}, // x min
    {1, 3, 7}, {1, 7, 5}, // x max
    {0, 1, 5}, {0, 5, 4}, // y min
    {2, 3, 7}, {2, 7, 6}, // y max
    {0, 1, 3}, {0, 3, 2}, // z min
    {4, 5, 7}, {4, 7, 6}, // z max
};

// Corner 5 is binary 101, so it takes x and z from the maximum and y from the minimum.
slm::vec3 boxCorner(const float* min, const float* max, int i) {
    return slm::vec3((i & 1) ? max[0] : min[0], (i & 2) ? max[1] : min[1], (i & 4) ? max[2] : min[2]);
}

// v / |v|, or zero for a zero vector.
slm::vec3 unit(const slm::vec3& v) {
    float length = slm::length(v);
    return length > 0.0f ? v / length : slm::vec3(0.0f, 0.0f, 0.0f);
}

void store(float* out, const slm::vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

void copy3(float* out, const float* in) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

bool equal3(const float* a, const float* b) {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

short toShort(float v) {
    // The value is clamped before it is narrowed: 40000 becomes 32767, where a plain cast would
    // wrap to a negative number.
    int i = BatcherItem::toInt(std::round(v));
    return static_cast<short>(i > 32767 ? 32767 : (i < -32768 ? -32768 : i));
}

// Grows a number list by n slots and returns the first new one.
template <class T> T* grow(core::Vector<T>* list, int n) {
    int at = list->size;
    list->setSize(at + n);
    // The address is taken after the resize, since growing may move the data.
    return list->data + at;
}

} // namespace

Mesh::Mesh(VertexBuffer* vertexBuffer_, IndexBuffer* indexBuffer)
    : vertexBuffer(vertexBuffer_), cachedWorldMax{0.0f, 0.0f, 0.0f}, cachedWorldMin{0.0f, 0.0f, 0.0f},
      cachedLocalMax{0.0f, 0.0f, 0.0f}, cachedLocalMin{0.0f, 0.0f, 0.0f}, cachedTransform(1.0f),
      cachedScale(0.0f), cachedBias{0.0f, 0.0f, 0.0f}, boxCached(false) {
    indexBuffers.push_back(core::Ref<IndexBuffer>(indexBuffer));
    // The empty slot keeps both vectors the same length; setAppearance only fills slots that
    // exist.
    appearances.push_back(core::Ref<Appearance>());
}

Mesh::Mesh(VertexBuffer* vertexBuffer_, const core::Vector<core::Ref<IndexBuffer>>& indexBuffers_,
           const core::Vector<core::Ref<Appearance>>& appearances_)
    : vertexBuffer(vertexBuffer_), cachedWorldMax{0.0f, 0.0f, 0.0f}, cachedWorldMin{0.0f, 0.0f, 0.0f},
      cachedLocalMax{0.0f, 0.0f, 0.0f}, cachedLocalMin{0.0f, 0.0f, 0.0f}, cachedTransform(1.0f),
      cachedScale(0.0f), cachedBias{0.0f, 0.0f, 0.0f}, boxCached(false) {
    // The index buffers decide the number of submeshes: surplus appearances are dropped and
    // missing ones become null.
    for (int i = 0; i < indexBuffers_.size; ++i) {
        indexBuffers.push_back(indexBuffers_[i]);
        appearances.push_back(i < appearances_.size ? appearances_[i] : core::Ref<Appearance>());
    }
}

// Duplicates the buffers and appearances instead of sharing them, and keeps null entries so that
// submesh numbers still match. The box cache can be copied along because getBoundingBox compares
// its inputs by value before it uses the cached box.
Mesh::Mesh(const Mesh& other)
    : Node(other), cachedTransform(other.cachedTransform), cachedScale(other.cachedScale),
      boxCached(other.boxCached) {
    copy3(cachedWorldMax, other.cachedWorldMax);
    copy3(cachedWorldMin, other.cachedWorldMin);
    copy3(cachedLocalMax, other.cachedLocalMax);
    copy3(cachedLocalMin, other.cachedLocalMin);
    copy3(cachedBias, other.cachedBias);
    if (other.vertexBuffer)
        vertexBuffer = static_cast<VertexBuffer*>(other.vertexBuffer->duplicate());
    for (int i = 0; i < other.indexBuffers.size; ++i) {
        IndexBuffer* source = other.indexBuffers[i];
        indexBuffers.push_back(
            core::Ref<IndexBuffer>(source ? static_cast<IndexBuffer*>(source->duplicate()) : nullptr));
    }
    for (int i = 0; i < other.appearances.size; ++i) {
        Appearance* source = other.appearances[i];
        appearances.push_back(
            core::Ref<Appearance>(source ? static_cast<Appearance*>(source->duplicate()) : nullptr));
    }
}

// Members go in reverse: appearances, index buffers, vertex buffer, then the node.
Mesh::~Mesh() {}

Object3D* Mesh::duplicate() const {
    return new ("render::Mesh::duplicate", __LINE__) Mesh(*this);
}

void Mesh::setAppearance(int submesh, Appearance* appearance) {
    if (submesh >= 0 && submesh < appearances.size)
        appearances[submesh] = appearance;
}

IndexBuffer* Mesh::getIndexBuffer(int submesh) const {
    return submesh >= 0 && submesh < indexBuffers.size ? indexBuffers[submesh].ptr : nullptr;
}

Appearance* Mesh::getAppearance(int submesh) const {
    return submesh >= 0 && submesh < appearances.size ? appearances[submesh].ptr : nullptr;
}

int Mesh::getClassReferences(core::Vector<Object3D*>* list) {
    int count = 0;
    for (int i = 0; i < indexBuffers.size; ++i) {
        count += addReference(list, getAppearance(i));
        count += addReference(list, indexBuffers[i]);
    }
    return count + addReference(list, vertexBuffer);
}

namespace {

// The lines of an array that a draw reads: its component count and size, and its stores.
void prefetchArray(const VertexArray* array) {
    if (!array)
        return;
    __builtin_prefetch(&array->componentCount);
    __builtin_prefetch(&array->shortData);
}

} // namespace

// Works in waves that follow the pointers one level deeper each time, so that the data a later
// wave reads through has been requested by an earlier one. A prefetch is only a hint and does not
// fault on a null address; only pointers that are read through to form an address need a check.
void Mesh::prefetchForDraw() const {
    const VertexBuffer* buffer = vertexBuffer.ptr;
    // The vectors and the vertex buffer.
    __builtin_prefetch(indexBuffers.data);
    __builtin_prefetch(appearances.data);
    if (buffer) {
        __builtin_prefetch(&buffer->positions);
        __builtin_prefetch(&buffer->positionsBlock);
        __builtin_prefetch(&buffer->normalsBlock);
        __builtin_prefetch(&buffer->deviceBuffer);
        __builtin_prefetch(&buffer->changed);
    }
    // What they point at.
    for (int i = 0; i < indexBuffers.size; ++i)
        if (const IndexBuffer* indices = indexBuffers[i].ptr) {
            __builtin_prefetch(&indices->indices);
            __builtin_prefetch(&indices->dirty);
        }
    for (int i = 0; i < appearances.size; ++i)
        if (const Appearance* appearance = appearances[i].ptr)
            __builtin_prefetch(&appearance->material);
    if (buffer) {
        prefetchArray(buffer->positions);
        prefetchArray(buffer->normals);
        prefetchArray(buffer->colors);
        __builtin_prefetch(buffer->texCoords.data);
    }
    // The appearances' parts and the coordinate units.
    for (int i = 0; i < appearances.size; ++i)
        if (const Appearance* appearance = appearances[i].ptr) {
            __builtin_prefetch(appearance->textures.data);
            __builtin_prefetch(appearance->material.ptr);
            __builtin_prefetch(appearance->compositingMode.ptr);
            __builtin_prefetch(appearance->polygonMode.ptr);
            __builtin_prefetch(appearance->fog.ptr);
        }
    if (buffer)
        for (int unit = 0; unit < buffer->texCoords.size; ++unit)
            __builtin_prefetch(buffer->texCoords[unit].ptr);
    // The textures and the units' arrays.
    for (int i = 0; i < appearances.size; ++i)
        if (const Appearance* appearance = appearances[i].ptr)
            for (int unit = 0; unit < appearance->textures.size; ++unit)
                if (const Texture2D* texture = appearance->textures[unit].ptr) {
                    __builtin_prefetch(texture);
                    __builtin_prefetch(&texture->composite);
                    __builtin_prefetch(&texture->width);
                }
    if (buffer)
        for (int unit = 0; unit < buffer->texCoords.size; ++unit)
            if (const VertexBuffer::TexCoordContainer* coords = buffer->texCoords[unit].ptr)
                prefetchArray(coords->array);
}

void Mesh::render(Graphics3D* graphics, const slm::mat4* transform, int) {
    for (int i = 0; i < indexBuffers.size; ++i) {
        if (!renderingEnabled || !vertexBuffer || vertexBuffer->getVertexCount() == 0)
            return;
        // A submesh without an index buffer is skipped, but a null appearance is passed on to the
        // renderer. Reading appearances[i] unchecked relies on both vectors having the same
        // length, as the constructors leave them.
        if (indexBuffers[i])
            graphics->render(vertexBuffer, indexBuffers[i], appearances[i], transform, scope);
    }
}

// Gives up client data once the device has it, if the engine setting asks for that. Vertex data is
// cleared at once, after an upload if none has happened yet. Index data is only marked here:
// IndexBuffer::prepare uploads it if needed, keeps its count and then clears it.
void Mesh::invalidateBuffers() {
    if (!core::engineGlobals || !core::engineGlobals->system.releaseUploadedData)
        return;
    if (vertexBuffer) {
        // A buffer whose renderer was dropped by a device reset is uploaded by the
        // current renderer; without one it keeps its data for the next draw.
        Graphics3D* renderer =
            vertexBuffer->graphics ? vertexBuffer->graphics : core::engineGlobals->graphics3D.ptr;
        bool uploaded = vertexBuffer->deviceBuffer.name != -1;
        if (!uploaded && renderer && vertexBuffer->positions) {
            vertexBuffer->prepare(renderer);
            // The name is read again because only a device buffer that really exists allows the
            // client data to go; otherwise a later upload would have nothing to send.
            uploaded = vertexBuffer->deviceBuffer.name != -1;
        }
        if (uploaded)
            vertexBuffer->deviceData.clear();
    }
    for (int i = 0; i < indexBuffers.size; ++i)
        if (indexBuffers[i])
            indexBuffers[i]->releaseAfterUpload = true;
    for (int i = 0; i < appearances.size; ++i)
        if (appearances[i])
            appearances[i]->releaseTextureImages();
}

// Returns false and adds nothing without a batch, source positions or a position list in the
// batch. The other lists are optional, but each per-vertex list that is present must grow by this
// mesh's full vertex count to stay aligned with the positions. Where the mesh lacks data, filler
// goes in: zeros for coordinates and normals, the default colour for colours.
bool Mesh::addToBatch(Graphics3D*, BatcherItem* batch, const slm::mat4* transform) {
    VertexArray* positions = vertexBuffer ? vertexBuffer->positions.ptr : nullptr;
    if (!batch || !positions || !batch->positions)
        return false;
    const slm::mat4& m = transform ? *transform : identity;
    const int vertices = positions->getVertexCount();
    // A batch never wraps its 16-bit indices: a full one is drawn first.
    if (batch->owner)
        batch->owner->makeRoom(vertices);
    const float s = vertexBuffer->positionScale;
    const float* b = vertexBuffer->positionBias;

    int* p = grow(batch->positions.ptr, vertices * 3);
    for (int i = 0; i < vertices; ++i) {
        const core::Vector<float>& v = positions->getVertex(i);
        // Scale and bias come before the matrix: a stored 10 with scale 0.5 and bias 1 becomes 6.
        // Missing components count as 0 and so land on the bias.
        slm::vec4 q =
            m * slm::vec4(s * (v.size > 0 ? v[0] : 0.0f) + b[0], s * (v.size > 1 ? v[1] : 0.0f) + b[1],
                          s * (v.size > 2 ? v[2] : 0.0f) + b[2], 1.0f);
        // The batch keeps positions as fixed-point integers, so the transformed value is
        // multiplied up before the fraction is lost.
        p[i * 3 + 0] = BatcherItem::toInt(q.x * Batcher::fixedPointScale);
        p[i * 3 + 1] = BatcherItem::toInt(q.y * Batcher::fixedPointScale);
        p[i * 3 + 2] = BatcherItem::toInt(q.z * Batcher::fixedPointScale);
    }

    // Only submesh 0 supplies indices, and only from the client copy, so an index buffer that has
    // released its copy adds none.
    IndexBuffer* indexBuffer = getIndexBuffer(0);
    if (batch->indices && indexBuffer) {
        int count = indexBuffer->indices.size;
        unsigned short* out = grow(batch->indices, count);
        // The mesh counts its vertices from 0, so its indices are moved past those already in the
        // batch: index 2 becomes 102 when 100 vertices are there. The vertex count is read as that
        // base and is not raised in this method.
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<unsigned short>(indexBuffer->indices[i] + batch->vertexCount);
    }

    // The batch has one coordinate list with one scale: the first unit with
    // coordinates fills it, brought to the batch's scale.
    if (batch->texCoords) {
        VertexBuffer::TexCoordContainer* unit = nullptr;
        for (int i = 0; i < vertexBuffer->texCoords.size && !unit; ++i)
            if (vertexBuffer->texCoords[i] && vertexBuffer->texCoords[i]->array)
                unit = vertexBuffer->texCoords[i];
        short* out = grow(batch->texCoords, vertices * 2);
        // A batch scale of 1 is replaced by this unit's scale; another value stays, and the
        // coordinates are converted to it. A final coordinate of 0.5 at a batch scale of 0.001 is
        // stored as 500.
        if (unit && batch->texCoordScale == 1.0f && unit->scale != 0.0f)
            batch->texCoordScale = unit->scale;
        // Guards the division below against a zero scale.
        float k = batch->texCoordScale != 0.0f ? batch->texCoordScale : 1.0f;
        for (int i = 0; i < vertices; ++i) {
            // Both axes are cleared first, because the loop below writes only the axes that the
            // array has.
            out[i * 2] = out[i * 2 + 1] = 0;
            if (!unit)
                continue;
            const core::Vector<float>& c = unit->array->getVertex(i);
            for (int axis = 0; axis < 2 && axis < c.size; ++axis)
                out[i * 2 + axis] = toShort((c[axis] * unit->scale + unit->bias[axis]) / k);
        }
    }

    if (batch->colors) {
        VertexArray* colors = vertexBuffer->colors;
        char* out = grow(batch->colors, vertices * 4);
        unsigned int argb = vertexBuffer->defaultColor;
        // The default colour is packed as ARGB, while the batch takes bytes in the order R, G, B,
        // A: 0x80FF4000 becomes FF, 40, 00, 80.
        const char fallback[4] = {static_cast<char>(argb >> 16), static_cast<char>(argb >> 8),
                                  static_cast<char>(argb), static_cast<char>(argb >> 24)};
        for (int i = 0; i < vertices; ++i) {
            for (int c = 0; c < 4; ++c)
                out[i * 4 + c] = fallback[c];
            // Vertices past the end of the colour array, or all of them when the colours are not
            // bytes, keep the default colour.
            if (!colors || colors->componentSize != 1 || i >= colors->getVertexCount())
                continue;
            int components = colors->componentCount < 4 ? colors->componentCount : 4;
            for (int c = 0; c < components; ++c)
                out[i * 4 + c] = colors->byteData[i * colors->componentCount + c];
            // Colours of three components carry no alpha and become opaque instead of taking the
            // default colour's alpha.
            if (components == 3)
                out[i * 4 + 3] = static_cast<char>(0xFF);
        }
    }

    if (batch->normals) {
        VertexArray* normals = vertexBuffer->normals;
        short* out = grow(batch->normals, vertices * 3);
        // The zeros remain for vertices past the end of the normal array, for components it lacks,
        // and for component sizes other than 1 and 2.
        for (int i = 0; i < vertices * 3; ++i)
            out[i] = 0;
        if (normals && (normals->componentSize == 1 || normals->componentSize == 2)) {
            int n = normals->getVertexCount() < vertices ? normals->getVertexCount() : vertices;
            int components = normals->componentCount < 3 ? normals->componentCount : 3;
            for (int i = 0; i < n; ++i) {
                for (int c = 0; c < components; ++c) {
                    int at = i * normals->componentCount + c;
                    // Byte normals reach the 16-bit range: 127 becomes 32766.
                    out[i * 3 + c] = normals->componentSize == 2
                                         ? normals->shortData[at]
                                         : static_cast<short>(normals->byteData[at] * 258);
                }
            }
        }
    }
    return true;
}

// Gives the box in raw vertex units, before scale and bias, or zeros without positions. An array
// without vertices is not updated, so its box fields are returned as they stand.
void Mesh::rawBox(float* lmin, float* lmax) {
    VertexArray* positions = vertexBuffer ? vertexBuffer->positions.ptr : nullptr;
    if (!positions) {
        lmin[0] = lmin[1] = lmin[2] = 0.0f;
        lmax[0] = lmax[1] = lmax[2] = 0.0f;
        return;
    }
    if (positions->getVertexCount() > 0)
        positions->updateBoundingBox();
    copy3(lmin, positions->boxMin);
    copy3(lmax, positions->boxMax);
}

void Mesh::getBoundingBox(float* min, float* max, const slm::mat4* transform) {
    float lmin[3], lmax[3];
    rawBox(lmin, lmax);
    // Without a vertex buffer, the zero scale and bias shrink the box to the origin.
    float s = vertexBuffer ? vertexBuffer->positionScale : 0.0f;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    const float* b = vertexBuffer ? vertexBuffer->positionBias : zero;

    // The scaled box; a negative scale swaps the corners back into order.
    float boxMin[3], boxMax[3];
    for (int axis = 0; axis < 3; ++axis) {
        // With scale -2 and bias 0, a raw range of 1 to 3 gives low -2 and high -6, which are
        // stored as -6 to -2.
        float low = b[axis] + s * lmin[axis];
        float high = b[axis] + s * lmax[axis];
        boxMin[axis] = low < high ? low : high;
        boxMax[axis] = low < high ? high : low;
    }
    if (!transform) {
        copy3(min, boxMin);
        copy3(max, boxMax);
        return;
    }

    // The cached world box is used only while the raw box, scale, bias and transform are all
    // exactly equal to those it was made from. Edited positions are noticed through the raw box,
    // so nobody has to reset the cache.
    if (!boxCached || !equal3(lmax, cachedLocalMax) || !equal3(lmin, cachedLocalMin) || s != cachedScale ||
        !equal3(b, cachedBias) || !(*transform == cachedTransform)) {
        copy3(cachedLocalMax, lmax);
        copy3(cachedLocalMin, lmin);
        cachedScale = s;
        copy3(cachedBias, b);
        cachedTransform = *transform;
        // All eight corners are transformed, because a rotation can turn a different corner into
        // the extreme one on an axis. Starting from the opposite limits lets the first corner set
        // both ends.
        float worldMin[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
        float worldMax[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (int i = 0; i < 8; ++i) {
            slm::vec3 c = boxCorner(boxMin, boxMax, i);
            slm::vec4 p = *transform * slm::vec4(c.x, c.y, c.z, 1.0f);
            const float q[3] = {p.x, p.y, p.z};
            for (int axis = 0; axis < 3; ++axis) {
                if (q[axis] < worldMin[axis])
                    worldMin[axis] = q[axis];
                if (q[axis] > worldMax[axis])
                    worldMax[axis] = q[axis];
            }
        }
        copy3(cachedWorldMin, worldMin);
        copy3(cachedWorldMax, worldMax);
        boxCached = true;
    }
    copy3(min, cachedWorldMin);
    copy3(max, cachedWorldMax);
}

// Takes the ray into mesh space with the inverse transform, which must therefore exist. The
// direction is not normalised afterwards, so a hit at parameter t along the local ray has the same
// t along the caller's ray.
void Mesh::toLocal(const slm::mat4* transform, const float* origin, const float* direction, slm::vec3& lo,
                   slm::vec3& ld) {
    slm::mat4 n = slm::inverse(transform ? *transform : identity);
    slm::vec4 o = n * slm::vec4(origin[0], origin[1], origin[2], 1.0f);
    lo = slm::vec3(o.x, o.y, o.z);
    const float* d = direction;
    // Only the 3x3 part is applied, with the matrix read column by column; n[12] to n[14], the
    // translation, must not move a direction.
    ld = slm::vec3(n[0] * d[0] + n[4] * d[1] + n[8] * d[2], n[1] * d[0] + n[5] * d[1] + n[9] * d[2],
                   n[2] * d[0] + n[6] * d[1] + n[10] * d[2]);
}

bool Mesh::pick(int scopeMask, const float* origin, const float* direction, RayIntersection* result,
                const slm::mat4* transform, int flags, float* hit) {
    // The mesh takes part only if it shares at least one scope bit with the mask.
    if ((scope & scopeMask) == 0)
        return false;
    slm::vec3 lo, ld;
    toLocal(transform, origin, direction, lo, ld);
    // A miss leaves the result as it was, so a group's earlier hit stands.
    RayIntersection before;
    if (result)
        before = *result;
    bool picked =
        boxTest(lo, ld, result, flags, hit) && ((flags & (PICK_BOX_ONLY | PICK_BOX_DISTANCE)) ||
                                                triangleTest(lo, ld, origin, direction, result, flags));
    // Undoing is also needed after a box hit, because boxTest has already written the node, origin
    // and distance by the time the triangles turn out to be missed.
    if (!picked && result)
        *result = before;
    return picked;
}

// Works in mesh space and passes or fails the pick as a whole. The parameter stored in hit belongs
// to the nearest box face, also when triangleTest runs afterwards, whereas the distance in the
// result is a length.
bool Mesh::boxTest(const slm::vec3& lo, const slm::vec3& ld, RayIntersection* result, int flags, float* hit) {
    float min[3], max[3];
    getBoundingBox(min, max, nullptr);

    // An origin strictly inside the box passes without the ray-box test; one exactly on a face
    // does not count as inside.
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis)
        inside = inside && min[axis] < lo[axis] && lo[axis] < max[axis];
    if (!inside) {
        const slm::vec3 box[2] = {slm::vec3(min[0], min[1], min[2]), slm::vec3(max[0], max[1], max[2])};
        if (!slm::intersectRayBox(slm::ray(lo, ld), box))
            return false;
    }

    if (result) {
        result->node = this;
        store(result->origin, lo);
    }
    // This mode asks only whether the box is met, so the distance is reported as 0 and hit is left
    // unwritten.
    if (flags & PICK_BOX_ONLY) {
        if (result) {
            result->distance = 0.0f;
            store(result->direction, unit(ld));
        }
        return true;
    }

    // The ray-box test yields no distance, so the twelve face triangles are searched for the
    // smallest t. If none of them is hit, the pick fails even though the box test passed.
    float nearest = FLT_MAX;
    bool found = false;
    for (int face = 0; face < 12; ++face) {
        float t;
        if (slm::intersectRayTriangle(lo, ld, boxCorner(min, max, boxFaces[face][0]),
                                      boxCorner(min, max, boxFaces[face][1]),
                                      boxCorner(min, max, boxFaces[face][2]), &t) &&
            t < nearest) {
            nearest = t;
            found = true;
            core::Debug::log(core::Debug::LEVEL_RENDERER, "pick hit (box only)");
        }
    }
    if (!found)
        return false;

    if (hit)
        *hit = nearest;
    // The parameter counts in lengths of the direction: t = 3 along a direction of length 2 is a
    // distance of 6.
    float distance = slm::length(ld) * nearest;
    if (result) {
        result->distance = distance;
        store(result->direction, unit(ld));
    }
    core::Debug::log(core::Debug::LEVEL_RENDERER, "pick distance : %.2f \n", static_cast<double>(distance));
    return true;
}

bool Mesh::triangleTest(const slm::vec3& lo, const slm::vec3& ld, const float* origin, const float* direction,
                        RayIntersection* result, int flags) {
    VertexArray* positions = vertexBuffer ? vertexBuffer->positions.ptr : nullptr;
    float s = vertexBuffer ? vertexBuffer->positionScale : 0.0f;
    // A zero scale puts every vertex on the bias: there is no triangle to hit.
    if (!positions || s == 0.0f)
        return false;

    const float* b = vertexBuffer->positionBias;
    // Moving the ray into raw vertex units once saves scaling every vertex. With bias 1 and scale
    // 0.5, an origin at 6 becomes 10. Origin and direction are divided by the same scale, so t
    // keeps its value and can be used with the caller's direction below.
    slm::vec3 rawOrigin = (lo - slm::vec3(b[0], b[1], b[2])) / s;
    slm::vec3 rawDirection = ld / s;

    const slm::vec3 callerDirection(direction[0], direction[1], direction[2]);
    const int vertexCount = positions->getVertexCount();
    float nearest = FLT_MAX;
    bool found = false;
    for (int i = 0; i < indexBuffers.size; ++i) {
        IndexBuffer* indexBuffer = indexBuffers[i];
        if (!indexBuffer)
            continue;
        // Only the client copy is read: once released there is nothing to test.
        const unsigned short* indices = indexBuffer->indices.data;
        int count = indexBuffer->indices.size;
        // One or two indices left over at the end form no triangle and are ignored.
        for (int first = 0; first + 2 < count; first += 3) {
            slm::vec3 corners[3];
            bool valid = true;
            for (int k = 0; k < 3 && valid; ++k) {
                int index = indices[first + k];
                // An index beyond the vertices would read outside the array, so its whole triangle
                // is skipped.
                if (index >= vertexCount) {
                    valid = false;
                    break;
                }
                const core::Vector<float>& v = positions->getVertex(index);
                corners[k] =
                    slm::vec3(v.size > 0 ? v[0] : 0.0f, v.size > 1 ? v[1] : 0.0f, v.size > 2 ? v[2] : 0.0f);
            }
            if (!valid)
                continue;
            float t;
            // The negated comparison also rejects a t that is not a number; at equal distance the
            // earlier triangle stays.
            if (!slm::intersectRayTriangle(rawOrigin, rawDirection, corners[0], corners[1], corners[2], &t) ||
                !(t < nearest))
                continue;
            nearest = t;
            found = true;
            if (result) {
                // These replace what boxTest stored: origin and direction are now the caller's, no
                // longer those in mesh space.
                result->node = this;
                result->distance = t * slm::length(callerDirection);
                copy3(result->origin, origin);
                store(result->direction, unit(callerDirection));
            }
            core::Debug::log(core::Debug::LEVEL_RENDERER, "pick hit (polygon)");
            // This stops at the first hit in index order, which need not be the nearest one.
            if (flags & PICK_FIRST_HIT)
                return true;
        }
    }
    return found;
}

} // namespace render
