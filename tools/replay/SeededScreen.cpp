/*
 * Passes updates and renders straight to the wrapped screen; only entering adds work, reseeding
 * std::rand.
 */
#include "replay/SeededScreen.h"

#include <cstdlib>

SeededScreen::SeededScreen(GameState* wrapped, unsigned int randomSeed)
    : screen(wrapped), seed(randomSeed), entries(0) {}

void SeededScreen::Update(float milliseconds, float seconds) {
    screen->Update(milliseconds, seconds);
}

void SeededScreen::Render() {
    screen->Render();
}

// The screen was loaded before it was wrapped.
void SeededScreen::Load() {}

void SeededScreen::Enter() {
    std::srand(seed);
    // Counted before the wrapped Enter runs, so code called from it already sees the new number.
    ++entries;
    screen->Enter();
}
