/*
 * Defines the shared pointers, all null until the start-up code sets them.
 */
#include "Globals.h"

GameEngine* gameEngine = nullptr;
SoundManager* soundManager = nullptr;
render::Graphics3D* gameRenderer = nullptr;
Font* gameFont = nullptr;
LevelInfo* levelInfo = nullptr;

render::Texture2D* levelSelectIcons = nullptr;
render::Texture2D* levelIcons = nullptr;
render::Texture2D* mainMenuIcons = nullptr;
render::Texture2D* mapBackground = nullptr;
render::Texture2D* mapTexture = nullptr;
render::Texture2D* backgroundTexture = nullptr;

audio::IAudioSource* boneSound = nullptr;
audio::IAudioSource* goldenBoneSound = nullptr;
audio::IAudioSource* winSound = nullptr;
audio::IAudioSource* buttonPressedSound = nullptr;
audio::IAudioSource* buttonPressed2Sound = nullptr;
audio::IAudioSource* jumpSound = nullptr;

// The empty braces make each slot null, which Level::PlayThemeSong tests before it plays a theme's
// song.
audio::IAudioSource* songs[SONG_COUNT] = {};

bool soundMuted = false;
