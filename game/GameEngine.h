#pragma once

#include "GameState.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "render/Sprite3D.h"
#include "render/Texture2D.h"

// Owns the seven screens and the index of the current one, and the pause snapshot:
// the texture the playing state copies its last frame into and the full-screen
// sprite the pause menu draws behind its buttons.
class GameEngine : public core::Object {
public:
    // Screen indices, the positions in the screen list.
    enum {
        MAIN_MENU = 0,
        GAME = 1,
        MAP = 2,
        LEVELSELECT = 3,
        PAUSE_MENU = 4,
        CREDITS = 5,
        ENDING = 6,
        SCREEN_COUNT = 7
    };

    // Music of a screen switch: keep the song, restart song 0 unless the screen left
    // is the map, or always restart song 0.
    enum Music { MUSIC_KEEP = 0, MUSIC_RULE = 1, MUSIC_RESTART = 2 };

    GameEngine();
    // The snapshot sprite, then the texture, then the screens from the last to the first.
    ~GameEngine() override;

    // Builds the pause snapshot through the renderer global; a screen height below 512
    // lowers the snapshot side to 256.
    void Set();

    // Switches to the screen: the music as asked, the new index, then its Enter.
    void SwitchScreen(int index, Music music);
    // The pause menu's resume: only the index changes, no Enter.
    void ResumeScreen(int index);

    // Appends the screen and loads it.
    void AddScreen(GameState* screen);
    GameState* CurrentScreen() const { return screens.data[current]; }

    int current;
    core::Vector<core::Ref<GameState>> screens;
    core::Ref<render::Texture2D> snapshotTexture;
    core::Ref<render::Sprite3D> snapshotSprite;
};
