#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/Vector.h"
#include "framework/RendererSettings.h"
#include "render/DeviceBuffer.h"
#include "render/LightConfig.h"
#include "slm/mat4.h"

namespace HAL {
class Display;
}

namespace render {

class Appearance;
class Background;
class Batcher;
class Camera;
class CompositingMode;
class Fog;
class Image2D;
class IndexBuffer;
class Light;
class Material;
class Mesh;
class Node;
class Object3D;
class PolygonMode;
class RenderTarget;
class Text3D;
class Texture2D;
class VertexBuffer;

// The renderer. The device operations are the pure virtual slots; the back end
// implements them. Everything else is the device-independent front end.
class Graphics3D : public core::Object {
public:
    enum Type { TYPE_NONE = 0, TYPE_OPENGL = 1, TYPE_OPENGL_SHADERS = 2 };
    enum { MAX_LIGHTS = 8, MAX_TEXTURE_UNITS = 10 };

    // Makes itself the engine globals' renderer.
    Graphics3D();
    ~Graphics3D() override;

    // Device operations, in slot order.
    virtual void setDepthRange(float nearPlane, float farPlane) = 0;
    virtual void reserved2(int value) = 0;
    // An empty texture of the format and size, or, with a size below 1, one for an
    // image set afterwards. Registers the texture.
    virtual Texture2D* createNewTexture(bool noMipmaps, int format, int width, int height) = 0;
    virtual int reserved4() = 0;
    virtual int reserved5(int a, int b, int c) = 0;
    virtual void configClass(HAL::Display* display, framework::RendererSettings* settings) = 0;
    virtual void swapBuffers() = 0;
    virtual void makeCurrent() = 0;
    virtual void createContext() = 0;
    virtual void destroyContext() = 0;
    // color is 0xAARRGGBB.
    virtual void clearBuffers(unsigned int color, bool clearDepth, bool clearColor) = 0;
    // Draws one submesh; appearance may be null.
    virtual void render(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, Appearance* appearance,
                        const slm::mat4* model, int scope) = 0;
    virtual void beginFrame() = 0;
    virtual void resolveTarget() = 0;
    // Sends one light configuration; null switches every device light off.
    virtual bool applyLight(LightConfig* config) = 0;
    virtual void loadProjection() = 0;
    virtual void applyViewport(int x, int y, int width, int height) = 0;
    virtual bool setSwapInterval(int interval) = 0;
    virtual void queryCapabilities() = 0;
    virtual void initState() = 0;
    virtual void copyFramebufferToTexture(unsigned int textureName, int format, int width, int height) = 0;
    // type is a DeviceBuffer::Type.
    virtual DeviceBuffer createBuffer(int type, const void* data, int bytes) = 0;
    // Rewrites bytes offset to offset + bytes of the device buffer from the same bytes of
    // data, the start of the whole device data.
    virtual void updateBuffer(DeviceBuffer* buffer, int offset, const void* data, int bytes) = 0;
    virtual void deleteBuffer(DeviceBuffer* buffer) = 0;

    // Attaches the display (may be null) and makes a full reset.
    void setDisplay(HAL::Display* display, const framework::RendererSettings* settings);
    // Mode 1: full reset; any other mode: the viewport only.
    void resetGraphics3D(int mode);
    void setGraphics3DDefaults();
    // Engine stop: the default objects and the engine globals' reference go.
    void releaseDefaultObjects();
    // Device lost: drops the device objects of every registered texture and buffer,
    // deleting them on the device when deleteObjects is set.
    void resetBuffers(bool deleteObjects);
    // After a full reset: re-creates the textures whose device texture is gone.
    void resetDevice();

    // The frame.
    // The start of a frame on the window: drops the render target, makes the context
    // current, marks the frame active, begins it on the device and clears with no
    // background. releaseTarget ends it.
    void bindTarget();
    // Clears with the background (null: black, depth and colour); unflushed batches
    // are discarded, then the background's image, if any, covers the viewport.
    void clear(Background* background);
    void flushBatchers();
    void releaseTarget();

