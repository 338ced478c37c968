/*
 * Creates engine objects, fills in their fields and hands them back in counted references, so
 * scene code can assemble a mesh in a few calls. Texture, material and compositing mode go into an
 * appearance, and a MeshBuilder's geometry joins that appearance in a mesh. Animation runs through
 * a controller, which can be passed to several animate calls to drive their tracks together.
 */
#include "SceneKit.h"

#include "MeshBuilder.h"

#include "render/AnimationTrack.h"
#include "render/Graphics3D.h"

namespace scenes {

core::Ref<render::Texture2D> SceneKit::texture(render::Graphics3D* graphics, render::Image2D* image,
                                               bool clampS, bool clampT) {
    // Starts as an empty 0 by 0 texture that takes its contents from setImage.
    core::Ref<render::Texture2D> texture = graphics->createNewTexture(false, render::Image2D::RGBA, 0, 0);
    texture->setImage(image);
    texture->wrappingS = clampS ? render::Texture2D::WRAP_CLAMP : render::Texture2D::WRAP_REPEAT;
    texture->wrappingT = clampT ? render::Texture2D::WRAP_CLAMP : render::Texture2D::WRAP_REPEAT;
    // This and applyFiltering take no arguments, so the fields they work from must be set before
    // each call.
    texture->applyWrapping();
    texture->levelFilter = render::Texture2D::FILTER_BASE_LEVEL;
    texture->imageFilter = render::Texture2D::FILTER_LINEAR;
    texture->applyFiltering();
    // Texture and lit colour are multiplied, so a white material under full light shows the
    // texture's own colours.
    texture->blending = render::Texture2D::FUNC_MODULATE;
    return texture;
}

core::Ref<render::Material> SceneKit::material(unsigned int ambient, unsigned int diffuse,
                                               unsigned int emissive, unsigned int specular,
                                               float shininess) {
    // The label and line number go to an overloaded operator new.
    core::Ref<render::Material> material = new ("scenes::SceneKit::material", __LINE__) render::Material();
    material->setAmbientColor(ambient);
    material->setDiffuseColor(diffuse);
    material->setEmissiveColor(emissive);
    material->setSpecularColor(specular);
    material->setShininess(shininess);
    return material;
}

core::Ref<render::CompositingMode> SceneKit::compositing(int blending, float alphaThreshold) {
    core::Ref<render::CompositingMode> mode =
        new ("scenes::SceneKit::compositing", __LINE__) render::CompositingMode();
    mode->setBlending(blending);
    mode->setAlphaThreshold(alphaThreshold);
    return mode;
}

core::Ref<render::Appearance> SceneKit::appearance(render::Material* material, render::Texture2D* texture,
                                                   render::CompositingMode* compositing,
                                                   render::PolygonMode* polygonMode) {
    core::Ref<render::Appearance> appearance =
        new ("scenes::SceneKit::appearance", __LINE__) render::Appearance();
    appearance->material = material;
    appearance->compositingMode = compositing;
    appearance->polygonMode = polygonMode;
    // A null texture leaves unit 0 unset, while null compositing and polygon modes are stored as
    // they are.
    if (texture)
        appearance->setTexture(0, texture);
    return appearance;
}

core::Ref<render::Mesh> SceneKit::mesh(const MeshBuilder& source, render::Graphics3D* graphics,
                                       render::Appearance* appearance) {
    // Welding works on a copy, so the caller's builder keeps its vertices. The vertex buffer and
    // the triangles both come from the welded copy, so that the indices fit the vertices.
    MeshBuilder builder = source;
    builder.weld();
    core::Ref<render::VertexBuffer> vertices = builder.makeVertexBuffer(graphics);
    core::Ref<render::TriangleListArray> triangles = builder.makeTriangles();
    core::Vector<core::Ref<render::IndexBuffer>> submeshes;
    submeshes.push_back(core::Ref<render::IndexBuffer>(triangles.ptr));
    // Runs parallel to submeshes, one appearance for each.
    core::Vector<core::Ref<render::Appearance>> appearances;
    appearances.push_back(core::Ref<render::Appearance>(appearance));
    return new ("scenes::SceneKit::mesh", __LINE__) render::Mesh(vertices, submeshes, appearances);
}

core::Ref<render::Light> SceneKit::light(int mode, unsigned int rgb, float intensity) {
    core::Ref<render::Light> light = new ("scenes::SceneKit::light", __LINE__) render::Light();
    light->mode = mode;
    // Drops a top byte: 0xFFFFF0C0 becomes 0xFFF0C0.
    light->color = rgb & 0xFFFFFF;
    light->intensity = intensity;
    return light;
}

core::Ref<render::AnimationController> SceneKit::controller() {
    return new ("scenes::SceneKit::controller", __LINE__) render::AnimationController();
}

void SceneKit::animate(render::Object3D* target, int property, render::KeyframeSequence* sequence,
                       render::AnimationController* controller) {
    core::Ref<render::AnimationTrack> track =
        new ("scenes::SceneKit::animate", __LINE__) render::AnimationTrack(controller, sequence, property);
    target->addAnimationTrack(track);
}

void SceneKit::name(render::Object3D* object, const char* name, int userID) {
    object->setName(core::String(name));
    object->setUserID(userID);
}

} // namespace scenes
