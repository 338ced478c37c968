#pragma once

#include "render/Graphics3D.h"

#include <functional>
#include <string>
#include <vector>

namespace headless {

// A renderer without a device: every device slot is recorded as a line such as
// "clearBuffers(0xff000000,1,1)", so scene objects are tested and content is made
// without OpenGL. Device buffers get increasing names and keep the buffer counters
// as a device would.
class RecordingGraphics3D : public render::Graphics3D {
public:
    struct RenderCall {
        render::VertexBuffer* vertexBuffer;
        render::IndexBuffer* indexBuffer;
        render::Appearance* appearance;
        slm::mat4 model; // identity when no model matrix was passed
        bool hasModel;
        int scope;
    };

    RecordingGraphics3D();
    // Releases the default objects while the recording slots still exist.
    ~RecordingGraphics3D() override;

    void setDepthRange(float nearPlane, float farPlane) override;
    void reserved2(int value) override;
    render::Texture2D* createNewTexture(bool noMipmaps, int format, int width, int height) override;
    int reserved4() override;
    int reserved5(int a, int b, int c) override;
    void configClass(HAL::Display* display, framework::RendererSettings* settings) override;
    void swapBuffers() override;
    void makeCurrent() override;
    void createContext() override;
    void destroyContext() override;
    void clearBuffers(unsigned int color, bool clearDepth, bool clearColor) override;
    void render(render::VertexBuffer* vertexBuffer, render::IndexBuffer* indexBuffer,
                render::Appearance* appearance, const slm::mat4* model, int scope) override;
    void beginFrame() override;
    void resolveTarget() override;
    bool applyLight(render::LightConfig* config) override;
    void loadProjection() override;
    void applyViewport(int x, int y, int width, int height) override;
    bool setSwapInterval(int interval) override;
    void queryCapabilities() override;
    void initState() override;
    void copyFramebufferToTexture(unsigned int textureName, int format, int width, int height) override;
    render::DeviceBuffer createBuffer(int type, const void* data, int bytes) override;
    void updateBuffer(render::DeviceBuffer* buffer, int offset, const void* data, int bytes) override;
    void deleteBuffer(render::DeviceBuffer* buffer) override;

    // Number of recorded calls of the named slot.
    int count(const std::string& name) const;
    // The recorded lines of the named slot, in call order.
    std::vector<std::string> callsOf(const std::string& name) const;

    std::vector<std::string> calls;
    std::vector<RenderCall> renders;

    // createNewTexture makes registered HeadlessTexture2D objects from now on.
    void useHeadlessTextures();

    // Makes the texture that createNewTexture returns; without one it returns null.
    std::function<render::Texture2D*(bool noMipmaps, int format, int width, int height)> textureFactory;
    bool applyLightResult = true;
    bool swapIntervalResult = true;
    // Extra bytes given to every dynamic device buffer.
    int dynamicReserve = 0;
    int nextBufferName = 1;

private:
    void record(const std::string& line);
};

} // namespace headless
