#pragma once

#include "core/Ref.h"
#include "core/Vector.h"
#include "render/CompositingMode.h"
#include "render/Fog.h"
#include "render/Material.h"
#include "render/Object3D.h"
#include "render/PolygonMode.h"
#include "render/Texture2D.h"

namespace render {

// The rendering state of one submesh: its state objects and one texture per
// texture unit. A missing part means the renderer's default.
class Appearance : public Object3D {
public:
    Appearance() {}
    // Duplicates every part and every texture that has an image; a texture
    // without an image is shared, with a notice.
    Appearance(const Appearance& other);

    Object3D* duplicate() const override;

    // Grows the texture list with empty units up to unit + 1; a negative unit
    // is ignored.
    void setTexture(int unit, Texture2D* texture);
    // With the engine's release setting, every texture drops its image.
    void releaseTextureImages();

    core::Vector<core::Ref<Texture2D>> textures;
    core::Ref<CompositingMode> compositingMode;
    core::Ref<Fog> fog;
    core::Ref<Material> material;
    core::Ref<PolygonMode> polygonMode;
    core::Ref<Object3D> extra;
    int layer = 0;

protected:
    int getClassReferences(core::Vector<Object3D*>* list) override;

private:
    Appearance& operator=(const Appearance&) = delete;
};

} // namespace render

MOVRA_TYPE_NAME(render::Appearance, "class render::Appearance")
