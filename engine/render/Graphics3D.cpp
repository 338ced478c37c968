/*
 * Holds the device-independent half of the renderer: it tracks the camera, lights, viewport,
 * buffers, batchers and statistics, and calls hooks such as createContext, loadProjection,
 * applyLight and createBuffer for the device work. setDisplay stores the settings and runs a full
 * resetGraphics3D, which rebuilds the context and the default objects. A frame then runs from
 * bindTarget, which clears, to releaseTarget, which adds the statistics, flushes the batchers,
 * resolves and swaps. setCamera is the junction in between: it draws what was batched under the
 * old camera, loads the new one and marks the light slots for updateLights to send again. Cached
 * "loaded" and "last" values let repeated state be skipped, so they must be forgotten whenever the
 * context is replaced.
 */
#include "render/Graphics3D.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/MemoryManager.h"
#include "hal/Display.h"
#include "hal/System.h"
#include "render/Appearance.h"
#include "render/Background.h"
#include "render/Batcher.h"
#include "render/Camera.h"
#include "render/CompositingMode.h"
#include "render/Font2DBitmap.h"
#include "render/Image2D.h"
#include "render/IndexBuffer.h"
#include "render/Light.h"
#include "render/LineListArray.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/Node.h"
#include "render/PolygonMode.h"
#include "render/RenderTarget.h"
#include "render/Text3D.h"
#include "render/Texture2D.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "slm/transform.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace render {

