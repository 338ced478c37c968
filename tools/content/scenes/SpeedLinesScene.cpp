/*
 * Draws white streaks into a transparent image and puts it on one square mesh. The streaks run
 * from a ring around the centre to beyond the corners, which leaves the middle clear. Texture,
 * material, blending and culling settings meet in one appearance, and that mesh is the world's
 * single child.
 */
#include "SpeedLinesScene.h"

#include "Canvas.h"
#include "MeshBuilder.h"
#include "SceneKit.h"

#include <cmath>

namespace scenes {

namespace {

core::Ref<render::Image2D> streaks() {
    const int size = 128;
    Canvas canvas(size, size, true);
    cairo_t* cr = canvas.cr();
    // CLEAR makes every pixel transparent; OVER must come back before the streaks are drawn, or
    // they would erase as well.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    const double c = size / 2.0;
    unsigned int seed = 2024;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 16) & 0x7FFF) / 32767.0;
    };
    const int count = 72;
    for (int i = 0; i < count; ++i) {
        // Slots are 5 degrees apart and the jitter is at most 4, so the streaks keep their order
        // around the circle.
        double angle = (i + 0.8 * next()) * 2.0 * 3.14159265358979 / count;
        double inner = c * (0.42 + 0.25 * next());
        // 64 * 1.45 is 92.8, past the 90.5 from the centre to a corner, so no streak ends inside
        // the image.
        double outer = c * 1.45;
        double width = 0.012 + 0.016 * next();
        double alpha = 0.65 + 0.35 * next();
        cairo_pattern_t* fade = cairo_pattern_create_radial(c, c, inner, c, c, outer);
        cairo_pattern_add_color_stop_rgba(fade, 0.0, 1, 1, 1, 0.0);
        // Full strength comes 35 percent of the way out, so the inner tip has no hard edge.
        cairo_pattern_add_color_stop_rgba(fade, 0.35, 1, 1, 1, alpha);
        cairo_pattern_add_color_stop_rgba(fade, 1.0, 1, 1, 1, alpha);
        cairo_move_to(cr, c + inner * std::cos(angle), c + inner * std::sin(angle));
        cairo_line_to(cr, c + outer * std::cos(angle - width), c + outer * std::sin(angle - width));
        cairo_line_to(cr, c + outer * std::cos(angle + width), c + outer * std::sin(angle + width));
        cairo_close_path(cr);
        cairo_set_source(cr, fade);
        cairo_fill(cr);
        cairo_pattern_destroy(fade);
    }
    return canvas.image();
}

} // namespace

core::Ref<render::World> SpeedLinesScene::build(render::Graphics3D* graphics) {
    core::Ref<render::World> world = new ("scenes::SpeedLinesScene::build", __LINE__) render::World();
    SceneKit::name(world, "speedlines", 1);

    MeshBuilder quad;
    quad.quad({-22.0f, -22.0f, 0.0f}, {22.0f, -22.0f, 0.0f}, {22.0f, 22.0f, 0.0f}, {-22.0f, 22.0f, 0.0f});
    core::Ref<render::Image2D> image = streaks();
    core::Ref<render::Texture2D> texture = SceneKit::texture(graphics, image, true, true);
    // White whatever the lights: the colour comes from the emissive part, the
    // fading alpha from the diffuse colour the game sets.
    core::Ref<render::Material> material = SceneKit::material(0x000000, 0xFFFFFFFF, 0xFFFFFF);
    core::Ref<render::CompositingMode> compositing = SceneKit::compositing(render::CompositingMode::ALPHA);
    // Without depth test and depth writes the quad isn't hidden by nearer geometry and doesn't
    // hide what is drawn later.
    compositing->setDepthTestEnable(false);
    compositing->setDepthWriteEnable(false);
    core::Ref<render::PolygonMode> polygons =
        new ("scenes::SpeedLinesScene::build", __LINE__) render::PolygonMode();
    polygons->setCulling(render::PolygonMode::CULL_NONE);
    core::Ref<render::Mesh> mesh =
        SceneKit::mesh(quad, graphics, SceneKit::appearance(material, texture, compositing, polygons));
    SceneKit::name(mesh, "speedlines", 2);
    world->addChild(mesh);
    return world;
}

} // namespace scenes
