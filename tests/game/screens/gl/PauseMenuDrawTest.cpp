// The pause menu on a window over a snapshot of the first level, taken as the playing
// state takes it: the level and its theme's world drawn into the 512 x 512 corner of the
// frame and copied into the screen machine's snapshot texture.

#include "ScreenDrawFixture.h"

#include "Level.h"
#include "SceneLookup.h"
#include "render/Camera.h"
#include "render/Image2D.h"
#include "render/World.h"
#include "screens/PauseMenu.h"
#include "slm/transform.h"

namespace {

using screens_test::Rgb;
using screens_test::Shot;

class PauseMenuDrawTest : public screens_test::ScreenDrawFixture {
protected:
    void SetUp() override {
        ScreenDrawFixture::SetUp();
        snapshot = takeSnapshot();
        menu = new PauseMenu();
        show(GameEngine::PAUSE_MENU, menu.get());
    }
    void TearDown() override {
        menu = nullptr;
        ScreenDrawFixture::TearDown();
    }

    // The first level from behind its start, through a camera of the screen's aspect.
    Shot takeSnapshot() {
        const int theme = levelInfo->themes[0];
        core::Ref<render::World> world =
            LoadWorld(core::String("Themes/Theme") + core::String(theme) + core::String("/world.m3g"));
        EXPECT_TRUE(world);
        core::Ref<Level> level = new Level();
        level->LoadLevel(0);
        level->Reset();
        const slm::vec3 start = level->startPosition;
        core::Ref<render::Camera> camera = new render::Camera();
        camera->setPerspective(60.0f, GameSettings::aspectRatio, 0.1f, 300.0f);
        camera->setTransform(slm::lookAt(start + slm::vec3(0.5f, 2.2f, -2.5f),
                                         start + slm::vec3(0.5f, 0.6f, 8.0f), slm::vec3(0.0f, 1.0f, 0.0f)));
        world->addChild(camera);
        world->activeCamera = camera;
        // The backdrop follows the camera as in a level.
        const slm::vec3 eye = start + slm::vec3(0.5f, 2.2f, -2.5f);
        if (core::Ref<render::Mesh> backdrop = GetChildMesh(world, 4))
            backdrop->setTranslation(15.0f, eye.y - 36.0f, eye.z + 120.0f);

        const int size = GameSettings::renderTargetSize;
        graphics->bindTarget();
        graphics->setViewport(size, size);
        const slm::mat4 identity(1.0f);
        graphics->currentScope = 0xFFFF;
        world->render(graphics, &identity, 0xFFFF);
        float speed = 0.0f, speedCap = 0.0f;
        bool collected = false;
        level->Render(1.0f, start, speed, speedCap, collected);
        Shot taken = readBack(size, size);
        graphics->copyFramebufferToTexture(engine->snapshotTexture->getGLName(), render::Image2D::RGB, size,
                                           size);
        graphics->releaseTarget();
        graphics->setViewport(WIDTH, HEIGHT);
        keep(taken, "snapshot");
        return taken;
    }

    // Not from the snapshot: its grey tint keeps every channel at or below 0x77.
    static bool bright(const Rgb& p) { return std::max({p.r, p.g, p.b}) > 130; }

    core::Ref<PauseMenu> menu;
    Shot snapshot;
};

TEST_F(PauseMenuDrawTest, TheButtonsStandOverTheGreyedLevel) {
    for (int i = 0; i < 10; ++i)
        frame();
    const Shot shot = shoot("menu");

    // The snapshot fills the screen, upright and greyed: a stretch without buttons
    // shows the level's colours at 0x77 / 0xff of their brightness.
    struct Box {
        int x, y;
    };
    for (const Box& b : {Box{960, 160}, Box{960, 560}, Box{400, 600}}) {
        SCOPED_TRACE(b.x);
        SCOPED_TRACE(b.y);
        const Rgb screen = shot.mean(b.x, b.y, 40, 40);
        const int sx = b.x * 512 / WIDTH, sy = b.y * 512 / HEIGHT;
        const Rgb level = snapshot.mean(sx, sy, 16, 28);
        const double tint = 0x77 / 255.0;
        EXPECT_NEAR(level.r * tint, screen.r, 8.0);
        EXPECT_NEAR(level.g * tint, screen.g, 8.0);
        EXPECT_NEAR(level.b * tint, screen.b, 8.0);
    }
    EXPECT_GT(shot.colours(960, 360, 300, 300), 40) << "the level, not a flat grey";

    // RESUME: a green disc of 216 pixels in the middle, its face about 174 across.
    int left = WIDTH, right = 0, top = HEIGHT, bottom = 0;
    for (int y = 200; y < 520; ++y)
        for (int x = 480; x < 800; ++x)
            if (bright(shot.at(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_NEAR(640.0, (left + right + 1) / 2.0, 3.0);
    EXPECT_NEAR(356.0, (top + bottom + 1) / 2.0, 4.0);
    EXPECT_NEAR(174.0, right - left + 1, 8.0);
    EXPECT_GT(shot.count(640, 360, 80, 80,
                         [](const Rgb& p) { return p.g > 130 && p.g > p.r + 30 && p.g > p.b + 30; }),
              8000)
        << "green";
    EXPECT_GT(shot.count(640, 360, 40, 40, 0xffffff, 20), 1200) << "the white triangle";

    // The left column: RESTART blue, CONTROLS purple, SOUND orange, EXIT red, 144 pixels
    // each, at x 90.
    struct Button {
        const char* name;
        int y;
        bool (*colour)(const Rgb&);
        bool toggle;
    };
    const Button column[] = {
        {"RESTART", 90, [](const Rgb& p) { return p.b > 130 && p.b > p.r + 60; }, false},
        {"CONTROLS", 270, [](const Rgb& p) { return p.b > 130 && p.r > p.g + 30 && p.b > p.g + 60; }, true},
        {"SOUND", 450, [](const Rgb& p) { return p.r > 200 && p.g > 100 && p.b < 90; }, true},
        {"EXIT", 630, [](const Rgb& p) { return p.r > 180 && p.g < 140 && p.b < 120 && p.r > p.g + 60; },
         false},
    };
    for (const Button& b : column) {
        SCOPED_TRACE(b.name);
        EXPECT_GT(shot.count(90, b.y, 60, 60, b.colour), 4000);
        EXPECT_EQ(0, shot.count(90, b.y, 72, 72, b.colour) - shot.count(90, b.y, 66, 66, b.colour))
            << "within its 144 pixels";
        if (b.toggle) {
            EXPECT_EQ(0, shot.count(90, b.y, 68, 68, [](const Rgb& p) {
                return p.r > 180 && p.g < 80 && p.b < 90;
            })) << "no cross";
        }
    }
}

TEST_F(PauseMenuDrawTest, TheTogglesShowNoKnobAndTheMutedSpeaker) {
    GameSettings::controlScheme = 1;
    Assets::Mute();
    menu->Enter();
    for (int i = 0; i < 10; ++i)
        frame();
    const Shot shot = shoot("toggled");
    auto red = [](const Rgb& p) { return p.r > 180 && p.g < 80 && p.b < 90; };
    EXPECT_GT(shot.count(90, 270, 60, 60, red), 600) << "the knob struck through";
    EXPECT_GT(shot.count(90 + 30, 450, 30, 30, red), 300) << "the cross beside the speaker";
    EXPECT_EQ(0, shot.count(640, 360, 108, 108, red));
}

} // namespace
