/*
 * Answers the four screen calls with empty bodies and keeps no state.
 */
#include "EmptyScreen.h"

void EmptyScreen::Update(float, float) {}

void EmptyScreen::Render() {}

void EmptyScreen::Load() {}

void EmptyScreen::Enter() {}
