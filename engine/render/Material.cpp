/*
 * Holds lighting colours and counts the changes made to them, so that a reader which kept an
 * earlier count can notice a change. The setters store the value and raise the counter; writing a
 * public field directly leaves the counter as it was.
 */
#include "render/Material.h"

namespace render {

// The copy starts counting at 0 again, so its counter says nothing about whether it differs from
// its source.
Material::Material(const Material& other)
    : Object3D(other), modificationCounter(0), ambientColor(other.ambientColor),
      diffuseColor(other.diffuseColor), emissiveColor(other.emissiveColor),
      specularColor(other.specularColor), shininess(other.shininess),
      vertexColorTracking(other.vertexColorTracking) {
    setName(other.getName());
    setUserID(other.getUserID());
}

Object3D* Material::duplicate() const {
    return new ("render::Material::duplicate", __LINE__) Material(*this);
}

void Material::setAmbientColor(unsigned int argb) {
    ambientColor = argb;
    ++modificationCounter;
}

void Material::setDiffuseColor(unsigned int argb) {
    diffuseColor = argb;
    ++modificationCounter;
}

void Material::setEmissiveColor(unsigned int argb) {
    emissiveColor = argb;
    ++modificationCounter;
}

void Material::setSpecularColor(unsigned int argb) {
    specularColor = argb;
    ++modificationCounter;
}

void Material::setShininess(float value) {
    if (shininess == value)
        return;
    shininess = value;
    ++modificationCounter;
}

void Material::setVertexColorTrackingEnable(bool enable) {
    if (vertexColorTracking == enable)
        return;
    vertexColorTracking = enable;
    ++modificationCounter;
}

} // namespace render
