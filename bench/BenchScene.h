#pragma once

// The fixed synthetic frame: a world of static boxes under three lights and fog, then a
// layer of sprites and text in screen pixels, drawn the way the game draws a frame.

#include "core/Ref.h"
#include "slm/mat4.h"

#include <vector>

namespace render {
class Appearance;
class Camera;
class Fog;
class Graphics3D;
class Light;
class Material;
class Mesh;
class Sprite3D;
class Text3D;
class Texture2D;
class World;
} // namespace render

namespace movra_bench {

class BenchScene {
public:
    enum {
        SCREEN_WIDTH = 1280,
        SCREEN_HEIGHT = 720,
        GRID = 10, // boxes per row and rows
        SUBMESHES_PER_MESH = 3,
        APPEARANCES = 20,
        MATERIALS = 8,
        TEXTURES = 6,
        SPRITES = 120,
        TEXTS = 8,
        TEXT_LENGTH = 10,
        SPRITE_SIZE = 32
    };

    // The renderer's per-frame counters as the statistics reset finds them: they run
    // from one frame end to the next, so they hold the previous frame's batcher flushes
    // and this frame's other draws.
    struct FrameCounters {
        int drawCalls = 0;
        int triangles = 0;
        int batcherFlushes = 0;
        int cameraChanges = 0;
    };

    struct Placed2D {
        core::Ref<render::Sprite3D> sprite;
        core::Ref<render::Text3D> text;
        slm::mat4 transform;
    };

    BenchScene();
    ~BenchScene();

    void build(render::Graphics3D* graphics);
    // Drops every engine object; call while the engine still runs.
    void release();

    // One frame as the application draws it: drop the render target, make the context
    // current, begin, clear, draw the world, switch to the screen camera, draw the sprites
    // and texts, release the target (flush and swap). The counters are read before the
    // target is released, which resets them.
    void drawFrame(render::Graphics3D* graphics);

    // Appearance index of submesh s of mesh m (the draw order is mesh by mesh).
    static int appearanceOf(int mesh, int submesh);
    static int materialOf(int appearance) { return appearance % MATERIALS; }
    static int textureOf(int appearance) { return (appearance * 5) % TEXTURES; }
    static bool blendedAppearance(int appearance) { return appearance % 5 == 4; }
    static bool unculledAppearance(int appearance) { return appearance % 4 == 3; }
    static bool foggedAppearance(int appearance) { return appearance % 5 != 2; }

    core::Ref<render::World> world;
    core::Ref<render::Camera> camera;       // the world's active camera
    core::Ref<render::Camera> screenCamera; // screen pixels, y up from the bottom
    std::vector<core::Ref<render::Mesh>> meshes;
    std::vector<core::Ref<render::Appearance>> appearances;
    std::vector<core::Ref<render::Material>> materials;
    std::vector<core::Ref<render::Texture2D>> textures;
    std::vector<core::Ref<render::Texture2D>> spriteTextures;
    std::vector<core::Ref<render::Light>> lights;
    core::Ref<render::Fog> fog;
    std::vector<Placed2D> overlay; // sprites first, then texts
    FrameCounters counters;        // of the last frame drawn
    static const char* const TEXT_LINES[TEXTS];

private:
    BenchScene(const BenchScene&) = delete;
    BenchScene& operator=(const BenchScene&) = delete;

    void buildAppearances(render::Graphics3D* graphics);
    void buildWorld(render::Graphics3D* graphics);
    void buildOverlay(render::Graphics3D* graphics);
};

} // namespace movra_bench
