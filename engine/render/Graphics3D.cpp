#include "render/Graphics3D.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "render/Camera.h"
#include "slm/transform.h"

namespace render {

namespace {

// Appends p unless it is already listed.
template <class T> void addOnce(core::Vector<T*>& list, T* p) {
    for (int i = 0; i < list.size; ++i)
        if (list[i] == p)
            return;
    list.push_back(p);
}

// Removes p by shifting the later entries down; false when p is not listed.
template <class T> bool removeEntry(core::Vector<T*>& list, T* p) {
    for (int i = 0; i < list.size; ++i) {
        if (list[i] != p)
            continue;
        for (int j = i + 1; j < list.size; ++j)
            list[j - 1] = list[j];
        list.resize(list.size - 1);
        return true;
    }
    return false;
}

} // namespace

Graphics3D::Graphics3D()
    : supportAntialiasing(true), supportTrueColor(false), supportDithering(true), supportMipmapping(true),
      supportPerspectiveCorrection(true), supportLocalCameraLighting(false), maxLights(8), maxViewportWidth(0),
      maxViewportHeight(0), maxViewportDimension(0), maxTextureDimension(256), maxSpriteCropDimension(0x7FFFFFFF),
      maxTransformsPerVertex(2), numTextureUnits(1), maxPointSize(0.0f), minPointSize(0.0f), trianglesDrawn(0),
      cameraChanges(0), batcherFlushes(0), drawCalls(0), linesDrawn(0), shaderUniforms(0), dynamicBuffers(0),
      staticBuffers(0), bufferBytes(0), bufferRecreations(0), cameraTransform(1.0f), viewMatrix(1.0f),
      loadedCameraTransform(0.0f), loadedViewMatrix(0.0f), loadedProjection(1.0f), depthNear(-1.0f), depthFar(-1.0f),
      type(TYPE_NONE), viewportX(0), viewportY(0), viewportWidth(0), viewportHeight(0), displayWidth(0),
      displayHeight(0), currentScope(0), defaultLightPending(true), contextCreated(false), useLighting(true),
      frameActive(false), deviceLighting(false), deviceFog(false), deviceDepthWrite(false) {
    for (float& c : colorScratch)
        c = 0.0f;
    for (unsigned int& name : boundTextures)
        name = 0xFFFFFFFF;
    if (core::engineGlobals)
        core::engineGlobals->graphics3D = this;
}

Graphics3D::~Graphics3D() {
    if (dynamicBuffers != 0 || staticBuffers != 0 || bufferBytes != 0)
        core::Debug::log(2, "Graphics3D destructor : VBO has data (%d / %d)\n", dynamicBuffers + staticBuffers,
                         bufferBytes);
}

void Graphics3D::setDisplay(HAL::Display*, const framework::RendererSettings*) {}

void Graphics3D::resetGraphics3D(int) {}

void Graphics3D::setGraphics3DDefaults() {}

void Graphics3D::releaseDefaultObjects() {
    if (core::engineGlobals && core::engineGlobals->graphics3D.ptr == this)
        core::engineGlobals->graphics3D = nullptr;
}

void Graphics3D::resetBuffers(bool) {}

void Graphics3D::resetDevice() {}

void Graphics3D::clear(Background*) {}

void Graphics3D::flushBatchers() {}

void Graphics3D::releaseTarget() { frameActive = false; }

void Graphics3D::setCamera(Camera* camera, const slm::mat4& transform) {
    if (camera && currentCamera && camera->projection == loadedProjection && transform == loadedCameraTransform)
        return;
    if (camera != currentCamera.ptr && currentCamera)
        flushBatchers();
    if (camera) {
        cameraTransform = transform;
        viewMatrix = slm::inverse(transform);
        currentCamera = camera;
        ++cameraChanges;
        loadCamera();
    } else {
        currentCamera = nullptr;
        loadedProjection = slm::mat4(1.0f);
        cameraTransform = slm::mat4(1.0f);
        viewMatrix = slm::mat4(1.0f);
    }
}

void Graphics3D::loadCamera() {
    if (!currentCamera || currentCamera->scope == 0)
        return;
    loadedProjection = currentCamera->projection;
    loadedCameraTransform = cameraTransform;
    loadedViewMatrix = slm::inverse(cameraTransform);
    loadProjection();
}

void Graphics3D::setViewport(int width, int height) {
    core::Debug::log(0x1000, "setViewport : %d %d %d %d (max : %d %d)\n", 0, 0, width, height, maxViewportWidth,
                     maxViewportHeight);
    if (viewportX == 0 && viewportY == 0 && viewportWidth == width && viewportHeight == height)
        return;
    viewportX = 0;
    viewportY = 0;
    viewportWidth = width;
    viewportHeight = height;
    applyViewport(0, 0, width, height);
}

DeviceBuffer Graphics3D::registerIndexBuffer(IndexBuffer* buffer, int bufferType, const void* data, int bytes) {
    addOnce(indexBuffers, buffer);
    return createBuffer(bufferType, data, bytes);
}

void Graphics3D::unregisterIndexBuffer(IndexBuffer* buffer, DeviceBuffer* record) {
    if (!removeEntry(indexBuffers, buffer))
        return;
    if (record && record->name != -1)
        deleteBuffer(record);
}

DeviceBuffer Graphics3D::registerVertexBuffer(VertexBuffer* buffer, int bufferType, const void* data, int bytes) {
    addOnce(vertexBuffers, buffer);
    return createBuffer(bufferType, data, bytes);
}

void Graphics3D::unregisterVertexBuffer(VertexBuffer* buffer, DeviceBuffer* record) {
    if (!removeEntry(vertexBuffers, buffer))
        return;
    if (record && record->name != -1)
        deleteBuffer(record);
}

float* Graphics3D::colorToFloats(unsigned int color, float k) {
    colorScratch[0] = float((color >> 16) & 0xFF) / 255.0f * k;
    colorScratch[1] = float((color >> 8) & 0xFF) / 255.0f * k;
    colorScratch[2] = float(color & 0xFF) / 255.0f * k;
    colorScratch[3] = 1.0f;
    return colorScratch;
}

float* Graphics3D::colorToFloatsWithAlpha(unsigned int color, float k) {
    colorToFloats(color, k);
    colorScratch[3] = float((color >> 24) & 0xFF) / 255.0f * k;
    return colorScratch;
}

} // namespace render
