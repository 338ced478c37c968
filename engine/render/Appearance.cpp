/*
 * Copies an appearance with its parts, grows its texture list on demand and can drop the images
 * its textures hold. The copy constructor fills the new list through setTexture, one unit at a
 * time. releaseTextureImages affects later copies: a texture that has lost its image is shared,
 * not duplicated.
 */
#include "render/Appearance.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"

namespace render {

namespace {

template <class T> T* duplicatePart(const core::Ref<T>& part) {
    return part ? static_cast<T*>(part->duplicate()) : nullptr;
}

} // namespace

Appearance::Appearance(const Appearance& other) : Object3D(other), layer(other.layer) {
    compositingMode = duplicatePart(other.compositingMode);
    fog = duplicatePart(other.fog);
    material = duplicatePart(other.material);
    polygonMode = duplicatePart(other.polygonMode);
    for (int unit = 0; unit < other.textures.size; ++unit) {
        Texture2D* texture = other.textures[unit];
        // Empty units are skipped, so the copy's list ends at the last used unit: A, null, B, null
        // becomes A, null, B.
        if (!texture)
            continue;
        Texture2D* copy = nullptr;
        if (texture->image)
            copy = static_cast<Texture2D*>(texture->duplicate());
        else
            core::Debug::log(core::Debug::LEVEL_MEMORY,
                             "can not duplicate Texture2D because source texture does not have an image. We "
                             "use original texture.");
        // Falls back to the shared original when no copy was made.
        setTexture(unit, copy ? copy : texture);
    }
    extra = duplicatePart(other.extra);
}

Object3D* Appearance::duplicate() const {
    return new ("render::Appearance::duplicate", __LINE__) Appearance(*this);
}

int Appearance::getClassReferences(core::Vector<Object3D*>* list) {
    int count = addReference(list, compositingMode);
    count += addReference(list, material);
    count += addReference(list, polygonMode);
    for (int unit = 0; unit < textures.size; ++unit)
        count += addReference(list, textures[unit]);
    return count + addReference(list, fog);
}

void Appearance::setTexture(int unit, Texture2D* texture) {
    if (unit < 0)
        return;
    if (textures.size <= unit)
        textures.resize(unit + 1);
    textures[unit] = texture;
}

void Appearance::releaseTextureImages() {
    if (!core::engineGlobals || !core::engineGlobals->system.releaseUploadedData)
        return;
    // The textures stay in their units; one shared with another appearance loses its image there
    // too.
    for (int unit = 0; unit < textures.size; ++unit)
        if (textures[unit])
            textures[unit]->image = nullptr;
}

} // namespace render
