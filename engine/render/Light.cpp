/*
 * Carries a light's settings as a scene node and works out its bounds. A new light is white and
 * directional, with attenuation factors that do not weaken it over distance. The box is first
 * built in light space from the mode and intensity, then its two corners go through the transform
 * if one is given.
 */
#include "render/Light.h"

#include "slm/vec4.h"

#include <cfloat>

namespace render {

Light::Light()
    : color(0xFFFFFF), intensity(1.0f), constantAttenuation(1.0f), linearAttenuation(0.0f),
      quadraticAttenuation(0.0f), spotAngle(45.0f), spotExponent(0.0f), mode(DIRECTIONAL) {}

Light::Light(const Light& other)
    : Node(other), color(other.color), intensity(other.intensity),
      constantAttenuation(other.constantAttenuation), linearAttenuation(other.linearAttenuation),
      quadraticAttenuation(other.quadraticAttenuation), spotAngle(other.spotAngle),
      spotExponent(other.spotExponent), mode(other.mode) {}

Object3D* Light::duplicate() const {
    return new ("render::Light::duplicate", 103) Light(*this);
}

void Light::getBoundingBox(float* min, float* max, const slm::mat4* transform) {
    bool known = true;
    float extent = 0.0f;
    switch (mode) {
    case AMBIENT:
    case DIRECTIONAL:
        extent = FLT_MAX;
        break;
    case OMNI:
    case SPOT:
        extent = intensity;
        break;
    default:
        // An unknown mode leaves min and max as the caller passed them, and a transform is then
        // applied to those values.
        known = false;
        break;
    }
    if (known) {
        for (int i = 0; i < 3; ++i) {
            min[i] = -extent;
            max[i] = extent;
        }
    }
    if (transform) {
        slm::vec4 a = *transform * slm::vec4(min[0], min[1], min[2], 1.0f);
        slm::vec4 b = *transform * slm::vec4(max[0], max[1], max[2], 1.0f);
        for (int i = 0; i < 3; ++i) {
            min[i] = a[i];
            max[i] = b[i];
        }
    }
}

} // namespace render
