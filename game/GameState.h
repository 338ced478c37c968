#pragma once

#include "core/Object.h"
#include "core/TypeName.h"

// One screen of the game. Exactly one is current; the application forwards every
// frame's update and render to it.
class GameState : public core::Object {
public:
    ~GameState() override;

    // Once a frame: the application's clock in milliseconds and the step in seconds.
    virtual void Update(float milliseconds, float seconds) = 0;
    // Once a frame, between the frame's begin and end.
    virtual void Render() = 0;
    // Once, right after the screen is appended to the screen list.
    virtual void Load() = 0;
    // On every switch to the screen, except the pause menu's resume.
    virtual void Enter() = 0;
};

MOVRA_TYPE_NAME(GameState, "class GameState")
