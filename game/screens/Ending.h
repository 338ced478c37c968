#pragma once

#include "Button.h"
#include "Camera.h"
#include "GameState.h"
#include "Input.h"
#include "Text.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "render/Mesh.h"
#include "render/World.h"

// A stand-alone screen for the ending scene with a BACK button. It is made and loaded
// with the others, but nothing in the game switches to it: the end of the game is shown
// by the credits.
class Ending : public GameState {
public:
    // The scene's file.
    static const char* const SCENE_FILE;
    // The children the scene must hold: the credits' eye and target are children 3 and
    // 4, this screen's children 5 and 6, all meshes.
    enum { SCENE_CHILDREN = 7, FIRST_CAMERA_NODE = 3, LAST_CAMERA_NODE = 6 };

    Ending();
    ~Ending() override;

    void Update(float milliseconds, float seconds) override;
    void Render() override;
    // Loads a copy of the ending scene, seen through the rig's perspective camera.
    void Load() override;
    void Enter() override;

    // The ending scene from its file. A file whose first object is no World, that holds
    // fewer than seven children or whose children 3 to 6 are not meshes is an error
    // naming the file.
    static core::Ref<render::World> LoadScene();
    // BACK of the credits and of this screen, on its own linearly filtered icons.
    static core::Ref<Button> BackButton();

    core::Ref<Camera> camera;
    core::Ref<Input> input;
    core::Ref<Text> label;
    // Seconds since the screen was made.
    float time;
    core::Ref<render::World> scene;
    core::Ref<render::Mesh> eyeNode;
    core::Ref<render::Mesh> targetNode;
    core::Vector<core::Ref<Button>> buttons;
    core::Vector<core::Ref<Text>> texts;

private:
    Ending(const Ending&) = delete;
    Ending& operator=(const Ending&) = delete;

    void UseScreenCamera();
};
