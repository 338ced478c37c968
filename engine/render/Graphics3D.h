#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "render/DeviceBuffer.h"
#include "slm/mat4.h"

namespace HAL {
class Display;
}

namespace framework {
struct RendererSettings;
}

namespace render {

class Appearance;
class Background;
class Camera;
class IndexBuffer;
class Texture2D;
class VertexBuffer;
struct LightConfig;

// The renderer. The device operations are the pure virtual slots; the back end
// implements them. Everything else is the device-independent front end.
class Graphics3D : public core::Object {
public:
    enum Type { TYPE_NONE = 0, TYPE_OPENGL = 1, TYPE_OPENGL_SHADERS = 2 };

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

    // Attaches the display and makes a full reset.
    void setDisplay(HAL::Display* display, const framework::RendererSettings* settings);
    // Mode 1: full reset; any other mode: the viewport only.
    void resetGraphics3D(int mode);
    void setGraphics3DDefaults();
    void releaseDefaultObjects();
    // Device lost: drops the device objects of every registered texture and buffer,
    // deleting them on the device when deleteObjects is set.
    void resetBuffers(bool deleteObjects);
    // After a full reset: re-creates the textures whose device texture is gone.
    void resetDevice();

    // The frame.
    void clear(Background* background);
    void flushBatchers();
    void releaseTarget();

    // Returns at once when camera and transform match what is loaded.
    void setCamera(Camera* camera, const slm::mat4& cameraTransform);
    void loadCamera();
    void setViewport(int width, int height);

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

    float colorScratch[4];
    slm::mat4 cameraTransform;
    slm::mat4 viewMatrix; // inverse of cameraTransform
    unsigned int boundTextures[10]; // device texture name per unit, 0xFFFFFFFF for none

    core::Ref<Camera> currentCamera;

    slm::mat4 loadedCameraTransform;
    slm::mat4 loadedViewMatrix;
    slm::mat4 loadedProjection;
    float depthNear;
    float depthFar;

    int type;
    int viewportX;
    int viewportY;
    int viewportWidth;
    int viewportHeight;
    int displayWidth;
    int displayHeight;
    int currentScope;

    bool defaultLightPending;
    bool contextCreated;
    bool useLighting;
    bool frameActive;
    bool deviceLighting;
    bool deviceFog;
    bool deviceDepthWrite;

private:
    Graphics3D(const Graphics3D&) = delete;
    Graphics3D& operator=(const Graphics3D&) = delete;
};

} // namespace render
