/*
 * Stores fog settings and raises a counter when the distances, density or colour change; a copy
 * takes the settings but counts from 0.
 */
#include "render/Fog.h"

namespace render {

Fog::Fog(const Fog& other)
    : Object3D(other), modificationCounter(0), color(other.color), density(other.density),
      nearDistance(other.nearDistance), farDistance(other.farDistance), mode(other.mode) {}

Object3D* Fog::duplicate() const {
    return new ("render::Fog::duplicate", __LINE__) Fog(*this);
}

void Fog::setLinear(float nearValue, float farValue) {
    // Both distances count as one change. Written as negated equality, so a NaN counts too.
    bool changed = !(nearDistance == nearValue) || !(farDistance == farValue);
    nearDistance = nearValue;
    farDistance = farValue;
    if (changed)
        ++modificationCounter;
}

void Fog::setDensity(float value) {
    if (density == value)
        return;
    density = value;
    ++modificationCounter;
}

void Fog::setColor(unsigned int rgb) {
    // Compared before the top byte is masked off, so 0xFF102030 counts even when 0x00102030 is
    // stored.
    bool changed = rgb != color;
    color = rgb & 0x00FFFFFFu;
    if (changed)
        ++modificationCounter;
}

void Fog::setMode(int value) {
    mode = value;
}

} // namespace render
