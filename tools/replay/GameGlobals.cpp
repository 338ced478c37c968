/*
 * Sets the global pointers to null without deleting anything; the objects must already have been
 * released by their owners.
 */
#include "replay/GameGlobals.h"

#include "Globals.h"

void forgetGameGlobals() {
    gameEngine = nullptr;
    soundManager = nullptr;
    gameRenderer = nullptr;
    gameFont = nullptr;
    levelInfo = nullptr;
    for (audio::IAudioSource*& song : songs)
        song = nullptr;
    boneSound = goldenBoneSound = winSound = buttonPressedSound = buttonPressed2Sound = jumpSound = nullptr;
}
