/*
 * Gives the settings their starting values. They are variables, not constants: GameEngine::Set may
 * lower renderTargetSize, and Level::LoadLevel sets levelTimerReset to 1.
 */
#include "GameSettings.h"

short GameSettings::screenWidth = 1280;
short GameSettings::screenHeight = 720;
// A separate value that has to be changed together with the size: 1280 / 720 = 16 / 9.
float GameSettings::aspectRatio = 16.0f / 9.0f;
int GameSettings::controlScheme = 0;
float GameSettings::maxSideSpeed = 5.0f;
float GameSettings::sideAcceleration = 40.0f;
float GameSettings::baseSpeedCap = 6.0f;
float GameSettings::lowSpeedAcceleration = 20.0f;
float GameSettings::accelerationThreshold = 4.0f;
float GameSettings::highSpeedAcceleration = 0.05f;
float GameSettings::speedCapDecay = 0.55f;
float GameSettings::gravity = 24.0f;
float GameSettings::jumpSpeed = 7.5f;
float GameSettings::dieFallSinkSpeed = 2.0f;
float GameSettings::obstacleBounceSpeed = 6.25f;
int GameSettings::boneWindow = 8;
// A collected bone throws 2 + (0 or 1) sparkles with these two values.
int GameSettings::sparkleCountMin = 2;
int GameSettings::sparkleCountRandom = 2;
int GameSettings::smokePuffMin = 3;
int GameSettings::smokePuffRandom = 3;
int GameSettings::renderTargetSize = 512;
signed char GameSettings::currentLevel = 0;
unsigned char GameSettings::levelTimerReset = 0;
signed char GameSettings::currentLevelGroup = 0;
unsigned char GameSettings::endingReached = 0;
