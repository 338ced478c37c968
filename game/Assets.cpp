/*
 * Loads shared textures, effects and songs in the constructor and stores them in global pointers,
 * through which the rest of the program reaches them. The static methods work on those globals and
 * not on an instance, so they need the constructor to have run first. Muting and unmuting change
 * volumes and a shared flag but neither stop nor start a sound.
 */
#include "Assets.h"

#include "Globals.h"
#include "SoundManager.h"
#include "Sprite.h"
#include "audio/IAudioSource.h"

namespace {

const float SONG_VOLUME = 0.5f;
const float EFFECT_VOLUME = 1.0f;

// Holds the addresses of the globals, not their values, which are not loaded yet when this table
// is set up. The order must match effectFiles in the constructor.
audio::IAudioSource** effects[] = {&boneSound,          &goldenBoneSound,     &winSound,
                                   &buttonPressedSound, &buttonPressed2Sound, &jumpSound};

} // namespace

Assets::Assets() {
    struct TextureFile {
        render::Texture2D** global;
        const char* name;
    };
    const TextureFile textureFiles[6] = {{&levelSelectIcons, "Misc/levelselecticons.png"},
                                         {&levelIcons, "Misc/levelicons.png"},
                                         {&mainMenuIcons, "Misc/mainmenuicons.png"},
                                         {&mapBackground, "Misc/map_background.png"},
                                         {&mapTexture, "Misc/map.png"},
                                         {&backgroundTexture, "Misc/Background.png"}};
    for (int i = 0; i < 6; ++i) {
        // The Ref in the member array takes hold of the texture first; the global is a plain
        // pointer and keeps nothing alive.
        textures[i] = LoadClampedTexture(core::String(textureFiles[i].name));
        *textureFiles[i].global = textures[i];
    }

    const char* effectFiles[6] = {"bone.ogg",           "golden_bone.ogg",     "win.ogg",
                                  "button_pressed.ogg", "button_pressed2.ogg", "jump.ogg"};
    // File i goes to the global at effects[i], so "win.ogg" at index 2 ends up in winSound.
    for (int i = 0; i < 6; ++i)
        *effects[i] = soundManager->LoadSound(core::String(effectFiles[i]));

    // A song's place in this list is its index in songs.
    const char* songFiles[SONG_COUNT] = {"song_credits.ogg", "song_mm.ogg", "song_transport.ogg",
                                         "song_ice.ogg", "song_night.ogg"};
    for (int i = 0; i < SONG_COUNT; ++i)
        songs[i] = soundManager->LoadSound(core::String(songFiles[i]));
    // Only the songs are turned down here; the effects keep the volume they were loaded with.
    for (audio::IAudioSource* song : songs)
        song->setVolume(SONG_VOLUME);
}

Assets::~Assets() {}

void Assets::StopMusic() {
    for (audio::IAudioSource* song : songs) {
        song->loop(false);
        song->stop();
    }
}

void Assets::Mute() {
    // The flag only records the state. The volumes are set on the sources themselves, so a song
    // that is playing goes on unheard and can be heard again after Unmute.
    soundMuted = true;
    for (audio::IAudioSource* song : songs)
        song->setVolume(0.0f);
    for (audio::IAudioSource** effect : effects)
        (*effect)->setVolume(0.0f);
}

void Assets::Unmute() {
    soundMuted = false;
    for (audio::IAudioSource* song : songs)
        song->setVolume(SONG_VOLUME);
    for (audio::IAudioSource** effect : effects)
        (*effect)->setVolume(EFFECT_VOLUME);
}
