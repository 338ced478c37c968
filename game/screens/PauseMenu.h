#pragma once

#include "Button.h"
#include "Camera.h"
#include "GameState.h"
#include "Input.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "render/Texture2D.h"

// The pause screen: the frozen, grey-tinted picture of the level with five icon buttons
// on top. RESUME goes back to the level where it stopped, RESTART starts it again,
// CONTROLS toggles the control scheme, SOUND mutes and unmutes, EXIT leaves to the level
// selection.
class PauseMenu : public GameState {
public:
    // The buttons' positions in the list.
    enum { RESUME = 0, RESTART = 1, CONTROLS = 2, SOUND = 3, EXIT = 4, BUTTON_COUNT = 5 };
    // The icons' file.
    static const char* const ICON_FILE;

    // The rig, the input, the icon texture and the five buttons in their places; the
    // rig's screen camera becomes the renderer's camera.
    PauseMenu();
    ~PauseMenu() override;

    // Handles the buttons only.
    void Update(float milliseconds, float seconds) override;
    // The snapshot over the whole screen, then the buttons.
    void Render() override;
    void Load() override;
    // The buttons forget their touches, and the two toggles show the current scheme and
    // mute state.
    void Enter() override;

    core::Ref<Camera> camera;
    core::Ref<Input> input;
    core::Vector<core::Ref<Button>> buttons;

private:
    PauseMenu(const PauseMenu&) = delete;
    PauseMenu& operator=(const PauseMenu&) = delete;

    void UseScreenCamera();
    // The toggles' icons: the knob for scheme 0, no knob otherwise; the speaker, crossed
    // out when muted.
    void ShowControlScheme();
    void ShowSound();
    void SetIcon(int button, int cropX, int cropY);
};
