/*
 * Stores an appearance's compositing state and counts the real changes made through its setters.
 * Single values pass through one helper that compares, stores and counts; the depth offset does
 * the same for its pair. The colour and the comparison functions have no setter, so writing them
 * leaves the counter alone.
 */
#include "render/CompositingMode.h"

namespace render {

namespace {

// A NaN never equals anything, so it always counts as a change.
template <class T> bool assignIfChanged(T& field, T value, int& counter) {
    if (field == value)
        return false;
    field = value;
    ++counter;
    return true;
}

} // namespace

CompositingMode::CompositingMode() {}

// Settings other than the colour and the comparison functions go through
// their setters, so the copy's counter counts what differs from the defaults.
CompositingMode::CompositingMode(const CompositingMode& other) : Object3D(other) {
    color = other.color;
    alphaFunction = other.alphaFunction;
    depthFunction = other.depthFunction;
    // The copy counts from 0, whatever the source's counter is: a source with ALPHA blending and
    // depth writing off, otherwise default, gives a copy with a counter of 2.
    setBlending(other.blending);
    setAlphaThreshold(other.alphaThreshold);
    setDepthTestEnable(other.depthTest);
    setDepthWriteEnable(other.depthWrite);
    setColorWriteEnable(other.colorWrite);
    setAlphaWriteEnable(other.alphaWrite);
    setDepthOffset(other.depthOffsetFactor, other.depthOffsetUnits);
    // The copy holds its own duplicate of the stencil, not a second reference to the source's.
    if (other.stencil)
        stencil = other.stencil->duplicate();
    setName(other.getName());
    setUserID(other.getUserID());
}

Object3D* CompositingMode::duplicate() const {
    return new ("render::CompositingMode::duplicate", __LINE__) CompositingMode(*this);
}

void CompositingMode::setBlending(int mode) {
    assignIfChanged(blending, mode, modificationCounter);
}

void CompositingMode::setAlphaThreshold(float threshold) {
    assignIfChanged(alphaThreshold, threshold, modificationCounter);
}

void CompositingMode::setDepthTestEnable(bool enable) {
    assignIfChanged(depthTest, enable, modificationCounter);
}

void CompositingMode::setDepthWriteEnable(bool enable) {
    assignIfChanged(depthWrite, enable, modificationCounter);
}

void CompositingMode::setColorWriteEnable(bool enable) {
    assignIfChanged(colorWrite, enable, modificationCounter);
}

void CompositingMode::setAlphaWriteEnable(bool enable) {
    assignIfChanged(alphaWrite, enable, modificationCounter);
}

// Factor and units count as one state: going from (0, 0) to (1, 2) adds 1, not 2.
void CompositingMode::setDepthOffset(float factor, float units) {
    if (depthOffsetFactor == factor && depthOffsetUnits == units)
        return;
    depthOffsetFactor = factor;
    depthOffsetUnits = units;
    ++modificationCounter;
}

} // namespace render
