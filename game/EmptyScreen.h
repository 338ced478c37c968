#pragma once

#include "GameState.h"

// Holds the slot of a screen that is not built yet: it does and draws nothing.
class EmptyScreen : public GameState {
public:
    void Update(float milliseconds, float seconds) override;
    void Render() override;
    void Load() override;
    void Enter() override;
};
