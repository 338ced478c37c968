#pragma once

#include "core/Ref.h"
#include "render/Object3D.h"

namespace render {

// Blending, alpha test, depth and colour-mask state of an appearance. The
// setters count real changes in the modification counter, which the
// renderer compares to skip re-sending unchanged state.
class CompositingMode : public Object3D {
public:
    enum {
        ALPHA = 64,
        ALPHA_ADD = 65,
        MODULATE = 66,
        MODULATE_X2 = 67,
        REPLACE = 68
        // 69 to 72 are the engine's own modes, see the renderer's blending
    };

    CompositingMode();
    CompositingMode(const CompositingMode& other);

    Object3D* duplicate() const override;

    void setBlending(int mode);
    void setAlphaThreshold(float threshold);
    void setDepthTestEnable(bool enable);
    void setDepthWriteEnable(bool enable);
    void setColorWriteEnable(bool enable);
    void setAlphaWriteEnable(bool enable);
    void setDepthOffset(float factor, float units);

    core::Ref<Object3D> stencil;
    float alphaThreshold = 0.0f;
    float depthOffsetFactor = 0.0f;
    float depthOffsetUnits = 0.0f;
    int modificationCounter = 0;
    unsigned int color = 0xFFFFFFFFu; // 0xAARRGGBB
    int alphaFunction = 0x206;        // GL_GEQUAL
    int depthFunction = 0x203;        // GL_LEQUAL
    bool depthTest = true;
    bool depthWrite = true;
    bool colorWrite = true;
    bool alphaWrite = true;
    int blending = REPLACE;

private:
    CompositingMode& operator=(const CompositingMode&) = delete;
};

} // namespace render
