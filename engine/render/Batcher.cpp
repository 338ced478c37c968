/*
 * Collects the geometry of nodes that share an appearance and texture, and draws it as one mesh.
 * selectBatcher picks a batcher, geometry is appended through item, and drawing goes through
 * commit, which packs the fixed-point int positions into the mesh's shorts. Colours, normals,
 * texture coordinates and indices need no such step, because item points straight at the mesh's
 * arrays. The fixed-point scale is static and so common to all batchers. clear starts a new batch;
 * invalidateBuffers freezes the present one, after which commit does nothing.
 */
#include "render/Batcher.h"

#include "render/Appearance.h"
#include "render/CompositingMode.h"
#include "render/Font2D.h"
#include "render/Graphics3D.h"
#include "render/IndexBuffer.h"
#include "render/Mesh.h"
#include "render/PolygonMode.h"
#include "render/Text3D.h"
#include "render/Texture2D.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"

#include <cmath>

namespace render {

int Batcher::fixedPointShift = 5;
float Batcher::fixedPointScale = 32.0f;
float Batcher::fixedPointInverseScale = 1.0f / 32.0f;

namespace {

const float ZERO_BIAS[3] = {0.0f, 0.0f, 0.0f};

VertexArray* texCoordArray(VertexBuffer* buffer) {
    if (buffer->texCoords.size == 0 || !buffer->texCoords[0])
        return nullptr;
    return buffer->texCoords[0]->array;
}

// Smallest shift that brings v into +-32767.
int shiftFor(int v, int s) {
    // Starts at the shift already needed, so over a batch it only grows: 100000 goes to 50000,
    // then 25000, giving 2.
    while ((v >> s) > 32767 || (v >> s) < -32767)
        ++s;
    return s;
}

} // namespace

// At the fallback of 5, 1.5 is held as 1.5 x 32 = 48. Constructing a batcher calls this, so its
// renderer's setting then applies to existing batchers too.
void Batcher::setFixedPointShift(int setting) {
    // 2^shift must stay a positive 32-bit int.
    int shift = setting >= 0 && setting <= 30 ? setting : 5;
    fixedPointShift = shift;
    fixedPointScale = static_cast<float>(1 << shift);
    fixedPointInverseScale = 1.0f / fixedPointScale;
}

Batcher::Batcher(Graphics3D* renderer, int flags)
    : graphics(renderer), extraShift(0), frozen(false), normals((flags & NORMALS) != 0),
      colors((flags & COLORS) != 0) {
    item.owner = this;
    setFixedPointShift(renderer ? renderer->settings.batcherShift : 5);
    defaultAppearance = createDefaultAppearance(flags);
    createMesh();
    clear();
}

Batcher::Batcher(const Batcher& other)
    : Node(other), texture(other.texture), appearance(other.appearance),
      defaultAppearance(other.defaultAppearance), mesh(other.mesh), graphics(other.graphics),
      extraShift(other.extraShift), frozen(other.frozen), normals(other.normals), colors(other.colors) {
    // The owner must be set again after this, or the copied item would still name the other
    // batcher; the mesh itself is shared by both.
    item = other.item;
    item.owner = this;
}

Batcher::~Batcher() {}

Object3D* Batcher::duplicate() const {
    return new ("render::Batcher::duplicate", __LINE__) Batcher(*this);
}

core::Ref<Appearance> Batcher::createDefaultAppearance(int flags) {
    static const char* const TAG = "render::Batcher::createDefaultAppearance";
    core::Ref<Appearance> result = new (TAG, __LINE__) Appearance();
    PolygonMode* polygonMode = new (TAG, __LINE__) PolygonMode();
    result->polygonMode = polygonMode;
    polygonMode->setCulling(PolygonMode::CULL_NONE);
    CompositingMode* compositingMode = new (TAG, __LINE__) CompositingMode();
    result->compositingMode = compositingMode;
    compositingMode->setBlending(CompositingMode::ALPHA);
    compositingMode->setDepthWriteEnable((flags & DEPTH_WRITE) != 0);
    compositingMode->setDepthTestEnable((flags & DEPTH_TEST) != 0);
    return result;
}

void Batcher::createMesh() {
    // Colours add 2 and normals 4, so both give 14.
    int format = colors ? 10 : 8;
    if (normals)
        format += 4;
    mesh = Graphics3D::createMesh(graphics, IndexBuffer::TRIANGLE_LIST, format);
    mapVertexArrays();
    item.reset(false);
}

// Raises the modification counters up front, since writes through the mapped pointers give the
// arrays no notice of their own.
void Batcher::mapVertexArrays() {
    if (frozen || !mesh)
        return;
    VertexBuffer* buffer = mesh->getVertexBuffer();
    item.colors = nullptr;
    item.normals = nullptr;
    item.texCoords = nullptr;
    if (buffer->colors) {
        item.colors = &buffer->colors->byteData;
        ++buffer->colors->modificationCounter;
    }
    if (buffer->normals) {
        item.normals = &buffer->normals->shortData;
        ++buffer->normals->modificationCounter;
    }
    if (VertexArray* texCoords = texCoordArray(buffer)) {
        item.texCoords = &texCoords->shortData;
        ++texCoords->modificationCounter;
    }
    IndexBuffer* indices = mesh->getIndexBuffer(0);
    item.indices = indices ? &indices->indices : nullptr;
    if (indices)
        indices->dirty = true;
}

void Batcher::commit() {
    if (frozen || !item.positions)
        return;
    core::Vector<int>& fixed = *item.positions;
    // Nothing was added since the last commit, which makes repeated calls cheap: render commits,
    // and prepareMesh does so again.
    if (item.committed == fixed.size)
        return;
    mapVertexArrays();
    VertexBuffer* buffer = mesh->getVertexBuffer();
    VertexArray* positions = buffer->positions;
    ++positions->modificationCounter;

    // Only new positions are converted; a list shorter than the committed part is taken as a
    // restarted one and converted from 0.
    int start = item.committed <= fixed.size ? item.committed : 0;
    int shift = 0;
    for (int i = start; i < fixed.size; ++i)
        shift = shiftFor(fixed[i], shift);
    // One shift for the whole batch: a wider shift converts what was committed before
    // again.
    if (shift > extraShift) {
        extraShift = shift;
        start = 0;
    }
    positions->shortData.setSize(fixed.size);
    // With fixedPointShift 5, 3125.0 is held as 100000, stored as 100000 >> 2 = 25000 and scaled
    // by 2^(2 - 5) = 0.125 back to 3125.
    for (int i = start; i < fixed.size; ++i)
        positions->shortData[i] = static_cast<short>(fixed[i] >> extraShift);
    positions->boxDirty = true;

    // short x scale = int / fixedPointScale.
    buffer->setPositions(positions, std::ldexp(1.0f, extraShift - fixedPointShift), ZERO_BIAS);
    if (item.texCoordScale > 0.0f) {
        if (VertexArray* texCoords = texCoordArray(buffer))
            buffer->setTexCoords(0, texCoords, item.texCoordScale, ZERO_BIAS);
    }
    item.committed = fixed.size;
    item.vertexCount = static_cast<unsigned short>(item.committed / 3);
}

// The first appearance set holds for the batch until clear; accepts keeps nodes with a different
// one from joining.
void Batcher::setAppearance(Appearance* nodeAppearance, Texture2D* nodeTexture) {
    if (appearance)
        return;
    if (!texture) {
        appearance = nodeAppearance;
        texture = nodeTexture;
    } else if (texture.ptr == nodeTexture) {
        texture = nodeTexture;
    }
}

void Batcher::addText3D(Text3D* text, const slm::mat4& transform) {
    if (!text->addToBatch(graphics, &item, &transform))
        return;
    item.vertexCount =
        static_cast<unsigned short>(static_cast<int>(static_cast<float>(item.positions->size) * 0.33333334f));
    Font2D* font = text->getFont();
    setAppearance(text->appearance, font ? font->getTexture() : nullptr);
}

Mesh* Batcher::prepareMesh() {
    commit();
    mesh->setTranslation(translation.x, translation.y, translation.z);
    mesh->setOrientationQuaternion(orientation.x, orientation.y, orientation.z, orientation.w);
    mesh->setScale(scale.x, scale.y, scale.z);
    if (mesh->transform != transform)
        mesh->setTransform(transform);
    if (appearance) {
        // A null texture leaves the appearance's own unit 0 alone; the default appearance is
        // reused between batches, so there null must be written to remove the last texture.
        if (texture)
            appearance->setTexture(0, texture);
        mesh->setAppearance(0, appearance);
    } else {
        defaultAppearance->setTexture(0, texture);
        mesh->setAppearance(0, defaultAppearance);
    }
    return mesh;
}

void Batcher::render(Graphics3D* renderer, const slm::mat4* transform, int flags) {
    commit();
    drawMesh(renderer, transform, flags);
}

void Batcher::drawMesh(Graphics3D* renderer, const slm::mat4* transform, int flags) {
    // A frozen batcher has had its item reset but still draws what its mesh holds.
    if (!renderer || !((item.positions && item.positions->size > 0) || frozen))
        return;
    bool lighting = renderer->useLighting;
    // Switched off for this draw when there is no material, then put back, as the setting belongs
    // to the renderer and not to this batch.
    if (!appearance || !appearance->material)
        renderer->useLighting = false;
    renderer->currentScope = flags;
    prepareMesh()->render(renderer, transform, flags);
    renderer->useLighting = lighting;
}

void Batcher::invalidateBuffers() {
    // Must come first: once frozen is set, commit returns at once and pending positions would
    // never reach the mesh.
    commit();
    mesh->invalidateBuffers();
    item.reset(true);
    frozen = true;
}

bool Batcher::pick(int pickScope, const float* origin, const float* direction, RayIntersection* result,
                   const slm::mat4* transform, int flags, float* hit) {
    return mesh->pick(pickScope, origin, direction, result, transform, flags, hit);
}

void Batcher::clear() {
    item.reset(false);
    texture = nullptr;
    appearance = nullptr;
    extraShift = 0;
    mapVertexArrays();
}

bool Batcher::holdsSomething() const {
    return (item.indices && item.indices->size > 0) || texture || appearance;
}

bool Batcher::accepts(Appearance* nodeAppearance, Texture2D* nodeTexture) const {
    if (!item.positions)
        return true;
    if (item.positions->size == 0 && !texture)
        return true;
    // A batch with neither texture nor appearance takes any node; otherwise both must be the same
    // objects, compared by address and not by content.
    if (!texture && !appearance)
        return true;
    return appearance.ptr == nodeAppearance && texture.ptr == nodeTexture;
}

Batcher* Batcher::selectBatcher(Graphics3D* renderer, Appearance* nodeAppearance, Texture2D* nodeTexture) {
    if (!renderer)
        return nullptr;
    // The first batcher that accepts wins. If none does, the batches are flushed and the search
    // runs once more; null remains possible, so callers must check.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < renderer->batchers.size; ++i) {
            Batcher* batcher = renderer->batchers[i];
            if (batcher && batcher->accepts(nodeAppearance, nodeTexture))
                return batcher;
        }
        if (pass == 0)
            renderer->flushBatchers();
    }
    return nullptr;
}

void Batcher::makeRoom(int vertices) {
    int held = item.batchVertices();
    // held > 0 avoids drawing an empty batch, and the 64-bit sum cannot overflow int.
    if (held > 0 && static_cast<long long>(held) + vertices > MAX_VERTICES)
        drawAndRestart();
}

void Batcher::drawAndRestart() {
    // Held across clear, which drops both, so that the new batch goes on with the same state and
    // accepts still matches.
    core::Ref<Texture2D> keptTexture = texture;
    core::Ref<Appearance> keptAppearance = appearance;
    slm::mat4 identity(1.0f);
    render(graphics, &identity, 0xFFFF);
    clear();
    if (graphics)
        ++graphics->batcherFlushes;
    texture = keptTexture;
    appearance = keptAppearance;
}

} // namespace render
