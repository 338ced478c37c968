#pragma once

#include "core/Ref.h"
#include "slm/mat4.h"

namespace render {
class Appearance;
class Camera;
class Graphics3D;
class IndexBuffer;
class Light;
class VertexBuffer;
} // namespace render

// A lit, fogged, half-transparent cube turning in front of a camera, built in code and
// drawn through the renderer directly.
class DemoScene {
public:
    explicit DemoScene(render::Graphics3D* graphics);
    ~DemoScene();

    void update(float seconds);
    // One frame: clear, camera, light, the cube.
    void draw(render::Graphics3D* graphics);

    core::Ref<render::VertexBuffer> vertices;
    core::Ref<render::IndexBuffer> triangles;
    core::Ref<render::Appearance> appearance;
    core::Ref<render::Camera> camera;
    core::Ref<render::Light> light;
    float angle;

private:
    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;
};
