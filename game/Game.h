#pragma once

#include "Camera.h"
#include "Fade.h"
#include "GameState.h"
#include "Input.h"
#include "Level.h"
#include "Player.h"
#include "UI.h"
#include "core/Ref.h"
#include "render/Light.h"
#include "render/Mesh.h"
#include "render/World.h"
#include "slm/vec3.h"

// The time divisor of the level: the level clock, the dog and the fade run on the step
// divided by it. 1 at start; keys M and K raise and lower it.
extern int gameTimeDivisor;

// The screen that plays one level: the theme world, the level, the dog, the camera rig,
// the HUD and a full-screen fade. Each update steps the dog through the level, keeps the
// level clock and the medal target, restarts the level after a fall or a death, plays
// the speed lines after a bone, takes the pause snapshot and handles the finish panel.
class Game : public GameState {
public:
    // The level's fall height: a dog whose feet are lower has fallen out.
    static const float FALL_HEIGHT;

    Game();
    ~Game() override;

    void Update(float milliseconds, float seconds) override;
    void Render() override;
    // The speed lines and the dog, handed to the player.
    void Load() override;
    // Enters the level GameSettings::currentLevel: the loading frame, the theme world
    // and its lights, the level, the dog at the start and the camera beside it.
    void Enter() override;

    // The transform of a level light shining along direction. A direction of no length
    // gives fallback's; a vertical one turns about another up vector.
    static slm::mat4 LightTransform(const slm::vec3& direction, const slm::vec3& fallback);

    core::Ref<render::World> world;
    core::Ref<Camera> camera;
    core::Ref<Input> input;
    core::Ref<Player> player;
    core::Ref<Level> level;
    core::Ref<render::Light> primaryLight;
    core::Ref<render::Light> secondaryLight;
    core::Ref<render::Mesh> speedLines;
    float speedLineTimer;
    core::Ref<render::Mesh> backdrop;
    core::Ref<UI> ui;
    Fade fade;
    bool running;
    float frameFactor;
    int levelTime;
    // A restart has been made at the peak of the fade that is running.
    bool restartedInFade;
    // The level whose start below the fall height has been reported; -1 none.
    int lowStartReported;

private:
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void StartFade();
    // The level again through the current screen's Enter, at the fade's peak at most once.
    void Restart();
    // The fall-out, key R and death restarts; false when the camera should jump.
    bool UpdateRestarts();
    void UpdateSpeedLines();
    void UpdateKeys();
    void UpdateFinishPanel();
    // The world, the level and the dog; the level sees the dog with its collision offsets
    // when withOffsets is set.
    void DrawScene(bool withOffsets);
    // Draws the scene into the engine's snapshot texture, S x S from the lower left.
    void TakeSnapshot();
    void LightLevel(int levelIndex, int theme);
};
