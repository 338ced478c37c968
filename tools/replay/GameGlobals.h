#pragma once

// Clears the game's globals (game/Globals.h) that point at the engine, the game and
// their sounds, once what they point at is gone, so that a later start in the same
// process finds none of them dangling.
void forgetGameGlobals();
