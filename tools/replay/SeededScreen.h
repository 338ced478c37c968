#pragma once

#include "GameState.h"
#include "core/Ref.h"

// Stands in for a screen and seeds the random numbers before each of its entries, so
// that every entry of the level screen (restarts included) plays the same way.
class SeededScreen : public GameState {
public:
    SeededScreen(GameState* screen, unsigned int seed);

    void Update(float milliseconds, float seconds) override;
    void Render() override;
    void Load() override;
    void Enter() override;

    core::Ref<GameState> screen;
    unsigned int seed;
    int entries;
};
