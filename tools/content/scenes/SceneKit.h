#pragma once

#include "core/Ref.h"
#include "core/String.h"
#include "render/AnimationController.h"
#include "render/Appearance.h"
#include "render/CompositingMode.h"
#include "render/Image2D.h"
#include "render/KeyframeSequence.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Mesh.h"
#include "render/PolygonMode.h"
#include "render/Texture2D.h"

namespace render {
class Graphics3D;
}

namespace scenes {

class MeshBuilder;

// Small builders for the scene objects every scene uses.
class SceneKit {
public:
    // A texture for the image with the given wrapping, linear filtering and no mipmaps.
    static core::Ref<render::Texture2D> texture(render::Graphics3D* graphics, render::Image2D* image,
                                                bool clampS = false, bool clampT = false);
    // Colours: ambient, emissive and specular 0x00RRGGBB, diffuse 0xAARRGGBB.
    static core::Ref<render::Material> material(unsigned int ambient, unsigned int diffuse,
                                                unsigned int emissive, unsigned int specular = 0,
                                                float shininess = 0.0f);
    static core::Ref<render::CompositingMode> compositing(int blending, float alphaThreshold = 0.0f);
    static core::Ref<render::Appearance> appearance(render::Material* material, render::Texture2D* texture,
                                                    render::CompositingMode* compositing = nullptr,
                                                    render::PolygonMode* polygonMode = nullptr);
    // A mesh of one submesh from the builder's geometry.
    static core::Ref<render::Mesh> mesh(const MeshBuilder& builder, render::Graphics3D* graphics,
                                        render::Appearance* appearance);
    static core::Ref<render::Light> light(int mode, unsigned int rgb, float intensity);
    // Always active, speed and weight 1.
    static core::Ref<render::AnimationController> controller();
    // Adds a track of the sequence driving the property of the target.
    static void animate(render::Object3D* target, int property, render::KeyframeSequence* sequence,
                        render::AnimationController* controller);
    // Names the object (user parameter 1) and gives it a user ID.
    static void name(render::Object3D* object, const char* name, int userID);
};

} // namespace scenes