    // Vertex format bits of createMesh.
    enum {
        MESH_KEEP_INDICES = 0x01,   // the index buffer keeps its six indices; else it holds none
        MESH_COLORS = 0x02,         // an empty colour array, four bytes a vertex
        MESH_NORMALS = 0x04,        // four zero 16-bit normals
        MESH_FLOAT_POSITIONS = 0x10 // float positions; else 16-bit
    };
    // The unit quad (0,0)-(1,1) in z = 0 with unit-0 texture coordinates that put image
    // row 0 at its top edge, in a dynamic vertex buffer; one submesh, no appearance.
    // type is IndexBuffer::TRIANGLE_LIST (the two triangles) or IndexBuffer::LINE_LIST
    // (six zero indices); any other type gives null.
    static Mesh* createMesh(Graphics3D* graphics, int type, int flags);
    // An empty vertex buffer for the renderer; usage is VertexBuffer::USAGE_STATIC or
    // USAGE_DYNAMIC. Every vertex buffer but a copy is made here.
    static VertexBuffer* createNewVertexBuffer(Graphics3D* graphics, int usage);
    // The triangle quad with an appearance for flat, unlit, blended drawing: no culling,
    // alpha blending, no depth test or write, a white material. source may be an
    // Image2D (it gets a texture of its own), a Texture2D or null (no texture).
    static Mesh* create2DPolygonWithDefaultAppearance(Graphics3D* graphics, Object3D* source);
    // Puts the image on the background quad, making the quad on first use.
    void setBackgroundImage(Image2D* image);

    // The statistics overlay of the frame end: the text table over the picture when
    // showStatistics is on, then the frame-rate count and its once-a-second log line.
    void renderStatistics();
    // Gives the statistics text the string and draws it with the overlay camera.
    void drawStatisticsText(const core::String& string);
    // The per-frame counters go to 0; the text transform to a translation (0, 20, 0).
    void resetStatistics();

    // Returns at once when camera and transform match what is loaded.
    void setCamera(Camera* camera, const slm::mat4& cameraTransform);
    void loadCamera();
    void setViewport(int width, int height);

    // Lights of the current frame, at most MAX_LIGHTS. addLight returns the light's index,
    // -1 when it is refused, 0 with lighting switched off.
    int addLight(Light* light, const slm::mat4& transform);
    void setLight(int index, Light* light, const slm::mat4& transform);
    void resetLights();
    // Adds the default light when needed and sends the dirty configurations.
    bool updateLights();
    bool configureLight(Light* light, int index, const slm::mat4& transform);

    // Registries of device buffers. register returns the record createBuffer made.
    DeviceBuffer registerIndexBuffer(IndexBuffer* buffer, int type, const void* data, int bytes);
    void unregisterIndexBuffer(IndexBuffer* buffer, DeviceBuffer* record);
    DeviceBuffer registerVertexBuffer(VertexBuffer* buffer, int type, const void* data, int bytes);
    void unregisterVertexBuffer(VertexBuffer* buffer, DeviceBuffer* record);

    // (R/255 k, G/255 k, B/255 k, 1) of 0x00RRGGBB into the colour scratch.
    float* colorToFloats(unsigned int color, float k);
    // (R/255 k, G/255 k, B/255 k, A/255 k) of 0xAARRGGBB into the colour scratch.
    float* colorToFloatsWithAlpha(unsigned int color, float k);

    // Registries: uncounted; owners register and unregister themselves.
    core::Vector<Texture2D*> textures;
    core::Vector<IndexBuffer*> indexBuffers;
    core::Vector<VertexBuffer*> vertexBuffers;

    // Device properties.
    bool supportAntialiasing;
    bool supportTrueColor;
    bool supportDithering;
    bool supportMipmapping;
    bool supportPerspectiveCorrection;
    bool supportLocalCameraLighting;
    int maxLights;
    int maxViewportWidth;
    int maxViewportHeight;
    int maxViewportDimension;
    int maxTextureDimension;
    int maxSpriteCropDimension;
    int maxTransformsPerVertex;
    int numTextureUnits;
    float maxPointSize;
    float minPointSize;

