#pragma once

#include "core/Ref.h"
#include "core/String.h"
#include "slm/mat4.h"

namespace render {
class Camera;
class Graphics3D;
class Group;
class Mesh;
class SkinnedMesh;
class Sprite3D;
class Text3D;
class World;
} // namespace render

// The demo's world: a sky background, a sun and an ambient light, a textured cube, a
// lit, fogged, half-transparent cube, a swaying skinned tentacle and a sun sprite;
// over it, in screen pixels, two lines of text in the built-in font and a ring sprite.
// The images come from Media/ through the file system.
class DemoScene {
public:
    // User IDs of the meshes that can be picked.
    enum { CHECKER_CUBE_ID = 1, GLASS_CUBE_ID = 2, TENTACLE_ID = 3 };

    // Loads the images: a missing or broken file is a core::IOException.
    explicit DemoScene(render::Graphics3D* graphics);
    ~DemoScene();

    // Advances the clock, animates the world with it and moves the cubes.
    void update(float seconds);
    // One frame: the world, then the overlay in screen pixels.
    void draw(render::Graphics3D* graphics);
    // The viewport's new size: the cameras follow it.
    void resize(int width, int height);

    // The nearest mesh that the segment from the camera through the window point meets;
    // x and y run from 0 to 1 across the client area, y downwards. Null for none.
    render::Mesh* pick(float x, float y);
    // Shows the picked mesh's name in the second line of text.
    void showPicked(render::Mesh* mesh);

    core::Ref<render::World> world;
    core::Ref<render::Camera> camera;
    core::Ref<render::Mesh> checkerCube;
    core::Ref<render::Mesh> glassCube;
    core::Ref<render::SkinnedMesh> tentacle;
    core::Ref<render::Sprite3D> sun;

    core::Ref<render::Camera> overlayCamera;
    core::Ref<render::Text3D> title;
    core::Ref<render::Text3D> pickedLine;
    core::Ref<render::Sprite3D> ring;

    int worldTime; // milliseconds
    float seconds;
    int width;
    int height;

private:
    DemoScene(const DemoScene&) = delete;
    DemoScene& operator=(const DemoScene&) = delete;
};
