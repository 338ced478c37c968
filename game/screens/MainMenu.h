#pragma once

#include "Button.h"
#include "Camera.h"
#include "GameState.h"
#include "Input.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "render/World.h"

// The title screen: the animated title scene seen through a slowly bobbing camera,
// with PLAY (to the level-group map) and CREDITS.
class MainMenu : public GameState {
public:
    // The scene's file.
    static const char* const SCENE_FILE;

    // The rig, the input, the perspective set-up and the two buttons; the rig's screen
    // camera becomes the renderer's camera.
    MainMenu();
    ~MainMenu() override;

    void Update(float milliseconds, float seconds) override;
    void Render() override;
    // Loads the title scene, seen through the rig's perspective camera. A file whose first
    // object is no World is an error naming the file.
    void Load() override;
    // The title animation and the bob start again; the buttons forget their touches.
    void Enter() override;

    core::Ref<Camera> camera;
    core::Ref<Input> input;
    core::Ref<render::World> scene;
    // Whole milliseconds of the title animation.
    int animationClock;
    // Grows by 50 a second; the camera's height follows its cosine.
    float bobAngle;
    // PLAY, then CREDITS.
    core::Vector<core::Ref<Button>> buttons;

private:
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    void UseScreenCamera();
};
