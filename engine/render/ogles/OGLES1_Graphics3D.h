#pragma once

#include "render/ogles/OGLES_Graphics3D.h"

namespace render {

// The OpenGL 1.x fixed-function back end. Every OpenGL call goes through the engine's
// table HAL::gl; the slots compare against the device state cache first.
class OGLES1_Graphics3D : public OGLES_Graphics3D {
public:
    OGLES1_Graphics3D();
    ~OGLES1_Graphics3D() override;

    void setDepthRange(float nearPlane, float farPlane) override;
    void reserved2(int value) override;
    Texture2D* createNewTexture(bool noMipmaps, int format, int width, int height) override;
    int reserved4() override;
    int reserved5(int a, int b, int c) override;
    void swapBuffers() override;
    void makeCurrent() override;
    void createContext() override;
    void destroyContext() override;
    void clearBuffers(unsigned int color, bool clearDepth, bool clearColor) override;
    void render(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, Appearance* appearance,
                const slm::mat4* model, int scope) override;
    void beginFrame() override;
    void resolveTarget() override;
    bool applyLight(LightConfig* config) override;
    void loadProjection() override;
    void applyViewport(int x, int y, int width, int height) override;
    bool setSwapInterval(int interval) override;
    void queryCapabilities() override;
    void initState() override;
    void copyFramebufferToTexture(unsigned int textureName, int format, int width, int height) override;
    DeviceBuffer createBuffer(int type, const void* data, int bytes) override;
    void updateBuffer(DeviceBuffer* buffer, int offset, const void* data, int bytes) override;
    void deleteBuffer(DeviceBuffer* buffer) override;

    void reserved26() override;
    void bindBuffer(DeviceBuffer* buffer, bool bind) override;
    void setVertexPointer(VertexArray* array, int stride, int offset) override;
    void setColorPointer(VertexArray* array, unsigned int color, int stride, int offset) override;
    void setNormalPointer(VertexArray* array, int stride, int offset) override;
    void setTexCoordPointer(int unit, VertexArray* array, int stride, int offset) override;
    void drawIndexBuffer(IndexBuffer* indexBuffer) override;
    void loadMatrices() override;
    void reserved34() override;
    void resetMatrices() override;
    int getGLType(int componentSize) override;
    void setMaterial(Material* material) override;
    void setFog(Fog* fog) override;
    void setTextureEnv(Texture2D* texture, int unit) override;
    void setAlphaThreshold(float threshold) override;
    void setShading(int shading) override;
    void setCulling(int culling) override;
    void setPerspectiveCorrection(bool enable) override;
    void setTwoSidedLighting(bool enable) override;
    void setWinding(int winding) override;
    void setLineWidth(float width) override;
    void setBlending(int mode, unsigned int color) override;
    void setColorMaskAndOffset(float offsetFactor, float offsetUnits, bool colorWrite,
                               bool alphaWrite) override;
    void setDepth(bool write, bool test, int function) override;
    void setStencil(bool on, int function, int reference, unsigned int mask, int fail, int depthFail,
                    int pass) override;
    void bindTexture(Texture2D* texture, int unit, unsigned int name) override;
    void setColor(unsigned int color) override;

    // Makes the texture unit active for both the server and the client state.
    void selectTextureUnit(int unit);
    // glMatrixMode through the cache.
    void setMatrixMode(int mode);
    // GL_TEXTURE_2D on the unit through the cache; code outside the renderer that
    // switches texturing uses this, so the cache stays true.
    void setTexturing(int unit, bool on);

private:
    void releaseContext();
    void setClientState(int array, bool on, bool& cached);
    // glEnable or glDisable through a tri-state cache (-1 unknown).
    void setCapability(unsigned int capability, bool on, int& cached);
    // The cache of the buffer bound to the target.
    int& boundBuffer(unsigned int target);
    // A deleted buffer: the bindings and pointers that name it are forgotten.
    void forgetBuffer(int name);
    // Whether a pointer must be sent: false when it already reads the bound array
    // buffer the same way. Updates the cache.
    bool pointerChanged(DeviceState::ArrayPointer& pointer, int components, int type, int stride, int offset);
};

} // namespace render
