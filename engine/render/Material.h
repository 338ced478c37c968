#pragma once

#include "render/Object3D.h"

namespace render {

// Lighting colours of an appearance. Every colour set counts as a change,
// also when the value stays the same; shininess and tracking count only real
// changes.
class Material : public Object3D {
public:
    Material() {}
    Material(const Material& other);

    Object3D* duplicate() const override;

    void setAmbientColor(unsigned int argb);
    void setDiffuseColor(unsigned int argb);
    void setEmissiveColor(unsigned int argb);
    void setSpecularColor(unsigned int argb);
    void setShininess(float value);
    void setVertexColorTrackingEnable(bool enable);

    int modificationCounter = 0;
    unsigned int ambientColor = 0x00333333u; // 0xAARRGGBB
    unsigned int diffuseColor = 0xFFCCCCCCu;
    unsigned int emissiveColor = 0x00000000u;
    unsigned int specularColor = 0x00000000u;
    float shininess = 0.0f;
    bool vertexColorTracking = false;

private:
    Material& operator=(const Material&) = delete;
};

} // namespace render
