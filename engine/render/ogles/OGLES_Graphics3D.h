#pragma once

#include "core/Vector.h"
#include "render/Graphics3D.h"
#include "slm/mat4.h"

namespace render {

class Stencil;
class VertexArray;

// The OpenGL layer of the renderer: the device state cache, the matrices of the current
// draw and the mesh draw built from the OpenGL slots 25-52.
class OGLES_Graphics3D : public Graphics3D {
public:
    // The last value sent for each piece of device state the renderer manages.
    struct DeviceState {
        int activeTexture;
        unsigned int color; // 0xAARRGGBB
        int matrixMode;
        unsigned int materialAmbient;
        unsigned int materialDiffuse;
        unsigned int materialEmissive;
        unsigned int materialSpecular;
        int depthFunction;
        unsigned int clearColor;
        int winding;
        int shading;
        int textureEnvironment;
        int blending;
        float lineWidth;
        float shininess;
        bool twoSidedLighting;
        bool environmentColorSet;
        bool normalArray;
        bool polygonOffset;
        bool colorWrite;
        bool alphaWrite;
        bool colorMaterial;
        bool perspectiveCorrection;

        // Whether the value above is on the device ("not yet sent" is false).
        bool colorSent;
        bool ambientSent;
        bool diffuseSent;
        bool emissiveSent;
        bool specularSent;
        bool shininessSent;
        bool clearColorSent;
        bool stencilTest;
        float polygonOffsetFactor;
        float polygonOffsetUnits;
        // Device lights switched on, one bit per light.
        unsigned int enabledLights;
        bool vertexArray;
        bool colorArray;
        // Per texture unit: texturing and the coordinate array switched on, and the
        // texture matrix on the device.
        bool texturing[MAX_TEXTURE_UNITS];
        bool texCoordArray[MAX_TEXTURE_UNITS];
        bool textureMatrixSent[MAX_TEXTURE_UNITS];
        bool textureMatrixIdentity[MAX_TEXTURE_UNITS];
        slm::mat4 textureMatrix[MAX_TEXTURE_UNITS];
        // The model-view matrix on the device; valid while modelViewSent.
        bool modelViewSent;
        slm::mat4 modelView;
        // Units below this one may have texturing or coordinates switched on.
        int textureUnitsOn;

        // Tri-state switches: -1 unknown, 0 off, 1 on.
        int cullFaceEnabled;
        int depthTest;
        int alphaTest;
        int cullFace; // GL_BACK or GL_FRONT, -1 unknown
        float alphaThreshold;
        // The stencil function and operations last sent; valid while stencilSent.
        bool stencilSent;
        int stencilFunction, stencilReference, stencilFail, stencilDepthFail, stencilPass;
        unsigned int stencilMask;
        // Fog parameters on the device; valid while fogSent.
        bool fogSent;
        int fogMode;
        float fogDensity, fogStart, fogEnd;
        unsigned int fogColor;

        // Buffers bound to GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER, -1 unknown.
        int arrayBuffer;
        int elementBuffer;
        // What a vertex array pointer was last set to: the array buffer it reads,
        // components, type, stride and offset. A buffer of -1 is unknown.
        struct ArrayPointer {
            int buffer, components, type, stride, offset;
        };
        ArrayPointer vertexPointer;
        ArrayPointer normalPointer;
        ArrayPointer colorPointer;
        ArrayPointer texCoordPointer[MAX_TEXTURE_UNITS];
    };

    OGLES_Graphics3D();
    ~OGLES_Graphics3D() override;

    // Slot 6: a new statistics text node.
    void configClass(HAL::Display* display, framework::RendererSettings* settings) override;

    // OpenGL slots.
    virtual void reserved25();
    virtual void reserved26() = 0;
    virtual void bindBuffer(DeviceBuffer* buffer, bool bind) = 0;
    virtual void setVertexPointer(VertexArray* array, int stride, int offset) = 0;
    // Without an array: the colour array goes off and color becomes current.
    virtual void setColorPointer(VertexArray* array, unsigned int color, int stride, int offset) = 0;
    virtual void setNormalPointer(VertexArray* array, int stride, int offset) = 0;
    virtual void setTexCoordPointer(int unit, VertexArray* array, int stride, int offset) = 0;
    virtual void drawIndexBuffer(IndexBuffer* indexBuffer) = 0;
    virtual void loadMatrices() = 0;
    virtual void reserved34() = 0;
    virtual void resetMatrices() = 0;
    virtual int getGLType(int componentSize) = 0;
    virtual void setMaterial(Material* material) = 0;
    virtual void setFog(Fog* fog) = 0;
    virtual void setTextureEnv(Texture2D* texture, int unit) = 0;
    virtual void setAlphaThreshold(float threshold) = 0;
    virtual void setShading(int shading) = 0;
    virtual void setCulling(int culling) = 0;
    virtual void setPerspectiveCorrection(bool enable) = 0;
    virtual void setTwoSidedLighting(bool enable) = 0;
    virtual void setWinding(int winding) = 0;
    virtual void setLineWidth(float width) = 0;
    // mode 64-72; color (0xAARRGGBB) becomes current.
    virtual void setBlending(int mode, unsigned int color) = 0;
    virtual void setColorMaskAndOffset(float offsetFactor, float offsetUnits, bool colorWrite,
                                       bool alphaWrite) = 0;
    virtual void setDepth(bool write, bool test, int function) = 0;
    virtual void setStencil(bool on, int function, int reference, unsigned int mask, int fail, int depthFail,
                            int pass) = 0;
    virtual void bindTexture(Texture2D* texture, int unit, unsigned int name) = 0;
    virtual void setColor(unsigned int color) = 0;

    // Steps of the mesh draw.
    int setupPositions(VertexArray* array, float scale, const float* bias, int stride, int offset);
    int setupColors(VertexArray* array, unsigned int defaultColor, int stride, int offset,
                    Appearance* appearance);
    void setupNormals(VertexArray* array, int stride, int offset);
    int setupTexCoords(int unit, VertexArray* array, float scale, const float* bias, int stride, int offset);
    void setAppearance(Appearance* appearance);
    void applyPolygonMode(PolygonMode* polygonMode);
    void applyCompositingMode(CompositingMode* compositingMode, int culling);
    // Function, reference, mask, stencil fail, depth fail and pass of the face the culling
    // word selects (bit 0x40000: back faces).
    static void selectStencilFace(int culling, const Stencil* stencil, int* values);

    // The mesh draw of slot 12, for the back end.
    void drawMesh(VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer, Appearance* appearance,
                  const slm::mat4* model);

    DeviceState deviceState;
    slm::mat4 modelMatrix;
    core::Vector<slm::mat4> textureMatrices;
    int pointSpriteSize;
    int textureMatricesInUse;
    // Texture matrices below this unit may differ from identity.
    int textureMatricesTouched;

protected:
    // Every cached value unknown, as after construction.
    void forgetDeviceCache();
    // The texture units a draw looks at: those the vertex buffer or the appearance
    // use, and those the previous draw left switched on.
    int unitsToVisit(int used) const;
};

} // namespace render
