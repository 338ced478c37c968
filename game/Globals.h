#pragma once

// The game's globals: plain pointers, set once at start and never cleared.

namespace audio {
class IAudioSource;
}
namespace render {
class Graphics3D;
class Texture2D;
} // namespace render

class Font;
class GameEngine;
class LevelInfo;
class SoundManager;

// Set by MyApplication's constructor.
extern GameEngine* gameEngine;
extern SoundManager* soundManager;
// Set by MyApplication::createDevice.
extern render::Graphics3D* gameRenderer;
extern Font* gameFont;
extern LevelInfo* levelInfo;

// The shared menu textures, filled by Assets ("Misc/...png").
extern render::Texture2D* levelSelectIcons;  // levelselecticons.png
extern render::Texture2D* levelIcons;        // levelicons.png
extern render::Texture2D* mainMenuIcons;     // mainmenuicons.png
extern render::Texture2D* mapBackground;     // map_background.png
extern render::Texture2D* mapTexture;        // map.png
extern render::Texture2D* backgroundTexture; // Background.png

// The sound effects, filled by Assets; played once (play2d(false)).
extern audio::IAudioSource* boneSound;
extern audio::IAudioSource* goldenBoneSound;
extern audio::IAudioSource* winSound;
extern audio::IAudioSource* buttonPressedSound;
extern audio::IAudioSource* buttonPressed2Sound;
extern audio::IAudioSource* jumpSound;

// The songs, filled by Assets; played looping. Song 0 is the menu music, song t - 1
// the music of theme t.
const int SONG_COUNT = 5;
extern audio::IAudioSource* songs[SONG_COUNT];

// Set by Assets::Mute, cleared by Assets::Unmute.
extern bool soundMuted;
