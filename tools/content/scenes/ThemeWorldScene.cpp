#include "ThemeWorldScene.h"

#include "MeshBuilder.h"
#include "SceneKit.h"
#include "ThemeBackdrop.h"
#include "ThemeStyle.h"

#include "render/Background.h"
#include "render/Camera.h"
#include "slm/transform.h"

#include <cmath>

namespace scenes {

namespace {

const float PI = 3.14159265f;

// A light shining along the direction.
void aim(render::Light* light, const slm::vec3& direction) {
    light->setTransform(slm::lookAt(slm::vec3(0.0f, 0.0f, 0.0f), direction, slm::vec3(0.0f, 1.0f, 0.0f)));
}

} // namespace

core::Ref<render::World> ThemeWorldScene::build(render::Graphics3D* graphics, int theme) {
    const ThemeStyle& style = ThemeStyle::get(theme);
    core::Ref<render::World> world = new ("scenes::ThemeWorldScene::build", __LINE__) render::World();
    SceneKit::name(world, "world", 1);

    core::Ref<render::Camera> camera = new ("scenes::ThemeWorldScene::build", __LINE__) render::Camera();
    camera->setPerspective(60.0f, 16.0f / 9.0f, 0.1f, 400.0f);
    camera->setTransform(slm::lookAt(slm::vec3(10.0f, 4.0f, -4.0f), slm::vec3(10.0f, 1.0f, 6.0f),
                                     slm::vec3(0.0f, 1.0f, 0.0f)));
    SceneKit::name(camera, "camera", 10);
    world->addChild(camera);
    world->activeCamera = camera;

    core::Ref<render::Light> ambient = SceneKit::light(render::Light::AMBIENT, style.ambient, 1.0f);
    SceneKit::name(ambient, "ambient", 11);
    world->addChild(ambient);
    core::Ref<render::Light> secondary = SceneKit::light(render::Light::DIRECTIONAL, style.fill, 0.6f);
    aim(secondary, slm::vec3(0.6f, -0.4f, -0.7f));
    SceneKit::name(secondary, "secondary", 12);
    world->addChild(secondary);
    core::Ref<render::Light> primary =
        SceneKit::light(render::Light::DIRECTIONAL, style.sun, theme == 4 ? 2.5f : 1.1f);
    aim(primary, slm::vec3(-0.4f, -0.8f, 0.45f));
    SceneKit::name(primary, "primary", 13);
    world->addChild(primary);

    core::Ref<render::Mesh> backdrop = ThemeWorldScene::backdrop(graphics, theme);
    SceneKit::name(backdrop, "backdrop", 14);
    world->addChild(backdrop);

    core::Ref<render::Background> background =
        new ("scenes::ThemeWorldScene::build", __LINE__) render::Background();
    background->color = 0xFF000000u | style.skyTop;
    world->background = background;
    return world;
}

core::Ref<render::Mesh> ThemeWorldScene::backdrop(render::Graphics3D* graphics, int theme, bool small) {
    // The ring: u runs once around, the middle of the picture (u 0.5) straight ahead
    // at +z of the ring's centre, which lies RADIUS behind the mesh's origin. Seen
    // from the centre the picture reads from left to right: u grows towards -x.
    MeshBuilder ring;
    const int segments = 64;
    for (int i = 0; i < segments; ++i) {
        float u0 = static_cast<float>(i) / segments, u1 = static_cast<float>(i + 1) / segments;
        float a0 = (0.5f - u0) * 2.0f * PI, a1 = (0.5f - u1) * 2.0f * PI;
        slm::vec3 p0(RADIUS * std::sin(a0), 0.0f, -RADIUS + RADIUS * std::cos(a0));
        slm::vec3 p1(RADIUS * std::sin(a1), 0.0f, -RADIUS + RADIUS * std::cos(a1));
        // Counter-clockwise seen from the centre.
        int first = ring.quad(slm::vec3(p0.x, BOTTOM, p0.z), slm::vec3(p1.x, BOTTOM, p1.z),
                              slm::vec3(p1.x, TOP, p1.z), slm::vec3(p0.x, TOP, p0.z), u0, 0.0f, u1, 1.0f);
        for (int k = 0; k < 4; ++k) {
            MeshVertex& v = ring.vertices[first + k];
            // Facing the centre, so the lights shade the ring like a far landscape.
            slm::vec3 inward(-v.position.x, 0.0f, -RADIUS - v.position.z);
            v.normal = inward / slm::length(inward);
        }
    }
    core::Ref<render::Image2D> panorama = ThemeBackdrop::paint(ThemeStyle::get(theme), small ? 0.5 : 1.0);
    core::Ref<render::Texture2D> texture = SceneKit::texture(graphics, panorama, false, true);
    // Mostly its own light: the painting keeps its colours under any level light.
    core::Ref<render::Material> material = SceneKit::material(0x202020, 0xFF505050, 0xB8B8B8);
    return SceneKit::mesh(ring, graphics, SceneKit::appearance(material, texture));
}

} // namespace scenes
