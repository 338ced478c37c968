/*
 * Builds five buttons from squares of one icon texture and turns their presses into screen changes
 * or setting toggles. The constructor does the layout once, while Enter clears the buttons and
 * reads the control scheme and mute state again, as both live outside the menu. Update matches a
 * pressed button by its name, and Render claims the shared renderer's camera before it draws the
 * snapshot and the buttons over it.
 */
#include "screens/PauseMenu.h"

#include "Assets.h"
#include "GameEngine.h"
#include "GameSettings.h"
#include "Globals.h"
#include "Sprite.h"
#include "render/Graphics3D.h"
#include "slm/transform.h"

const char* const PauseMenu::ICON_FILE = "Misc/pausemenuicons.png";

namespace {

const int ICON = 64;

struct Layout {
    const char* name;
    int cropX, cropY;
    // Of the screen height, for an icon of 64 pixels.
    float height;
};
// The rows must keep the order of the button enum, because the constructor appends them as they
// come and then indexes the list by RESUME and RESTART. The names must match the strings compared
// in Update.
const Layout LAYOUT[PauseMenu::BUTTON_COUNT] = {{"RESUME", 0, 0, 0.3f},
                                                {"RESTART", 64, 0, 0.2f},
                                                {"CONTROLS", 0, 64, 0.2f},
                                                {"SOUND", 0, 192, 0.2f},
                                                {"EXIT", 0, 128, 0.2f}};

} // namespace

PauseMenu::PauseMenu() {
    const float H = GameSettings::screenHeight;

    camera = new ("PauseMenu::PauseMenu", __LINE__) Camera(slm::mat4(13.0f));
    input = new ("PauseMenu::PauseMenu", __LINE__) Input();
    input->Init();

    core::Ref<render::Texture2D> icons = LoadSpriteTexture(core::String(ICON_FILE));
    icons->wrappingS = render::Texture2D::WRAP_CLAMP;
    icons->wrappingT = render::Texture2D::WRAP_CLAMP;
    icons->applyWrapping();

    for (const Layout& l : LAYOUT) {
        core::Ref<Sprite> face = new ("PauseMenu::PauseMenu", __LINE__)
            Sprite(icons, false, static_cast<float>(l.cropX), static_cast<float>(l.cropY), ICON, ICON);
        // On a screen 720 high, 0.2 gives 0.2 * 720 / 64 = 2.25, which draws the 64 pixel icon 144
        // pixels high.
        const float scale = l.height * H / ICON;
        face->baseScale = scale;
        face->SetScale(scale);
        core::Ref<Button> button = new ("PauseMenu::PauseMenu", __LINE__) Button(face);
        button->name = core::String(l.name);
        buttons.push_back(button);
    }

    buttons[RESUME]->image->SetPosition(static_cast<float>(GameSettings::screenWidth / 2),
                                        static_cast<float>(GameSettings::screenHeight / 2));
    // The left column, as four level buttons stand on the level selection.
    for (int j = 0; j < 4; ++j) {
        Sprite* face = buttons[RESTART + j]->image;
        const float w = face->drawnWidth;
        const float h = face->drawnHeight;
        // Spreads four centres evenly with a margin of h / 8 at both ends. With H 720 and h 144
        // they lie at 90, 270, 450 and 630, so the last icon ends at 702, 18 short of the edge.
        // The x leaves w / 8 free on the left.
        face->SetPosition(w / 1.6f, h / 2.0f + h / 8.0f + j * (H - h - h / 4.0f) / 3.0f);
    }
    ShowControlScheme();
    ShowSound();
    UseScreenCamera();
}

PauseMenu::~PauseMenu() {
    // The renderer lets go of the screen camera before the rig that owns it is released.
    gameRenderer->setCamera(nullptr, slm::mat4(1.0f));
    buttons.clear();
    input = nullptr;
    camera = nullptr;
}

void PauseMenu::UseScreenCamera() {
    render::Camera* screen = camera->screenCamera;
    gameRenderer->setCamera(screen, *screen->getCompositeTransform());
}

// Picks another square of the texture that the buttons share; the scale and position set by the
// constructor stay as they are.
void PauseMenu::SetIcon(int button, int cropX, int cropY) {
    render::Sprite3D* sprite = buttons[button]->image->sprite;
    sprite->cropX = cropX;
    sprite->cropY = cropY;
    sprite->cropWidth = ICON;
    sprite->cropHeight = ICON;
}

void PauseMenu::ShowControlScheme() {
    SetIcon(CONTROLS, GameSettings::controlScheme == 0 ? 0 : ICON, 64);
}

void PauseMenu::ShowSound() {
    SetIcon(SOUND, soundMuted ? ICON : 0, 192);
}

void PauseMenu::Load() {}

void PauseMenu::Enter() {
    for (int i = 0; i < buttons.size; ++i)
        buttons[i]->Reset();
    ShowControlScheme();
    ShowSound();
}

// A button that leaves the screen returns at once, so the buttons after it are not updated in that
// frame; the two toggles let the loop go on.
void PauseMenu::Update(float, float) {
    input->Update();
    for (int i = 0; i < buttons.size; ++i) {
        Button* button = buttons[i];
        if (!button->Update(input->touches))
            continue;
        const core::String& name = button->name;
        if (name.compare("RESUME") == 0) {
            // The level goes on where it stopped: no Enter.
            gameEngine->ResumeScreen(GameEngine::GAME);
            return;
        }
        if (name.compare("RESTART") == 0) {
            gameEngine->SwitchScreen(GameEngine::GAME, GameEngine::MUSIC_KEEP);
            return;
        }
        if (name.compare("CONTROLS") == 0) {
            // Only the two known schemes toggle.
            if (GameSettings::controlScheme == 0) {
                GameSettings::controlScheme = 1;
                SetIcon(CONTROLS, ICON, 64);
            } else if (GameSettings::controlScheme == 1) {
                GameSettings::controlScheme = 0;
                SetIcon(CONTROLS, 0, 64);
            }
        } else if (name.compare("SOUND") == 0) {
            if (soundMuted) {
                Assets::Unmute();
                SetIcon(SOUND, 0, 192);
            } else {
                Assets::Mute();
                SetIcon(SOUND, ICON, 192);
            }
        } else if (name.compare("EXIT") == 0) {
            gameEngine->SwitchScreen(GameEngine::LEVELSELECT, GameEngine::MUSIC_RULE);
            return;
        }
    }
}

void PauseMenu::Render() {
    UseScreenCamera();
    render::Sprite3D* snapshot = gameEngine->snapshotSprite;
    // Without a snapshot only the buttons are drawn.
    if (snapshot) {
        // The picture's centre has a negative y here, while the buttons' SetPosition takes the
        // same half height as a positive number.
        const slm::mat4 at =
            slm::translate(slm::vec3(static_cast<float>(GameSettings::screenWidth / 2),
                                     -static_cast<float>(GameSettings::screenHeight / 2), -1.0f));
        gameRenderer->currentScope = 0xFFFF;
        snapshot->render(gameRenderer, &at, 0xFFFF);
    }
    for (int i = 0; i < buttons.size; ++i)
        buttons[i]->Render();
}
