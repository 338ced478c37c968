#pragma once

#include "Button.h"
#include "Camera.h"
#include "GameState.h"
#include "Input.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "render/Mesh.h"
#include "render/Sprite3D.h"
#include "render/World.h"

// The credits: one tall picture that rises up the screen by itself, follows a dragging
// finger and keeps a fling's speed for a moment, and comes in again from below when it
// has left the top. BACK returns to the title screen. After the last level the screen is
// also the end of the game: the ending scene plays behind the whole picture, which rises
// slowly, stops near its end and cannot be dragged.
class Credits : public GameState {
public:
    // The picture's file.
    static const char* const PICTURE_FILE;
    // Rows of the picture shown without and with the ending.
    enum { PICTURE_WIDTH = 512, CREDITS_ROWS = 1700, ENDING_ROWS = 2048 };
    // The ending clock plays the scene's first ten seconds, then repeats from LOOP_FROM.
    enum { ENDING_END_MS = 10000, ENDING_LOOP_FROM_MS = 8666 };

    // The rig with its perspective camera set up for the ending, the input, the picture
    // scaled to the screen's width and BACK; the rig's screen camera becomes the
    // renderer's camera.
    Credits();
    ~Credits() override;

    void Update(float milliseconds, float seconds) override;
    void Render() override;
    // Loads the ending scene, seen through the rig's perspective camera; children 3 and 4
    // carry the eye and the target of the ending view.
    void Load() override;
    // The picture starts again with its top edge at the middle of the screen, the
    // ending at its start; the picture's rows follow the ending flag.
    void Enter() override;

    // The picture's drawn height: its crop height times its scale.
    float DrawnHeight() const;

    core::Ref<Camera> camera;
    core::Ref<Input> input;
    core::Ref<render::Sprite3D> picture;
    core::Ref<render::World> scene;
    core::Ref<render::Mesh> eyeNode;
    core::Ref<render::Mesh> targetNode;
    // Whole milliseconds of the ending scene's animation.
    int endingClock;
    core::Vector<core::Ref<Button>> buttons;
    bool dragging;
    // Pixels the picture has risen; 0 puts its top edge at the middle of the screen.
    float scroll;
    // The dragging touch's y at the previous frame, in 0..1 of the screen.
    float lastTouchY;
    // Pixels a second.
    float flingVelocity;

private:
    Credits(const Credits&) = delete;
    Credits& operator=(const Credits&) = delete;

    void UseScreenCamera();
    void Scroll(float seconds);
};
