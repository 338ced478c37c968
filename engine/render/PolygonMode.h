/*
 * Keeps the polygon state of an appearance in plain public fields that can be read directly.
 * Changes belong in the setters: a value written straight into a field leaves modificationCounter
 * as it was, so code that compares the counter would not notice.
 */
#pragma once

#include "render/Object3D.h"

namespace render {

// Culling, shading, winding and lighting switches of an appearance. The
// setters count real changes in the modification counter.
class PolygonMode : public Object3D {
public:
    enum {
        CULL_BACK = 160,
        CULL_FRONT = 161,
        CULL_NONE = 162,
        SHADE_FLAT = 164,
        SHADE_SMOOTH = 165,
        WINDING_CCW = 168,
        WINDING_CW = 169
    };

    PolygonMode() {}
    PolygonMode(const PolygonMode& other) = default;

    Object3D* duplicate() const override;

    void setCulling(int mode);
    void setShading(int mode);
    void setWinding(int mode);
    void setTwoSidedLightingEnable(bool enable);
    void setLocalCameraLightingEnable(bool enable);
    void setPerspectiveCorrectionEnable(bool enable);

    // The defaulted copy constructor takes this along, so a copy starts at the source's count.
    int modificationCounter = 0;
    float lineWidth = 1.0f;
    int culling = CULL_BACK;
    int shading = SHADE_SMOOTH;
    int winding = WINDING_CCW;
    bool twoSidedLighting = false;
    bool localCameraLighting = false;
    bool perspectiveCorrection = false;

private:
    PolygonMode& operator=(const PolygonMode&) = delete;
};

} // namespace render
