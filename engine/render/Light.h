#pragma once

#include "render/Node.h"

namespace render {

// One light source. Lights draw nothing; the renderer reads the fields.
class Light : public Node {
public:
    enum Mode { AMBIENT = 128, DIRECTIONAL = 129, OMNI = 130, SPOT = 131 };

    Light();
    Light(const Light& other);

    Object3D* duplicate() const override;

    // Unbounded for ambient and directional lights, +-intensity for omni and spot lights.
    void getBoundingBox(float* min, float* max, const slm::mat4* transform) override;

    unsigned int color; // 0x00RRGGBB
    float intensity;
    float constantAttenuation;
    float linearAttenuation;
    float quadraticAttenuation;
    float spotAngle; // degrees
    float spotExponent;
    int mode;
};

} // namespace render
