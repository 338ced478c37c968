#pragma once

// The game's screen size, its tuning and the few values that pass between screens.
// One static record; every part of the game reads and writes the fields directly.
struct GameSettings {
    static short screenWidth;
    static short screenHeight;
    static float aspectRatio;
    // 0: the on-screen steering knob; 1: no knob.
    static int controlScheme;
    static float maxSideSpeed;
    static float sideAcceleration;
    static float baseSpeedCap;
    static float lowSpeedAcceleration;
    static float accelerationThreshold;
    static float highSpeedAcceleration;
    static float speedCapDecay;
    static float gravity;
    static float jumpSpeed;
    static float dieFallSinkSpeed;
    static float obstacleBounceSpeed;
    static int boneWindow;
    static int sparkleCountMin;
    static int sparkleCountRandom;
    static int smokePuffMin;
    static int smokePuffRandom;
    // Side of the square pause snapshot texture.
    static int renderTargetSize;
    // 0-based index of the level being played.
    static signed char currentLevel;
    static unsigned char levelTimerReset;
    // 0-based level group the level selection lists.
    static signed char currentLevelGroup;
    static unsigned char endingReached;
};
