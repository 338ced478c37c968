/*
 * Defines the screen interface's virtual destructor, its one member with a body.
 */
#include "GameState.h"

GameState::~GameState() {}
