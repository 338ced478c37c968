/*
 * Runs the title screen, a 3D scene with two flat buttons on top. The constructor sets up both
 * cameras of the rig and the buttons, and Load then hands the perspective camera to the scene, so
 * the camera that Update moves is the one the scene uses. Update handles presses first and then
 * advances the animation, while Render switches from the perspective camera to the screen camera
 * between scene and buttons.
 */
#include "screens/MainMenu.h"

#include "GameEngine.h"
#include "GameSettings.h"
#include "Globals.h"
#include "SceneLookup.h"
#include "Sprite.h"
#include "core/IOException.h"
#include "render/Graphics3D.h"
#include "slm/transform.h"

#include <cmath>

const char* const MainMenu::SCENE_FILE = "Misc/start.m3g";

namespace {

core::Ref<Button> imageButton(const char* name, float cropX, float cropWidth, float scale) {
    core::Ref<Sprite> face = new ("MainMenu::MainMenu", __LINE__)
        Sprite(core::Ref<render::Texture2D>(mainMenuIcons), false, cropX, 0.0f, cropWidth, 64.0f);
    // Kept beside the applied scale as the button's resting size; for PLAY it makes the 64-high
    // crop a quarter of the screen height.
    face->baseScale = scale;
    face->SetScale(scale);
    core::Ref<Button> button = new ("MainMenu::MainMenu", __LINE__) Button(face);
    button->name = core::String(name);
    return button;
}

} // namespace

MainMenu::MainMenu() : animationClock(0), bobAngle(0.0f) {
    const float W = GameSettings::screenWidth;
    const float H = GameSettings::screenHeight;

    camera = new ("MainMenu::MainMenu", __LINE__) Camera(slm::mat4(13.0f));
    input = new ("MainMenu::MainMenu", __LINE__) Input();
    input->Init();

    render::Camera* perspective = camera->perspectiveCamera;
    perspective->projectionType = render::Camera::PERSPECTIVE;
    perspective->fovy = 30.0f;
    perspective->aspectRatio = GameSettings::aspectRatio;
    perspective->nearPlane = 0.1f;
    perspective->farPlane = 400.0f;
    // Has to follow the assignments above, since the matrix is computed from those fields.
    perspective->computeProjectionMatrix();

    core::Ref<Button> play = imageButton("PLAY", 0.0f, 128.0f, 0.25f * H / 64.0f);
    Sprite* face = play->image;
    face->SetPosition(W / 1.45f, H - 1.1f * face->drawnHeight);
    buttons.push_back(play);

    core::Ref<Button> credits = imageButton("CREDITS", 128.0f, 64.0f, 0.2f * H / 64.0f);
    face = credits->image;
    face->SetPosition(face->drawnWidth / 1.6f, H - face->drawnHeight / 1.6f);
    buttons.push_back(credits);

    UseScreenCamera();
}

MainMenu::~MainMenu() {
    buttons.clear();
    scene = nullptr;
    input = nullptr;
    camera = nullptr;
}

void MainMenu::UseScreenCamera() {
    render::Camera* screen = camera->screenCamera;
    gameRenderer->setCamera(screen, *screen->getCompositeTransform());
}

void MainMenu::Load() {
    scene = LoadWorld(core::String(SCENE_FILE));
    // Checked before activeCamera is set, so a file without a World ends in an error that names it
    // and not in a null access.
    if (!scene)
        throw core::IOException("The title scene holds no World", core::String(SCENE_FILE));
    scene->activeCamera = camera->perspectiveCamera;
}

void MainMenu::Enter() {
    animationClock = 0;
    bobAngle = 0.0f;
    for (int i = 0; i < buttons.size; ++i)
        buttons[i]->Reset();
    UseScreenCamera();
}

void MainMenu::Update(float, float seconds) {
    input->Update();
    for (int i = 0; i < buttons.size; ++i) {
        Button* button = buttons[i];
        if (!button->Update(input->touches))
            continue;
        if (button->name.compare("PLAY") == 0) {
            gameEngine->SwitchScreen(GameEngine::MAP, GameEngine::MUSIC_KEEP);
            // One switch per frame is enough; the buttons after this one are not updated.
            break;
        }
        if (button->name.compare("CREDITS") == 0) {
            gameEngine->SwitchScreen(GameEngine::CREDITS, GameEngine::MUSIC_RESTART);
            break;
        }
    }

    // The title animation runs on in a frame that switched away.
    const float bob = 0.05f * std::cos(bobAngle / 100.0f);
    // The angle grows by 50 a second and is divided by 100, so the cosine advances half a radian a
    // second. The eye moves between heights 3.45 and 3.55, one full swing in about 12.6 seconds,
    // while the target stays fixed.
    camera->perspectiveCamera->setTransform(slm::lookAt(
        slm::vec3(-5.0f, 3.5f + bob, 4.7f), slm::vec3(1.0f, 1.0f, 1.0f), slm::vec3(0.0f, 1.0f, 0.0f)));
    // The sum is cut to whole milliseconds in each frame, so a frame of 1/60 s adds 16.
    animationClock = static_cast<int>(animationClock + 1000.0 * seconds);
    bobAngle += 50.0f * seconds;
    if (scene)
        scene->animate(animationClock);
}

void MainMenu::Render() {
    render::Camera* perspective = camera->perspectiveCamera;
    gameRenderer->setCamera(perspective, *perspective->getCompositeTransform());
    // The scene is null until Load has run; the buttons are drawn even then.
    if (scene) {
        const slm::mat4 identity(1.0f);
        gameRenderer->currentScope = 0xFFFF;
        scene->render(gameRenderer, &identity, 0xFFFF);
    }
    // The buttons are placed in screen coordinates, so the screen camera must be back before they
    // are drawn.
    UseScreenCamera();
    for (int i = 0; i < buttons.size; ++i)
        buttons[i]->Render();
}