namespace {

// Appends p unless it is already listed.
template <class T> void addOnce(core::Vector<T*>& list, T* p) {
    // Compares pointers, not contents, so two equal objects at different addresses are both
    // listed.
    for (int i = 0; i < list.size; ++i)
        if (list[i] == p)
            return;
    list.push_back(p);
}

// Removes p by shifting the later entries down; false when p is not listed.
template <class T> bool removeEntry(core::Vector<T*>& list, T* p) {
    // Stops at the first match and keeps the order of the rest: removing B from A, B, C moves C
    // down and leaves A, C.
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

void setFloats(float* target, float a, float b, float c, float d) {
    target[0] = a;
    target[1] = b;
    target[2] = c;
    target[3] = d;
}

void copyFloats(float* target, const float* source) {
    for (int i = 0; i < 4; ++i)
        target[i] = source[i];
}

// A glIndex of -1 marks a slot that no light has filled. updateLights clears the dirty flag of
// such a slot without sending anything to the device.
LightConfig unusedLightConfig() {
    LightConfig config = {};
    config.transform = slm::mat4(0.0f);
    config.glIndex = -1;
    config.dirty = false;
    config.active = false;
    return config;
}

// Accepts null, so callers can pass mainBatcher before it is made or after emptyBatchers has
// dropped it.
bool holdsSomething(const Batcher* batcher) {
    return batcher && batcher->holdsSomething();
}

} // namespace

// The loaded camera and view matrices start as all zeros, which no invertible camera transform
// equals, so they cannot be mistaken for a camera that was really loaded. No device work happens
// here; the context waits for setDisplay.
Graphics3D::Graphics3D()
    : supportAntialiasing(true), supportTrueColor(false), supportDithering(true), supportMipmapping(true),
      supportPerspectiveCorrection(true), supportLocalCameraLighting(false), maxLights(MAX_LIGHTS),
      maxViewportWidth(0), maxViewportHeight(0), maxViewportDimension(0), maxTextureDimension(256),
      maxSpriteCropDimension(0x7FFFFFFF), maxTransformsPerVertex(2), numTextureUnits(1), maxPointSize(0.0f),
      minPointSize(0.0f), trianglesDrawn(0), cameraChanges(0), batcherFlushes(0), drawCalls(0), linesDrawn(0),
      shaderUniforms(0), dynamicBuffers(0), staticBuffers(0), bufferBytes(0), bufferRecreations(0),
      settings(), cameraTransform(1.0f), viewMatrix(1.0f), statisticsTransform(1.0f),
      backgroundImage(nullptr), loadedCameraTransform(0.0f), loadedViewMatrix(0.0f), loadedProjection(1.0f),
      depthNear(-1.0f), depthFar(-1.0f), lastFpsTime(0), type(TYPE_NONE), viewportX(0), viewportY(0),
      viewportWidth(0), viewportHeight(0), displayWidth(0), displayHeight(0), defaultLightIndex(-1),
      currentScope(0), framesPerSecond(0), framesSinceFpsTime(0), lastFogCounter(-1),
      lastCompositingModeCounter(-1), lastPolygonModeCounter(-1), lastMaterialCounter(-1),
      defaultLightPending(true), contextCreated(false), useLighting(true), frameActive(false),
      deviceLighting(false), deviceFog(false), deviceDepthWrite(false), clock(&HAL::getTimeMs) {
    for (float& c : colorScratch)
        c = 0.0f;
    // All bits set stands for "binding unknown", so the cache claims no texture as bound. Zero
    // would not do, as 0 is itself a valid binding in OpenGL.
    for (unsigned int& name : boundTextures)
        name = 0xFFFFFFFF;
    // Makes every slot up front, so that configureLight and updateLights can index lightConfigs
    // directly and a slot number stays the same as the light's index.
    lightConfigs.resize(MAX_LIGHTS, unusedLightConfig());
    if (core::engineGlobals)
        core::engineGlobals->graphics3D = this;
}

Graphics3D::~Graphics3D() {
    // Back ends release the objects in their own destructor, while their slots exist;
    // here nothing is left that could call one.
    releaseObjects();
    // The list holds plain pointers to textures that may outlive the renderer. Their back pointers
    // are cleared so that they do not refer to a destroyed object.
    detachTextures();
    // The counters should be back at zero once the buffers have been released, so a value left
    // over points to a buffer that still holds device memory.
    if (dynamicBuffers != 0 || staticBuffers != 0 || bufferBytes != 0)
        core::Debug::log(core::Debug::LEVEL_WARNING, "Graphics3D destructor : VBO has data (%d / %d)\n",
                         dynamicBuffers + staticBuffers, bufferBytes);
}

void Graphics3D::emptyBatchers() {
    batchers.resize(0);
    mainBatcher = nullptr;
}

// Drops the references to shared objects but leaves the texture and buffer lists alone. The cached
// device state is forgotten in the same pass, so no later comparison can match an object that has
// been let go.
void Graphics3D::releaseObjects() {
    emptyBatchers();
    statisticsText = nullptr;
    backgroundQuad = nullptr;
    backgroundTexture = nullptr;
    backgroundImage = nullptr;
    renderTarget = nullptr;
    forgetDeviceState();
    defaultAppearance = nullptr;
    overlayCamera = nullptr;
    screenCamera = nullptr;
    currentCamera = nullptr;
    lights.resize(0);
    lightTransforms.resize(0);
    defaultLight = nullptr;
    // Must go with the emptied light list: an old index would make setCamera believe that the
    // default light is still listed.
    defaultLightIndex = -1;
}

void Graphics3D::detachTextures() {
    for (int i = 0; i < textures.size; ++i)
        textures[i]->graphics = nullptr;
    textures.resize(0);
}

// Resets the caches only and makes no device call. After it every "same as last time" test fails,
// which forces the next use of each state to be sent. The counters become -1 along with the null
// pointers, so that neither half of a cached pair can match.
void Graphics3D::forgetDeviceState() {
    lastAppearance = nullptr;
    lastFog = nullptr;
    lastCompositingMode = nullptr;
    lastPolygonMode = nullptr;
    lastMaterial = nullptr;
    lastFogCounter = -1;
    lastCompositingModeCounter = -1;
    lastPolygonModeCounter = -1;
    lastMaterialCounter = -1;
    for (unsigned int& name : boundTextures)
        name = 0xFFFFFFFF;
    deviceLighting = false;
    deviceFog = false;
    deviceDepthWrite = false;
    // setViewport skips a size equal to the stored one. Zeroing it lets the first call for a new
    // context through even when the display has kept its size.
    viewportX = viewportY = viewportWidth = viewportHeight = 0;
}

// The settings go back to their defaults before the block is copied, so a null block gives default
// settings and not those of the previous display.
void Graphics3D::setDisplay(HAL::Display* newDisplay, const framework::RendererSettings* block) {
    display = newDisplay;
    settings = framework::RendererSettings();
    if (block)
        settings = *block;
    resetGraphics3D(1);
}

// Mode 1 rebuilds the context and everything that depends on it; another mode takes over the
// display's new size only. Both end by giving the two pixel cameras the current size. Without a
// display the size is 0 by 0 and the default objects are not made.
void Graphics3D::resetGraphics3D(int mode) {
    displayWidth = display ? display->width : 0;
    displayHeight = display ? display->height : 0;

    if (mode == 1) {
        currentCamera = nullptr;
        backgroundTexture = nullptr;
        backgroundQuad = nullptr;
        statisticsText = nullptr;
        defaultAppearance = nullptr;
        overlayCamera = nullptr;
        backgroundImage = nullptr;
        // Whatever the old context held is gone with it.
        forgetDeviceState();
        // The old context is destroyed only if an earlier call made one. The flag is set before
        // createContext, so the next full reset goes through destroyContext first.
        if (contextCreated)
            destroyContext();
        contextCreated = true;
        createContext();
        setGraphics3DDefaults();
        configClass(display, &settings);
        setViewport(displayWidth, displayHeight);

        if (display) {
            if (core::engineGlobals && !core::engineGlobals->defaultFont.ptr)
                core::engineGlobals->defaultFont = Font2DBitmap::createROMFont();
            // The pending flag lets the light be made once. Later full resets keep the same
            // object, since the list of references dropped above does not include defaultLight. It
            // enters the light list only when updateLights finds that it is needed.
            if (defaultLightPending && settings.defaultLight) {
                defaultLightPending = false;
                Light* light = new ("render::Graphics3D::resetGraphics3D", 922) Light();
                light->mode = Light::DIRECTIONAL;
                defaultLight = light;
            }
            screenCamera = new ("render::Graphics3D::resetGraphics3D", 928) Camera();
            overlayCamera = new ("render::Graphics3D::resetGraphics3D", 932) Camera();

            emptyBatchers();
            // Packs the four switches into bits 0 to 3: with the first and third set, flags is 1 +
            // 4 = 5. Each batcher made here gets the same flags.
            int flags = (settings.batcherFlags[0] ? 1 : 0) + (settings.batcherFlags[1] ? 2 : 0) +
                        (settings.batcherFlags[2] ? 4 : 0) + (settings.batcherFlags[3] ? 8 : 0);
            // A negative setting counts as zero. The main batcher is made in addition to this
            // count, so there is one batcher even when the setting is 0.
            int count = settings.batcherCount > 0 ? settings.batcherCount : 0;
            batchers.resize(count);
            for (int i = 0; i < count; ++i)
                batchers[i] = new ("render::Graphics3D::createNewBatcher", 1040) Batcher(this, flags);
            mainBatcher = new ("render::Graphics3D::createNewBatcher", 1040) Batcher(this, flags);

            if (core::engineGlobals && core::engineGlobals->system.flipStatistics && statisticsText)
                statisticsText->setTextScale(1.0f, -1.0f);
            statisticsTransform = slm::mat4(1.0f);

            Appearance* appearance = new ("render::Graphics3D::resetGraphics3D", 978) Appearance();
            defaultAppearance = appearance;
            appearance->polygonMode = new ("render::Graphics3D::resetGraphics3D", 980) PolygonMode();
            appearance->compositingMode = new ("render::Graphics3D::resetGraphics3D", 981) CompositingMode();
            Material* material = new ("render::Graphics3D::resetGraphics3D", 982) Material();
            // Grey of 0x33 / 255 = 0.2 for ambient and 0xCC / 255 = 0.8 for opaque diffuse, with
            // no emissive or specular part.
            material->ambientColor = 0x333333;
            material->diffuseColor = 0xFFCCCCCC;
            material->emissiveColor = 0;
            material->specularColor = 0;
            material->shininess = 0.0f;
            material->vertexColorTracking = false;
            appearance->material = material;
        }
    } else {
        setViewport(displayWidth, displayHeight);
    }

    // Screen pixels: origin at the bottom left, y up.
    float width = static_cast<float>(displayWidth);
    float height = static_cast<float>(displayHeight);
    // Stands outside the mode test so that a mere change of size also updates the projections. As
    // setCamera compares projections by value, the changed matrix is loaded the next time the
    // camera is set.
    if (screenCamera)
        screenCamera->setOrthographic(0.0f, width, 0.0f, height, 0.0f, 1000.0f);
    if (overlayCamera)
        overlayCamera->setOrthographic(0.0f, width, 0.0f, height, 0.0f, 1000.0f);
}

// Sets modest limits first and lets queryCapabilities run after them, so the values logged below
// are those left by the back end. Without a display it stops at the limits and touches neither the
// device nor the lights.
void Graphics3D::setGraphics3DDefaults() {
    supportAntialiasing = true;
    supportTrueColor = false;
    supportDithering = true;
    supportMipmapping = true;
    supportPerspectiveCorrection = true;
    supportLocalCameraLighting = false;
    maxLights = MAX_LIGHTS;
    maxViewportWidth = 0;
    maxViewportHeight = 0;
    maxViewportDimension = 0;
    maxTextureDimension = 256;
    maxSpriteCropDimension = 0x7FFFFFFF;
    maxTransformsPerVertex = 2;
    numTextureUnits = 1;
    if (!display) {
        core::Debug::log(core::Debug::LEVEL_WARNING, "OGLES_Graphics3D created without functionality\n");
        return;
    }
    for (float& c : colorScratch)
        c = 0.0f;
    displayWidth = display->width;
    displayHeight = display->height;
    queryCapabilities();
    core::Debug::log(core::Debug::LEVEL_RENDERER, "OpenGLES : maxViewportWidth     = %d\n", maxViewportWidth);
    core::Debug::log(core::Debug::LEVEL_RENDERER, "OpenGLES : maxViewportHeight    = %d\n",
                     maxViewportHeight);
    core::Debug::log(core::Debug::LEVEL_RENDERER, "OpenGLES : maxViewportDimension = %d\n",
                     maxViewportDimension);
    core::Debug::log(core::Debug::LEVEL_RENDERER, "OpenGLES : maxTextureDimension  = %d\n",
                     maxTextureDimension);
    // The lights are cleared before initState, and the viewport and depth range follow once the
    // basic state is set.
    resetLights();
    initState();
    core::Debug::log(core::Debug::LEVEL_RENDERER, "Graphics3D: setGraphics3DDefaults\n");
    setViewport(displayWidth, displayHeight);
    setDepthRange(0.0f, 1.0f);
}

void Graphics3D::releaseDefaultObjects() {
    emptyBatchers();
    statisticsText = nullptr;
    backgroundQuad = nullptr;
    defaultAppearance = nullptr;
    // Clears the global pointer only when it names this renderer, so that a second renderer which
    // has since registered itself stays reachable.
    if (core::engineGlobals && core::engineGlobals->graphics3D.ptr == this)
        core::engineGlobals->graphics3D = nullptr;
}

// The flag is passed on to each texture and buffer and tells whether device objects are to be
// deleted or only forgotten, as when their context is already gone. In the second case the buffer
// counters start again from zero. The textures stay listed, so resetDevice can find and restore
// them.
void Graphics3D::resetBuffers(bool deleteObjects) {
    for (int i = 0; i < textures.size; ++i)
        textures[i]->releaseGLName(deleteObjects);
    // Releasing takes a buffer off its list: walk from the end.
    for (int i = indexBuffers.size - 1; i >= 0; --i) {
        // One release may take several entries off the list, so the index is checked against the
        // current size before it is used.
        if (i >= indexBuffers.size)
            continue;
        IndexBuffer* buffer = indexBuffers[i];
        // Set even for a buffer that has no device copy, so that the indices count as changed at
        // their next use.
        buffer->dirty = true;
        if (buffer->deviceBuffer.name != -1)
            buffer->releaseDeviceBuffer(deleteObjects);
    }
    for (int i = vertexBuffers.size - 1; i >= 0; --i) {
        if (i >= vertexBuffers.size)
            continue;
        vertexBuffers[i]->releaseDeviceBuffer(deleteObjects);
    }
    if (!deleteObjects) {
        dynamicBuffers = 0;
        staticBuffers = 0;
        bufferBytes = 0;
        bufferRecreations = 0;
    }
}

// Second half of recovering from a lost context, after resetBuffers: only textures whose name is 0
// are restored. One that stays at 0 is logged and the loop goes on to the others.
void Graphics3D::resetDevice() {
    for (int i = 0; i < textures.size; ++i) {
        Texture2D* texture = textures[i];
        if (texture->getGLName() != 0)
            continue;
        texture->restore();
        if (texture->getGLName() == 0)
            core::Debug::log(
                core::Debug::LEVEL_ERROR,
                "Graphics3D resetDevice failed because it can not reset Texture2D (Image2D is missing)");
    }
}

// A null background means colour 0 with both depth and colour cleared. Otherwise the background
// decides for each buffer, and its image is drawn last, over the cleared colour.
void Graphics3D::clear(Background* background) {
    if (!background) {
        clearBuffers(0, true, true);
    } else {
        clearBuffers(background->color, background->depthClearEnabled, background->colorClearEnabled);
    }
    // What was batched before a clear is discarded, also when the background image's
    // camera change would otherwise draw it.
    discardBatches();
    if (background && background->image)
        drawBackgroundImage(background);
}

// Unlike flushBatchers, this empties the batchers without drawing them, and batcherFlushes does
// not count it.
void Graphics3D::discardBatches() {
    for (int i = 0; i < batchers.size; ++i)
        if (holdsSomething(batchers[i]))
            batchers[i]->clear();
    if (holdsSomething(mainBatcher))
        mainBatcher->clear();
}

// Builds a unit quad from (0,0) to (1,1) in the plane z = 0, which callers scale to size. The
// flags choose float or short positions, extra colour and normal arrays, and whether the index
// list starts filled. The caller owns the returned mesh; an unknown primitive type gives null.
Mesh* Graphics3D::createMesh(Graphics3D* graphics, int type, int flags) {
    static const char* const TAG = "render::Graphics3D::createMesh";
    static const float FLOAT_POSITIONS[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    static const short SHORT_POSITIONS[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    // V runs against y: the corner at (0,0) gets (0,1) and the one at (0,1) gets (0,0). With y
    // pointing up, the first row of the image is therefore at the top of the quad.
    static const short TEXCOORDS[8] = {0, 1, 1, 1, 1, 0, 0, 0};
    // Both triangles run counterclockwise with y up: corners (0,0), (1,1), (0,1) and then (0,0),
    // (1,0), (1,1).
    static const unsigned short TRIANGLES[6] = {0, 2, 3, 0, 1, 2};
    if (type != IndexBuffer::TRIANGLE_LIST && type != IndexBuffer::LINE_LIST) {
        core::Debug::log(core::Debug::LEVEL_WARNING, "Graphics3D createMesh : unknown primitive type %d\n",
                         type);
        return nullptr;
    }

    core::Ref<VertexArray> positions;
    if (flags & MESH_FLOAT_POSITIONS) {
        positions = new (TAG, 1133) VertexArray(4, 3, 4, 0);
        positions->set(4, FLOAT_POSITIONS);
    } else {
        positions = new (TAG, 1144) VertexArray(4, 3, 2, 0);
        positions->set(4, SHORT_POSITIONS);
    }
    core::Ref<VertexArray> texCoords = new (TAG, 1156) VertexArray(4, 2, 2, 0);
    texCoords->set(4, TEXCOORDS);
    core::Ref<VertexBuffer> vertexBuffer = createNewVertexBuffer(graphics, VertexBuffer::USAGE_DYNAMIC);
    if (flags & MESH_COLORS)
        vertexBuffer->setColors(new (TAG, 1164) VertexArray(0, 4, 1, 0xFF));
    if (flags & MESH_NORMALS)
        vertexBuffer->setNormals(new (TAG, 1171) VertexArray(4, 3, 2, 0));
    vertexBuffer->setPositions(positions, 1.0f, nullptr);
    vertexBuffer->setTexCoords(0, texCoords, 1.0f, nullptr);

    core::Ref<IndexBuffer> indices;
    if (type == IndexBuffer::TRIANGLE_LIST)
        indices = new (TAG, 1179) TriangleListArray(6, TRIANGLES, IndexBuffer::USAGE_DYNAMIC);
    else
        indices = new (TAG, 1182) LineListArray();
    Mesh* mesh = new (TAG, 1191) Mesh(vertexBuffer, indices);
    indices->dirty = true;
    // Without MESH_KEEP_INDICES the index list is emptied, leaving a mesh whose indices the caller
    // fills in. The list is marked dirty because its size may have changed since it was built.
    indices->indices.setSize((flags & MESH_KEEP_INDICES) ? 6 : 0);
    return mesh;
}

VertexBuffer* Graphics3D::createNewVertexBuffer(Graphics3D* graphics, int usage) {
    return new ("render::Graphics3D::createNewVertexBuffer", 1045) VertexBuffer(graphics, usage);
}

// Makes a quad for flat drawing: visible from both sides, alpha blended, and neither testing nor
// writing depth, so it covers what is already drawn without hiding what comes later. An Image2D
// gets a new texture, a Texture2D is used as it is, and null or another type leaves the quad
// untextured. The caller owns the mesh.
Mesh* Graphics3D::create2DPolygonWithDefaultAppearance(Graphics3D* graphics, Object3D* source) {
    static const char* const TAG = "render::Graphics3D::create2DPolygonWithDefaultAppearance";
    Mesh* mesh = createMesh(graphics, IndexBuffer::TRIANGLE_LIST, MESH_KEEP_INDICES);
    try {
        core::Ref<PolygonMode> polygonMode = new (TAG, 1225) PolygonMode();
        polygonMode->setCulling(PolygonMode::CULL_NONE);
        core::Ref<CompositingMode> compositingMode = new (TAG, 1229) CompositingMode();
        compositingMode->setBlending(CompositingMode::ALPHA);
        compositingMode->setDepthTestEnable(false);
        compositingMode->setDepthWriteEnable(false);
        core::Ref<Material> material = new (TAG, 1235) Material();
        material->setAmbientColor(0xFFFFFFFF);
        material->setDiffuseColor(0xFFFFFFFF);
        material->setEmissiveColor(0);
        material->setSpecularColor(0);
        material->setShininess(0.0f);
        material->setVertexColorTrackingEnable(false);
        core::Ref<Appearance> appearance = new (TAG, 1240) Appearance();

        if (Image2D* image = dynamic_cast<Image2D*>(source)) {
            core::Ref<Texture2D> texture =
                graphics ? graphics->createNewTexture(false, Image2D::RGBA, 0, 0) : nullptr;
            if (texture) {
                texture->setImage(image);
                appearance->setTexture(0, texture);
            }
        } else if (Texture2D* texture = dynamic_cast<Texture2D*>(source)) {
            appearance->setTexture(0, texture);
        }
        appearance->polygonMode = polygonMode;
        appearance->compositingMode = compositingMode;
        appearance->material = material;
        mesh->setAppearance(0, appearance);
    } catch (...) {
        // The mesh is held by a plain pointer until it is returned, so a throw on the way has to
        // delete it here. The other objects are in Refs and clean up after themselves.
        delete mesh;
        throw;
    }
    return mesh;
}

namespace {

// Returns null at the first missing link: no mesh, no appearance, no texture unit or an empty unit
// 0.
Texture2D* unitZeroTexture(Mesh* mesh) {
    Appearance* appearance = mesh ? mesh->getAppearance(0) : nullptr;
    return appearance && appearance->textures.size > 0 ? appearance->textures[0].ptr : nullptr;
}

} // namespace

// Reuses the quad and its texture where they exist and only swaps the image. backgroundTexture is
// read back from the quad afterwards, so it matches in each of the three cases, and
// backgroundImage records which image is loaded so that drawBackgroundImage can skip this call.
void Graphics3D::setBackgroundImage(Image2D* image) {
    if (!backgroundQuad) {
        backgroundQuad = create2DPolygonWithDefaultAppearance(this, image);
    } else if (Texture2D* texture = unitZeroTexture(backgroundQuad)) {
        texture->setImage(image);
    } else if (image && backgroundQuad->getAppearance(0)) {
        // A quad made without an image has no texture yet.
        core::Ref<Texture2D> made = createNewTexture(false, Image2D::RGBA, 0, 0);
        if (made) {
            made->setImage(image);
            backgroundQuad->getAppearance(0)->setTexture(0, made);
        }
    }
    backgroundTexture = unitZeroTexture(backgroundQuad);
    backgroundImage = image;
}

// Draws the image as one quad under the pixel camera and then puts the previous camera back. The
// image must not be null, which clear checks. Each axis is handled by itself: BORDER changes the
// quad, the other mode keeps the quad at screen size and changes the texture transform.
void Graphics3D::drawBackgroundImage(Background* background) {
    Image2D* image = background->image;
    slm::mat4 keptTransform = cameraTransform;
    core::Ref<Camera> keptCamera = currentCamera;
    if (image != backgroundImage)
        setBackgroundImage(image);
    setCamera(screenCamera, slm::mat4(1.0f));

    const float W = static_cast<float>(displayWidth);
    const float H = static_cast<float>(displayHeight);
    const float iw = static_cast<float>(image->width);
    const float ih = static_cast<float>(image->height);
    const float cx = static_cast<float>(background->cropX);
    const float cy = static_cast<float>(background->cropY);
    const float cw = static_cast<float>(background->cropWidth);
    const float ch = static_cast<float>(background->cropHeight);
    float qw = W, qh = H;
    float ox = 1.0f, oy = 1.0f;
    float sx = 1.0f, sy = 1.0f;
    float ux = 1.0f, uy = 1.0f;
    if (background->imageModeX == Background::BORDER) {
        // Widens the quad until the crop alone would span the screen: with an 800 pixel screen, a
        // 100 texel image and a crop of 50, the quad is 800 * 100 / 50 = 1600 pixels wide.
        // cropWidth must not be 0.
        qw = W * iw / cw;
        ox = -cx;
    } else {
        // Here the crop becomes a fraction of the image: 50 of 100 texels gives a scale of 0.5, so
        // the quad shows half the image. A crop wider than the image gives a scale above 1, which
        // repeats it.
        sx = cw / iw;
        ux = cx / iw;
    }
    if (background->imageModeY == Background::BORDER) {
        qh = H * ih / ch;
        oy = -cy;
    } else {
        sy = ch / ih;
        uy = cy / ih;
    }
    slm::mat4 quadMatrix = slm::translate(slm::vec3(ox, oy, 0.0f));
    postScale(quadMatrix, qw, qh, 1.0f);

    if (backgroundTexture) {
        // An image smaller than its power-of-two texture fills only the texture's
        // corner: the crop is brought into that corner, its offset first reduced
        // to one image width, as repeating the whole texture would repeat the gap.
        Texture2D* texture = backgroundTexture;
        // Example: an image 100 wide in a texture 128 wide gives r = 0.78125. With cropX 150 and
        // cropWidth 50, ux goes from 1.5 to 0.5 and then to 0.390625, and sx from 0.5 to 0.390625.
        // The view then ends at 0.78125, the image's right edge.
        if (texture->allocatedWidth > 0 && texture->allocatedWidth != image->width) {
            float r = iw / static_cast<float>(texture->allocatedWidth);
            ux = (ux - std::floor(ux)) * r;
            sx *= r;
        }
        if (texture->allocatedHeight > 0 && texture->allocatedHeight != image->height) {
            float r = ih / static_cast<float>(texture->allocatedHeight);
            uy = (uy - std::floor(uy)) * r;
            sy *= r;
        }
        texture->setScale(sx, sy, 1.0f);
        texture->setTranslation(ux, uy, 0.0f);
    }

    bool lighting = useLighting;
    // With useLighting off, updateLights returns at once, so the image keeps its own colours. The
    // old value is put back right after the quad.
    useLighting = false;
    currentScope = 0xFFFF;
    backgroundQuad->render(this, &quadMatrix, 0xFFFF);
    useLighting = lighting;

    // If the quad went into a batcher, this change of camera draws it now, before the scene. Where
    // there was no camera, the kept reference is null and setCamera goes back to identity
    // matrices.
    setCamera(keptCamera, keptTransform);
}

// Draws the main batcher first and then the others in index order. Each is cleared right after
// drawing, so a second flush does not draw the same contents again, and empty ones are not
// counted.
void Graphics3D::flushBatchers() {
    slm::mat4 identity(1.0f);
    auto flush = [&](Batcher* batcher) {
        if (!holdsSomething(batcher))
            return;
        batcher->render(this, &identity, 0xFFFF);
        batcher->clear();
        ++batcherFlushes;
    };
    flush(mainBatcher);
    for (int i = 0; i < batchers.size; ++i)
        flush(batchers[i]);
}

// Starts a frame on the screen. The context has to be current before beginFrame and the clear
// issue device calls.
void Graphics3D::bindTarget() {
    renderTarget = nullptr;
    makeCurrent();
    frameActive = true;
    beginFrame();
    clear(nullptr);
}

// The order matters: the statistics may be batched, so they come before the flush, and the flush
// comes before the target is resolved and shown. renderTarget is dropped last because both tests
// read it; an off-screen target gets neither statistics nor a swap.
void Graphics3D::releaseTarget() {
    if (!renderTarget)
        renderStatistics();
    flushBatchers();
    resolveTarget();
    if (!renderTarget)
        swapBuffers();
    renderTarget = nullptr;
    frameActive = false;
}

namespace {

// The overlay's text: each line is formatted after what the buffer holds, into the
// room that is left.
struct StatisticsText {
    enum { SIZE = 1024 };
    char buffer[SIZE] = {};
    int length = 0;

    // The format attribute counts the hidden this pointer as argument 1, which makes the format 2
    // and the first value 3.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        if (length >= SIZE - 1)
            return;
        va_list arguments;
        va_start(arguments, format);
        int written = std::vsnprintf(buffer + length, static_cast<size_t>(SIZE - length), format, arguments);
        va_end(arguments);
        // vsnprintf returns the length the full text would need. At length 1000 there is room for
        // 24 bytes: a line of 30 is cut to 23 characters plus the terminator, and length becomes
        // 1023, so later lines are dropped.
        if (written > 0)
            length = written < SIZE - length ? length + written : SIZE - 1;
    }
};

// A whole of zero or less gives 0 instead of a division by zero. Working in double avoids the
// integer overflow of part * 100 for large byte counts, and the result is cut down, so 1 of 3
// gives 33.
int percentOf(int part, int whole) {
    return whole > 0 ? static_cast<int>(static_cast<double>(part) / static_cast<double>(whole) * 100.0) : 0;
}

const char* typeName(int type) {
    switch (type) {
    case Graphics3D::TYPE_OPENGL:
        return "OPENGL";
    case Graphics3D::TYPE_OPENGL_SHADERS:
        return "OPENGL SHADERS";
    default:
        return "UNKNOWN";
    }
}

} // namespace

// Clears the counts that belong to one frame and puts the text back to 20 units above the bottom.
// The buffer counts are left alone, since they describe buffers that live on between frames.
void Graphics3D::resetStatistics() {
    trianglesDrawn = 0;
    cameraChanges = 0;
    batcherFlushes = 0;
    drawCalls = 0;
    linesDrawn = 0;
    shaderUniforms = 0;
    statisticsTransform = slm::translate(slm::vec3(0.0f, 20.0f, 0.0f));
}

// Runs once for each screen frame, from releaseTarget. Even with the display switched off it
// resets the counts and keeps the frame rate going for the log.
void Graphics3D::renderStatistics() {
    if (!settings.showStatistics) {
        resetStatistics();
    } else {
        bool lighting = useLighting;
        useLighting = false;
        const slm::mat4 savedTransform = cameraTransform;
        core::Ref<Camera> savedCamera = currentCamera;
        // Switching first flushes the batches made under the scene's camera, so they are in the
        // counts printed below. It also replaces cameraTransform, which is why the camera position
        // is printed from the saved copy.
        if (currentCamera.ptr != overlayCamera.ptr)
            setCamera(overlayCamera, slm::mat4(1.0f));
        else
            savedCamera = nullptr;

        StatisticsText text;
        int lines = 0;
        if (type == TYPE_OPENGL_SHADERS) {
            text.line("SHADER UNIFORMS : %d\n", shaderUniforms);
            lines += 1;
        }
        core::MemoryManager* memory = core::MemoryManager::get();
        if (memory && !memory->allocHook) {
            text.line("VBODYN/STA/SIZE/RESIZECOUNT : %i/%i/%i/%i\n", dynamicBuffers, staticBuffers,
                      bufferBytes, bufferRecreations);
            text.line("ALLOC BLKS/CNT  : %d/%d\n", memory->liveBlocks, memory->allocationCount);
            text.line("MEMORY PEAK     : %i BYTES : %i PERCENT\n", memory->peak,
                      percentOf(memory->peak, memory->capacity));
            text.line("MEMORY USED     : %i / %d BYTES : %i PERCENT\n", memory->usedBytes, memory->capacity,
                      percentOf(memory->usedBytes, memory->capacity));
            lines += 4;
        } else {
            text.line("MEMORY MANAGER DISABLED\n");
            lines += 1;
        }
        text.line("DRAW CALLS      : %i\n", drawCalls);
        text.line("FPS             : %i\n", framesPerSecond);
        text.line("CAMERA POSITION : %.2f %.2f %.2f\n", static_cast<double>(savedTransform[12]),
                  static_cast<double>(savedTransform[13]), static_cast<double>(savedTransform[14]));
        text.line("LIGHTS COUNT    : %i\n", lights.size);
        text.line("CAMERA SET COUNT: %i\n", cameraChanges);
        text.line("TRIANGLES/LINES : %i/%i\n", trianglesDrawn, linesDrawn);
        text.line("BUFFERS USED    : %i/%i\n", batcherFlushes, settings.batcherCount);
        // lines must match the number of rows written above the GRAPHICS3D row, or the block is
        // placed at the wrong height. A new row needs its count raised here.
        lines += 7;
        text.line("GRAPHICS3D      : %s (%s) (%s)\n", typeName(type), "Apr 14 2011", "MOVRA3D_1_26_20110412");

        // The block's top line stands line count lines above where it starts.
        float lineHeight = 0.0f;
        if (statisticsText)
            statisticsText->getSize(nullptr, &lineHeight);
        // Element 13 is the y translation. With shaders and the memory manager active, lines is 1
        // + 4 + 7 = 12; at a line height of 16, the start moves from 20 to 212. resetStatistics
        // sets it back afterwards, so the offset does not add up from frame to frame.
        statisticsTransform[13] += lineHeight * static_cast<float>(lines);
        statisticsTransform[15] = 1.0f;

        statisticsString.format("%s", text.buffer);
        drawStatisticsText(statisticsString);
        resetStatistics();

        if (savedCamera)
            setCamera(savedCamera, savedTransform);
        useLighting = lighting;
    }

    unsigned int now = clock ? clock() : HAL::getTimeMs();
    ++framesSinceFpsTime;
    // Unsigned subtraction survives the wrap of the millisecond clock: from 0xFFFFFF00 to
    // 0x00000300 it gives 1024. The rate is the number of frames since the last update, and that
    // span can be somewhat longer than a second.
    if ((settings.logFps || settings.showStatistics) && now - lastFpsTime >= 1000u) {
        lastFpsTime = now;
        framesPerSecond = framesSinceFpsTime;
        framesSinceFpsTime = 0;
        if (settings.logFps)
            core::Debug::log(core::Debug::LEVEL_LOADING, "FPS : %d\n", framesPerSecond);
    }
}

// Does nothing until a text object exists. It switches to the overlay camera only if another one
// is current, so a call from renderStatistics, which has switched already, costs no further camera
// change.
void Graphics3D::drawStatisticsText(const core::String& string) {
    if (!statisticsText)
        return;
    statisticsText->setText(string);
    bool switched = currentCamera.ptr != overlayCamera.ptr;
    const slm::mat4 keptTransform = cameraTransform;
    core::Ref<Camera> keptCamera = currentCamera;
    if (switched)
        setCamera(overlayCamera, slm::mat4(1.0f));
    currentScope = 0xFFFF;
    statisticsText->render(this, &statisticsTransform, 0xFFFF);
    if (switched)
        setCamera(keptCamera, keptTransform);
}

// Returns early when the loaded projection and transform already equal the wanted ones. The
// comparison is by value, so a different camera object with equal matrices also counts as no
// change and currentCamera stays as it was. A null camera unloads the current one and sets
// identity matrices.
void Graphics3D::setCamera(Camera* camera, const slm::mat4& transform) {
    if (camera && currentCamera && camera->projection == loadedProjection &&
        transform == loadedCameraTransform)
        return;
    // The default light stays at the camera.
    if (defaultLightIndex != -1 && defaultLight)
        setLight(defaultLightIndex, defaultLight, transform);
    // Must come before the matrices below change, because the batched geometry belongs to the
    // camera under which it was collected.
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

// A camera with scope 0 is not loaded: the loaded values keep describing the camera that the
// device has.
void Graphics3D::loadCamera() {
    if (!currentCamera || currentCamera->scope == 0)
        return;
    loadedProjection = currentCamera->projection;
    loadedCameraTransform = cameraTransform;
    loadedViewMatrix = slm::inverse(cameraTransform);
    loadProjection();
    // OpenGL transforms a light's position by the matrix in force when it is set, so a new view
    // makes each sent position stale. Marking the slots only defers the work to updateLights.
    for (int i = 0; i < lightConfigs.size; ++i)
        lightConfigs[i].dirty = true;
}

void Graphics3D::setViewport(int width, int height) {
    core::Debug::log(core::Debug::LEVEL_RENDERER, "setViewport : %d %d %d %d (max : %d %d)\n", 0, 0, width,
                     height, maxViewportWidth, maxViewportHeight);
    // Saves the device call when nothing has changed. forgetDeviceState zeroes the stored size to
    // get past this test.
    if (viewportX == 0 && viewportY == 0 && viewportWidth == width && viewportHeight == height)
        return;
    viewportX = 0;
    viewportY = 0;
    viewportWidth = width;
    viewportHeight = height;
    applyViewport(0, 0, width, height);
}

// The light and its transform go into parallel lists, and their common index is also the slot in
// lightConfigs. Returns that index, -1 when the lists are full, or 0 without adding anything when
// the settings turn lighting off.
int Graphics3D::addLight(Light* light, const slm::mat4& transform) {
    if (!settings.lighting)
        return 0;
    if (lights.size >= MAX_LIGHTS) {
        core::Debug::log(core::Debug::LEVEL_WARNING,
                         "Graphics3D addLight : only %d lights are supported, light ignored\n", MAX_LIGHTS);
        return -1;
    }
    lights.push_back(core::Ref<Light>(light));
    lightTransforms.push_back(transform);
    int index = lights.size - 1;
    configureLight(light, index, transform);
    return index;
}

// Replaces an existing entry and never extends the lists; an index out of range is ignored. The
// device sees the change at the next updateLights.
void Graphics3D::setLight(int index, Light* light, const slm::mat4& transform) {
    if (index < 0 || index >= lights.size || index >= lightTransforms.size)
        return;
    lights[index] = light;
    lightTransforms[index] = transform;
    configureLight(light, index, transform);
}

void Graphics3D::resetLights() {
    core::Debug::log(core::Debug::LEVEL_RENDERER, "resetLights\n");
    // Forgetting the index lets updateLights add the default light again if the new set of lights
    // leaves it needed.
    defaultLightIndex = -1;
    lights.resize(0);
    lightTransforms.resize(0);
    for (int i = 0; i < lightConfigs.size; ++i) {
        lightConfigs[i].active = false;
        lightConfigs[i].dirty = false;
        lightConfigs[i].glIndex = -1;
    }
    applyLight(nullptr);
}

// Translates a light into the values of its slot without sending them. The record is built from
// neutral values and copied in whole at the end, so nothing from the slot's former light remains.
bool Graphics3D::configureLight(Light* light, int index, const slm::mat4& transform) {
    if (!settings.lighting) {
        applyLight(nullptr);
        return true;
    }
    if (!light || !light->renderingEnabled || index < 0 || index >= lightConfigs.size)
        return true;

    LightConfig config;
    config.transform = transform;
    setFloats(config.position, 0.0f, 0.0f, 0.0f, -1.0f);
    setFloats(config.diffuse, 0.0f, 0.0f, 0.0f, 0.0f);
    setFloats(config.specular, 0.0f, 0.0f, 0.0f, 0.0f);
    setFloats(config.ambient, 0.0f, 0.0f, 0.0f, 1.0f);
    setFloats(config.spotDirection, 0.0f, 0.0f, -1.0f, 0.0f);
    config.constantAttenuation = 0.0f;
    config.linearAttenuation = 0.0f;
    config.quadraticAttenuation = 0.0f;
    config.spotCutoff = 180.0f;
    config.spotExponent = 0.0f;
    config.glIndex = index;
    config.mode = light->mode;
    config.dirty = true;
    config.active = true;

    float colour[4];
    // Copied at once because colorToFloats returns the shared scratch array, which the next
    // conversion overwrites.
    copyFloats(colour, colorToFloats(light->color, light->intensity));
    switch (light->mode) {
    case Light::AMBIENT:
        setFloats(config.position, 0.0f, 0.0f, 0.0f, 0.0f);
        copyFloats(config.ambient, colour);
        break;
    case Light::DIRECTIONAL:
        // The fourth component follows OpenGL: 0 makes this a direction, here along +z of the
        // light's own space, while the 1 used for omni and spot lights makes it a point at the
        // light's origin.
        setFloats(config.position, 0.0f, 0.0f, 1.0f, 0.0f);
        copyFloats(config.diffuse, colour);
        copyFloats(config.specular, colour);
        break;
    case Light::OMNI:
        setFloats(config.position, 0.0f, 0.0f, 0.0f, 1.0f);
        copyFloats(config.diffuse, colour);
        copyFloats(config.specular, colour);
        config.constantAttenuation = light->constantAttenuation;
        config.linearAttenuation = light->linearAttenuation;
        config.quadraticAttenuation = light->quadraticAttenuation;
        break;
    case Light::SPOT:
        setFloats(config.position, 0.0f, 0.0f, 0.0f, 1.0f);
        copyFloats(config.diffuse, colour);
        config.constantAttenuation = light->constantAttenuation;
        config.linearAttenuation = light->linearAttenuation;
        config.quadraticAttenuation = light->quadraticAttenuation;
        config.spotCutoff = light->spotAngle;
        config.spotExponent = light->spotExponent;
        break;
    default:
        break;
    }
    lightConfigs[index] = config;
    return true;
}

// Brings the device up to date with the slots marked dirty. Having nothing to do counts as
// success; false means that the back end refused a light.
bool Graphics3D::updateLights() {
    if (!settings.lighting || !useLighting)
        return true;
    // The default light steps in only when the scene has no light, or a single ambient one that
    // gives no shading. The test for -1 keeps it from being added twice; from then on setCamera
    // moves it along with the camera.
    if (settings.defaultLight && defaultLight && defaultLightIndex == -1 &&
        (lights.size == 0 || (lights.size == 1 && lights[0]->mode == Light::AMBIENT))) {
        defaultLight->setTransform(cameraTransform);
        defaultLightIndex = addLight(defaultLight, *defaultLight->getCompositeTransform());
    }
    for (int i = 0; i < lightConfigs.size; ++i) {
        LightConfig& config = lightConfigs[i];
        if (!config.dirty)
            continue;
        if (config.glIndex >= 0 && !applyLight(&config))
            return false;
        config.dirty = false;
    }
    return true;
}

// Registering a buffer again does not list it twice, but a new device buffer is created each time.
// The caller keeps the returned record and hands it back when unregistering.
template <class T>
DeviceBuffer Graphics3D::registerBuffer(core::Vector<T*>& list, T* buffer, int bufferType, const void* data,
                                        int bytes) {
    addOnce(list, buffer);
    return createBuffer(bufferType, data, bytes);
}

template <class T>
void Graphics3D::unregisterBuffer(core::Vector<T*>& list, T* buffer, DeviceBuffer* record) {
    // A buffer that is not listed keeps its device buffer.
    if (!removeEntry(list, buffer))
        return;
    // A name of -1 means that no device buffer was created, so there is nothing to delete.
    if (record && record->name != -1)
        deleteBuffer(record);
}

DeviceBuffer Graphics3D::registerIndexBuffer(IndexBuffer* buffer, int bufferType, const void* data,
                                             int bytes) {
    return registerBuffer(indexBuffers, buffer, bufferType, data, bytes);
}

void Graphics3D::unregisterIndexBuffer(IndexBuffer* buffer, DeviceBuffer* record) {
    unregisterBuffer(indexBuffers, buffer, record);
}

DeviceBuffer Graphics3D::registerVertexBuffer(VertexBuffer* buffer, int bufferType, const void* data,
                                              int bytes) {
    return registerBuffer(vertexBuffers, buffer, bufferType, data, bytes);
}

void Graphics3D::unregisterVertexBuffer(VertexBuffer* buffer, DeviceBuffer* record) {
    unregisterBuffer(vertexBuffers, buffer, record);
}

// Takes 0xRRGGBB, ignores the top byte and sets alpha to 1. For 0xFF8000 with k = 0.5 the result
// is 0.5, 0.251, 0, 1. The returned pointer is to a member that each conversion reuses, so copy
// the values before converting another colour.
float* Graphics3D::colorToFloats(unsigned int color, float k) {
    colorScratch[0] = float((color >> 16) & 0xFF) / 255.0f * k;
    colorScratch[1] = float((color >> 8) & 0xFF) / 255.0f * k;
    colorScratch[2] = float(color & 0xFF) / 255.0f * k;
    colorScratch[3] = 1.0f;
    return colorScratch;
}

// Also scales alpha by k, unlike colorToFloats, whose alpha of 1 is overwritten here. It returns
// the same shared array.
float* Graphics3D::colorToFloatsWithAlpha(unsigned int color, float k) {
    colorToFloats(color, k);
    colorScratch[3] = float((color >> 24) & 0xFF) / 255.0f * k;
    return colorScratch;
}

} // namespace render
