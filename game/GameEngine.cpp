/*
 * Moves the game from screen to screen and prepares the picture behind the pause menu. Screens
 * must be added in the order of their index constants, because SwitchScreen uses the index as the
 * position in the list. Set needs gameRenderer and the final screen size, since both go into the
 * snapshot.
 */
#include "GameEngine.h"

#include "Assets.h"
#include "GameSettings.h"
#include "Globals.h"
#include "audio/IAudioSource.h"
#include "render/Graphics3D.h"
#include "render/Image2D.h"

GameEngine::GameEngine() : current(CREDITS) {}

GameEngine::~GameEngine() {
    snapshotSprite = nullptr;
    snapshotTexture = nullptr;
    while (screens.size > 0)
        screens.resize(screens.size - 1, core::Ref<GameState>());
}

void GameEngine::Set() {
    if (GameSettings::screenHeight < 512)
        GameSettings::renderTargetSize = 256;
    const int size = GameSettings::renderTargetSize;
    snapshotTexture = gameRenderer->createNewTexture(false, render::Image2D::RGB, size, size);
    snapshotTexture->levelFilter = render::Texture2D::FILTER_BASE_LEVEL;
    snapshotTexture->imageFilter = render::Texture2D::FILTER_LINEAR;
    snapshotTexture->applyFiltering();
    snapshotSprite = new ("GameEngine::Set", __LINE__) render::Sprite3D(nullptr, snapshotTexture);
    // At 1280 by 720 with a 512 texture the scale is 2.5 by -1.40625; the negative height flips
    // the picture vertically.
    snapshotSprite->setScale(static_cast<float>(GameSettings::screenWidth) / size,
                             -static_cast<float>(GameSettings::screenHeight) / size, 1.0f);
    snapshotSprite->setColor(0x777777ffu);
}

void GameEngine::SwitchScreen(int index, Music music) {
    // MUSIC_RULE looks at the screen being left, so this test has to come before current changes.
    if (music == MUSIC_RESTART || (music == MUSIC_RULE && current != MAP)) {
        Assets::StopMusic();
        songs[0]->play2d(true);
    }
    current = index;
    screens.data[index]->Enter();
}

void GameEngine::ResumeScreen(int index) {
    current = index;
}

void GameEngine::AddScreen(GameState* screen) {
    screens.push_back(core::Ref<GameState>(screen));
    screen->Load();
}
