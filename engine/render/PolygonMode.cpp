/*
 * Setters and duplication for polygon state. Every setter goes through one helper that raises the
 * shared modificationCounter only when the stored value differs, so an unchanged count means no
 * setter has altered the state.
 */
#include "render/PolygonMode.h"

namespace render {

namespace {

// From 1, setting 1 and then 2 raises the counter once, since the first call returns early.
template <class T> void assignIfChanged(T& field, T value, int& counter) {
    if (field == value)
        return;
    field = value;
    ++counter;
}

} // namespace

Object3D* PolygonMode::duplicate() const {
    return new ("render::PolygonMode::duplicate", __LINE__) PolygonMode(*this);
}

void PolygonMode::setCulling(int mode) {
    assignIfChanged(culling, mode, modificationCounter);
}

void PolygonMode::setShading(int mode) {
    assignIfChanged(shading, mode, modificationCounter);
}

void PolygonMode::setWinding(int mode) {
    assignIfChanged(winding, mode, modificationCounter);
}

void PolygonMode::setTwoSidedLightingEnable(bool enable) {
    assignIfChanged(twoSidedLighting, enable, modificationCounter);
}

void PolygonMode::setLocalCameraLightingEnable(bool enable) {
    assignIfChanged(localCameraLighting, enable, modificationCounter);
}

void PolygonMode::setPerspectiveCorrectionEnable(bool enable) {
    assignIfChanged(perspectiveCorrection, enable, modificationCounter);
}

} // namespace render
