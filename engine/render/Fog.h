#pragma once

#include "render/Object3D.h"

namespace render {

// Fog of an appearance. Distances, density and colour count real changes;
// the mode is set once by the loader and does not count.
class Fog : public Object3D {
public:
    enum { EXPONENTIAL = 80, LINEAR = 81 };

    Fog() {}
    Fog(const Fog& other);

    Object3D* duplicate() const override;

    void setLinear(float nearDistance, float farDistance);
    void setDensity(float value);
    // Stored as 0x00RRGGBB; a value with a non-zero top byte always counts.
    void setColor(unsigned int rgb);
    void setMode(int value);

    int modificationCounter = 0;
    unsigned int color = 0; // 0x00RRGGBB
    float density = 1.0f;
    float nearDistance = 0.0f;
    float farDistance = 1.0f;
    int mode = LINEAR;

private:
    Fog& operator=(const Fog&) = delete;
};

} // namespace render
