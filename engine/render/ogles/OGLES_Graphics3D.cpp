/*
 * Turns one mesh draw into an ordered series of device state calls, most of them sent by slots
 * that the back end overrides. drawMesh resets the matrices, binds the vertex data, updates the
 * lights, sets the arrays, applies the appearance, loads the matrices and draws. The array and
 * appearance steps fold bias, scale and texture transforms into the matrices, which is why loading
 * comes after them. Repeated work is skipped on two levels: here by remembering the appearance
 * parts applied last with their modification counters, and through deviceState, which records what
 * the device was last told.
 */
#include "render/ogles/OGLES_Graphics3D.h"

#include "core/Debug.h"
#include "hal/GLExtensions.h"
#include "render/Appearance.h"
#include "render/IndexBuffer.h"
#include "render/Node.h"
#include "render/Stencil.h"
#include "render/Text3D.h"
#include "render/Transformable.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"

#include <limits>

namespace render {

namespace {

int vertexCountOf(VertexArray* array) {
    return array ? array->getVertexCount() : 0;
}

template <class T> T* orDefault(T* own, T* fallback) {
    return own ? own : fallback;
}

const slm::mat4 IDENTITY(1.0f);

} // namespace

OGLES_Graphics3D::OGLES_Graphics3D()
    : modelMatrix(1.0f), pointSpriteSize(1), textureMatricesInUse(0), textureMatricesTouched(0) {
    forgetDeviceCache();
}

OGLES_Graphics3D::~OGLES_Graphics3D() {
    textureMatrices.clear();
}

// Changes the cache only and makes no GL call, so it belongs with a fresh or lost context. Where a
// field has a spare value such as -1, that value stands for unknown and differs from what a caller
// would ask for, which forces the next request through.
void OGLES_Graphics3D::forgetDeviceCache() {
    // NaN compares unequal to every number, itself included, so a float field holding it cannot
    // match a requested value.
    const float unknown = std::numeric_limits<float>::quiet_NaN();
    DeviceState& s = deviceState;
    s.activeTexture = -1;
    s.color = 0xFFFFFFFF;
    s.matrixMode = -1;
    s.materialAmbient = s.materialDiffuse = s.materialEmissive = s.materialSpecular = 0xFFFFFFFF;
    s.depthFunction = -1;
    s.clearColor = 0xFFFFFFFF;
    s.winding = -1;
    s.shading = -1;
    s.textureEnvironment = -1;
    s.blending = -1;
    s.lineWidth = unknown;
    s.shininess = unknown;
    s.twoSidedLighting = true;
    s.environmentColorSet = true;
    s.normalArray = true;
    s.polygonOffset = true;
    s.colorWrite = true;
    s.alphaWrite = true;
    s.colorMaterial = true;
    s.perspectiveCorrection = true;
    s.stencilTest = true;
    // 0xFFFFFFFF is also a usable colour, so the cached value alone cannot mean unknown; these
    // flags tell whether anything has been sent.
    s.colorSent = s.ambientSent = s.diffuseSent = s.emissiveSent = s.specularSent = s.shininessSent = false;
    s.clearColorSent = false;
    s.polygonOffsetFactor = unknown;
    s.polygonOffsetUnits = unknown;
    s.enabledLights = 0;
    // A new context has every array and every texture unit switched off.
    s.vertexArray = false;
    s.colorArray = false;
    const DeviceState::ArrayPointer unknownPointer = {-1, 0, 0, 0, 0};
    s.vertexPointer = s.normalPointer = s.colorPointer = unknownPointer;
    for (int unit = 0; unit < MAX_TEXTURE_UNITS; ++unit) {
        s.texturing[unit] = false;
        s.texCoordArray[unit] = false;
        s.textureMatrixSent[unit] = false;
        s.textureMatrixIdentity[unit] = false;
        s.textureMatrix[unit] = slm::mat4(1.0f);
        s.texCoordPointer[unit] = unknownPointer;
    }
    // unitsToVisit reads this count, so it has to agree with the arrays and units just marked as
    // off.
    s.textureUnitsOn = 0;
    s.modelViewSent = false;
    s.cullFaceEnabled = s.depthTest = s.alphaTest = -1;
    s.cullFace = -1;
    s.alphaThreshold = unknown;
    s.stencilSent = false;
    s.stencilFunction = s.stencilReference = s.stencilFail = s.stencilDepthFail = s.stencilPass = 0;
    s.stencilMask = 0;
    s.fogSent = false;
    s.fogMode = 0;
    s.fogDensity = s.fogStart = s.fogEnd = unknown;
    s.fogColor = 0;
    // 0 is GL's name for no buffer and therefore a real binding; -1 marks the binding as unknown.
    s.arrayBuffer = s.elementBuffer = -1;
}

// Takes the larger of the units a draw uses and those an earlier draw left on, capped by the
// device's units and the matrices available. With used 1, three units on and room for two, the
// result is 2.
int OGLES_Graphics3D::unitsToVisit(int used) const {
    int units = numTextureUnits < textureMatrices.size ? numTextureUnits : textureMatrices.size;
    int visit = used > deviceState.textureUnitsOn ? used : deviceState.textureUnitsOn;
    return visit < units ? visit : units;
}

void OGLES_Graphics3D::configClass(HAL::Display*, framework::RendererSettings*) {
    statisticsText = new ("render::OGLES_Graphics3D::configClass", 46) Text3D();
}

void OGLES_Graphics3D::reserved25() {}

// Folds the buffer's bias and scale into modelMatrix, so the stored coordinates go to the device
// unchanged. From an identity matrix, scale 2 and bias (1, 0, 0) give m[0] = 2 and m[12] = 1, and
// a stored x of 3 ends up at 7. modelMatrix must hold the plain model transform on entry, since a
// second call would apply bias and scale again.
int OGLES_Graphics3D::setupPositions(VertexArray* array, float scale, const float* bias, int stride,
                                     int offset) {
    // model x translation(bias) x scale(s), column by column: the same sums as the
    // full products, without multiplying by the zeros and ones.
    float* m = modelMatrix.data();
    for (int row = 0; row < 4; ++row)
        m[12 + row] = m[row] * bias[0] + m[4 + row] * bias[1] + m[8 + row] * bias[2] + m[12 + row];
    // Runs after the translation column is computed from the unscaled columns; the other way round
    // the bias would be scaled too. Elements 12 to 15 hold that column and are left out.
    if (scale != 1.0f)
        for (int i = 0; i < 12; ++i)
            m[i] *= scale;
    setVertexPointer(array, stride, offset);
    return vertexCountOf(array);
}

// Returns the number of vertices whose own colours are used, or 0 when one colour serves the whole
// draw. The compositing colour wins over the vertex colours and the default colour; 0xFFFFFFFF
// there means that no such colour is set.
int OGLES_Graphics3D::setupColors(VertexArray* array, unsigned int defaultColor, int stride, int offset,
                                  Appearance* appearance) {
    // A flat compositing colour stands for every vertex: no colour array is read.
    CompositingMode* compositing = appearance ? appearance->compositingMode.ptr : nullptr;
    if (compositing && compositing->color != 0xFFFFFFFF) {
        setColorPointer(nullptr, compositing->color, 0, 0);
        return 0;
    }
    // Vertex colours are passed only to unlit draws. This reads the light list, so updateLights
    // has to run earlier in the draw.
    bool lit = useLighting && lights.size != 0;
    int count = vertexCountOf(array);
    if (array && !lit && settings.vertexColors && count > 0) {
        setColorPointer(array, defaultColor, stride, offset);
        return count;
    }
    setColorPointer(nullptr, defaultColor, 0, 0);
    return 0;
}

void OGLES_Graphics3D::setupNormals(VertexArray* array, int stride, int offset) {
    if (array && vertexCountOf(array) > 0)
        setNormalPointer(array, stride, offset);
    else
        setNormalPointer(nullptr, 0, 0);
}

int OGLES_Graphics3D::setupTexCoords(int unit, VertexArray* array, float scale, const float* bias, int stride,
                                     int offset) {
    int count = array && settings.texturing ? array->getVertexCount() : 0;
    // Without usable coordinates the unit's array is switched off and 0 is returned, so that
    // drawMesh does not count the unit as on.
    if (count == 0 || unit < 0 || unit >= textureMatrices.size) {
        setTexCoordPointer(unit, nullptr, 0, 0);
        return 0;
    }
    // With zero bias and scale 1 the matrix stays as it is and is not marked as touched.
    if (bias[0] != 0.0f || bias[1] != 0.0f || bias[2] != 0.0f || scale != 1.0f) {
        postTranslate(textureMatrices[unit], bias[0], bias[1], bias[2]);
        if (scale != 1.0f)
            postScale(textureMatrices[unit], scale, scale, scale);
        // Holds one more than the highest unit whose matrix was changed: changing unit 2 raises it
        // to 3, and a later change to unit 0 leaves it at 3.
        if (textureMatricesTouched <= unit)
            textureMatricesTouched = unit + 1;
    }
    setTexCoordPointer(unit, array, stride, offset);
    return count;
}

// Sends the parts of the appearance that differ from those applied last. A part missing from the
// requested appearance is taken from the default one, and with neither appearance available
// nothing is sent.
void OGLES_Graphics3D::setAppearance(Appearance* requested) {
    Appearance* fallback = defaultAppearance.ptr;
    Appearance* appearance = orDefault(requested, fallback);
    if (!appearance)
        return;
    // The default appearance twice in a row is skipped as a whole, before its parts are compared.
    if (appearance == fallback && lastAppearance.ptr == fallback)
        return;
    lastAppearance = appearance;

    Material* material = orDefault(appearance->material.ptr, fallback ? fallback->material.ptr : nullptr);
    // The pointer alone is not enough: the same material may have been edited since, and only its
    // modification counter shows that. The polygon mode, compositing mode and fog below are
    // compared the same way.
    if (material && (material != lastMaterial.ptr || material->modificationCounter != lastMaterialCounter)) {
        lastMaterial = material;
        lastMaterialCounter = material->modificationCounter;
        setMaterial(material);
    }

    PolygonMode* polygonMode =
        orDefault(appearance->polygonMode.ptr, fallback ? fallback->polygonMode.ptr : nullptr);
    if (polygonMode &&
        (polygonMode != lastPolygonMode.ptr || polygonMode->modificationCounter != lastPolygonModeCounter)) {
        lastPolygonMode = polygonMode;
        lastPolygonModeCounter = polygonMode->modificationCounter;
        applyPolygonMode(polygonMode);
    }

    int culling = appearance->polygonMode ? appearance->polygonMode->culling : PolygonMode::CULL_NONE;
    CompositingMode* compositing =
        orDefault(appearance->compositingMode.ptr, fallback ? fallback->compositingMode.ptr : nullptr);
    if (compositing && (compositing != lastCompositingMode.ptr ||
                        compositing->modificationCounter != lastCompositingModeCounter)) {
        lastCompositingMode = compositing;
        lastCompositingModeCounter = compositing->modificationCounter;
        applyCompositingMode(compositing, culling);
    }

    Fog* fog = orDefault(appearance->fog.ptr, fallback ? fallback->fog.ptr : nullptr);
    // Unlike the other parts, a missing fog is passed on too, and on each call that gets here, so
    // that setFog can react to null.
    if (fog != lastFog.ptr || !fog || fog->modificationCounter != lastFogCounter) {
        lastFog = fog;
        lastFogCounter = fog ? fog->modificationCounter : -1;
        setFog(fog);
    }

    if (!settings.texturing)
        return;
    // Units past the appearance's textures and the units switched on keep what they hold.
    int units = unitsToVisit(appearance->textures.size);
    for (int unit = 0; unit < units; ++unit) {
        Texture2D* texture = unit < appearance->textures.size ? appearance->textures[unit].ptr : nullptr;
        // Reached for an empty texture slot, and for a unit whose coordinates drawMesh left on
        // although the appearance has no texture for it.
        if (!texture) {
            bindTexture(nullptr, unit, 0);
            continue;
        }
        // The shorter side counts, so a 64 x 32 texture gives 32. With several textures the last
        // one visited decides.
        pointSpriteSize = texture->width < texture->height ? texture->width : texture->height;
        const slm::mat4* transform = texture->getCompositeTransform();
        // An identity transform is skipped, which saves the product and keeps the unit from being
        // marked as touched.
        if (!(*transform == IDENTITY)) {
            textureMatrices[unit] = textureMatrices[unit] * *transform;
            if (textureMatricesTouched <= unit)
                textureMatricesTouched = unit + 1;
        }
        bindTexture(texture, unit, texture->getGLName());
        setTextureEnv(texture, unit);
    }
}

void OGLES_Graphics3D::applyPolygonMode(PolygonMode* polygonMode) {
    setCulling(polygonMode->culling);
    setShading(polygonMode->shading);
    setPerspectiveCorrection(polygonMode->perspectiveCorrection);
    setTwoSidedLighting(polygonMode->twoSidedLighting);
    if (polygonMode->localCameraLighting)
        core::Debug::log(core::Debug::LEVEL_WARNING, "LocalCameraLighting does not provide functionality\n");
    setWinding(polygonMode->winding);
    setLineWidth(polygonMode->lineWidth);
}

void OGLES_Graphics3D::applyCompositingMode(CompositingMode* compositing, int culling) {
    setBlending(compositing->blending, compositing->color);
    setColorMaskAndOffset(compositing->depthOffsetFactor, compositing->depthOffsetUnits,
                          compositing->colorWrite, compositing->alphaWrite);
    setDepth(compositing->depthWrite, compositing->depthTest, compositing->depthFunction);
    setAlphaThreshold(compositing->alphaThreshold);
    // The cast gives null both for a missing stencil and for an object of another type, and either
    // way the test is switched off below.
    const Stencil* stencil = dynamic_cast<const Stencil*>(compositing->stencil.ptr);
    if (stencil) {
        int values[6];
        selectStencilFace(culling, stencil, values);
        setStencil(true, values[0], values[1], static_cast<unsigned int>(values[2]), values[3], values[4],
                   values[5]);
    } else {
        // A mode without a stencil test must not inherit the previous one's.
        setStencil(false, 0, 0, 0, 0, 0, 0);
    }
}

// One bit of the culling value picks index 1 of the stencil's per-face arrays, otherwise index 0
// is used. The six values are stored in the order in which applyCompositingMode hands them to
// setStencil, so the two must change together.
void OGLES_Graphics3D::selectStencilFace(int culling, const Stencil* stencil, int* values) {
    int face = (culling & 0x40000) ? 1 : 0;
    values[0] = stencil->function[face];
    values[1] = stencil->reference[face];
    values[2] = stencil->mask[face];
    values[3] = stencil->stencilFail[face];
    values[4] = stencil->depthFail[face];
    values[5] = stencil->pass[face];
}

// Draws nothing when the vertex buffer, the index buffer or the positions are missing; a null
// model stands for the identity. The order of the steps matters, because later ones read what
// earlier ones leave in modelMatrix, textureMatrices, lights and deviceState.
void OGLES_Graphics3D::drawMesh(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, Appearance* appearance,
                                const slm::mat4* model) {
    if (!vertexBuffer || !indexBuffer || !vertexBuffer->positions)
        return;
    // The steps below multiply onto the texture matrices instead of replacing them, so the reset
    // has to come first.
    resetMatrices();
    reserved34();
    modelMatrix = model ? *model : slm::mat4(1.0f);
    // The buffer must be bound before the pointers are set: GL reads a pointer as an offset into
    // the array buffer bound at the time of the pointer call.
    DeviceBuffer* record = vertexBuffer->prepare(this);
    bindBuffer(record, true);
    // The lights come first: whether the draw is lit decides whether vertex colours
    // are passed, also for the draw that brings in the default light.
    updateLights();

    int stride = vertexBuffer->stride;
    setupPositions(vertexBuffer->positions, vertexBuffer->positionScale, vertexBuffer->positionBias, stride,
                   vertexBuffer->positionsBlock.offset);
    setupColors(vertexBuffer->colors, vertexBuffer->defaultColor, stride, vertexBuffer->colorsBlock.offset,
                appearance);
    setupNormals(vertexBuffer->normals, stride, vertexBuffer->normalsBlock.offset);
    // Units past the vertex buffer's are visited only to switch off what an earlier
    // draw left on.
    int units = unitsToVisit(vertexBuffer->texCoords.size);
    int unitsOn = 0;
    for (int unit = 0; unit < units; ++unit) {
        VertexBuffer::TexCoordContainer* coords =
            unit < vertexBuffer->texCoords.size ? vertexBuffer->texCoords[unit].ptr : nullptr;
        if (!coords)
            setTexCoordPointer(unit, nullptr, 0, 0);
        else if (setupTexCoords(unit, coords->array, coords->scale, coords->bias, stride,
                                coords->block.offset) > 0)
            unitsOn = unit + 1;
    }
    // If an earlier draw left two units on and this one uses only the first, the loop visits both,
    // switches the second off, and the count drops from 2 to 1. When the cap in unitsToVisit kept
    // the loop from reaching all units that were on, the old count stays.
    if (deviceState.textureUnitsOn <= units)
        deviceState.textureUnitsOn = unitsOn;
    if (indexBuffer->primitiveType == IndexBuffer::POINT_SPRITES)
        textureMatricesInUse = 1;
    setAppearance(appearance);
    // Comes after the positions, texture coordinates and appearance, which have all had their
    // chance to change the matrices; loading earlier would draw with incomplete ones.
    loadMatrices();

    if (useLighting && settings.lighting && lights.size != 0) {
        // deviceLighting remembers the last switch, so GL_LIGHTING is toggled only when a lit draw
        // follows an unlit one or the reverse. Code that switches it elsewhere has to keep this
        // flag in step.
        if (!deviceLighting)
            HAL::gl.glEnable(GL_LIGHTING);
        deviceLighting = true;
    } else {
        if (deviceLighting)
            HAL::gl.glDisable(GL_LIGHTING);
        deviceLighting = false;
    }
    drawIndexBuffer(indexBuffer);
    reserved26();
}

} // namespace render