    // Statistics. The first six count per frame; the last four describe live
    // device buffers.
    int trianglesDrawn;
    int cameraChanges;
    int batcherFlushes;
    int drawCalls;
    int linesDrawn;
    int shaderUniforms;
    int dynamicBuffers;
    int staticBuffers;
    int bufferBytes;
    int bufferRecreations;

    framework::RendererSettings settings;

    float colorScratch[4];
    slm::mat4 cameraTransform;
    slm::mat4 viewMatrix; // inverse of cameraTransform
    slm::mat4 statisticsTransform;
    unsigned int boundTextures[MAX_TEXTURE_UNITS]; // device texture name per unit, 0xFFFFFFFF for none

    Image2D* backgroundImage; // not counted
    core::Ref<Text3D> statisticsText;
    core::Ref<Camera> overlayCamera;
    core::Ref<Mesh> backgroundQuad;
    core::Ref<Appearance> defaultAppearance;

    // The state objects last applied. Counted, so that no other object can take the
    // address of one while it is cached.
    core::Ref<Appearance> lastAppearance;
    core::Ref<Fog> lastFog;
    core::Ref<CompositingMode> lastCompositingMode;
    core::Ref<PolygonMode> lastPolygonMode;
    core::Ref<Material> lastMaterial;

    core::Ref<Texture2D> backgroundTexture;
    core::Ref<HAL::Display> display;
    core::Ref<Camera> currentCamera;
    core::Ref<Camera> screenCamera;

    core::Vector<core::Ref<Light>> lights;
    core::Vector<slm::mat4> lightTransforms;
    core::Vector<LightConfig> lightConfigs; // MAX_LIGHTS records
    core::Ref<Light> defaultLight;

    core::Ref<RenderTarget> renderTarget; // null: the window

    slm::mat4 loadedCameraTransform;
    slm::mat4 loadedViewMatrix;
    slm::mat4 loadedProjection;
    float depthNear;
    float depthFar;
    unsigned int lastFpsTime;

    int type;
    int viewportX;
    int viewportY;
    int viewportWidth;
    int viewportHeight;
    int displayWidth;
    int displayHeight;
    int defaultLightIndex; // -1 while the default light is not in the list
    int currentScope;
    int framesPerSecond;
    int framesSinceFpsTime;

    // Modification counters of the cached state objects; -1 while none is cached.
    int lastFogCounter;
    int lastCompositingModeCounter;
    int lastPolygonModeCounter;
    int lastMaterialCounter;

    bool defaultLightPending;
    bool contextCreated;
    bool useLighting;
    bool frameActive;
    bool deviceLighting;
    bool deviceFog;
    bool deviceDepthWrite;

    core::Vector<core::Ref<Batcher>> batchers;
    core::String statisticsString;
    core::Ref<Batcher> mainBatcher;

    // Milliseconds for the frame rate; HAL::getTimeMs unless a test sets another.
    unsigned int (*clock)();

protected:
    // Forgets the appearance cache, the bound textures and the device flags: the device
    // state is unknown after a new context.
    void forgetDeviceState();
    // Releases every default object, the cached state, the lights, the camera and the
    // render target. The most derived destructor calls it while its device slots still
    // exist; the base destructor calls it again, when there is nothing left to release.
    void releaseObjects();
    // The registered textures forget the renderer, which is going.
    void detachTextures();

private:
    Graphics3D(const Graphics3D&) = delete;
    Graphics3D& operator=(const Graphics3D&) = delete;

    void emptyBatchers();
    // The registry pair's work, for either list.
    template <class T>
    DeviceBuffer registerBuffer(core::Vector<T*>& list, T* buffer, int bufferType, const void* data,
                                int bytes);
    template <class T> void unregisterBuffer(core::Vector<T*>& list, T* buffer, DeviceBuffer* record);
    // Empties every batcher that holds something, without drawing.
    void discardBatches();
    // The background's image over the viewport, with the screen camera.
    void drawBackgroundImage(Background* background);
};

} // namespace render
