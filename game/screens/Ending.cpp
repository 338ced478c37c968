/*
 * Plays the ending scene with a BACK button over it, and lends its scene loader and its button to
 * the credits screen. Load fetches the scene and the two nodes that steer the view, Enter starts
 * the music, Update animates the scene, and Render builds the view from where the animation has
 * put those nodes. Load must therefore come before Update and Render.
 */
#include "screens/Ending.h"

#include "Assets.h"
#include "GameEngine.h"
#include "GameSettings.h"
#include "Globals.h"
#include "SceneLookup.h"
#include "Sprite.h"
#include "audio/IAudioSource.h"
#include "core/IOException.h"
#include "render/Graphics3D.h"
#include "slm/transform.h"

const char* const Ending::SCENE_FILE = "Misc/ending.m3g";

Ending::Ending() : time(0.0f) {
    camera = new ("Ending::Ending", __LINE__) Camera(slm::mat4(13.0f));
    render::Camera* perspective = camera->perspectiveCamera;
    perspective->projectionType = render::Camera::PERSPECTIVE;
    perspective->fovy = 30.0f;
    perspective->aspectRatio = GameSettings::aspectRatio;
    perspective->nearPlane = 0.1f;
    perspective->farPlane = 400.0f;
    perspective->computeProjectionMatrix();

    input = new ("Ending::Ending", __LINE__) Input();
    input->Init();
    label = new ("Ending::Ending", __LINE__) Text(core::String("TESTI"), false);
    buttons.push_back(BackButton());
}

Ending::~Ending() {
    buttons.clear();
    texts.clear();
    targetNode = nullptr;
    eyeNode = nullptr;
    scene = nullptr;
    label = nullptr;
    input = nullptr;
    camera = nullptr;
}

// Checks the file's structure at load time, so that a wrong scene raises an error here and not
// while a frame is drawn. The credits use children 3 and 4 for their view, this screen 5 and 6.
core::Ref<render::World> Ending::LoadScene() {
    const core::String name(SCENE_FILE);
    core::Ref<render::World> world = LoadWorld(name);
    if (!world)
        throw core::IOException("The ending scene holds no World", name);
    // The count is checked first because the loop below asks for children up to index 6.
    if (world->getChildCount() < SCENE_CHILDREN)
        throw core::IOException("The ending scene holds fewer than seven children", name);
    for (int i = FIRST_CAMERA_NODE; i <= LAST_CAMERA_NODE; ++i)
        if (!dynamic_cast<render::Mesh*>(world->getChild(i)))
            throw core::IOException("The ending scene's children 3 to 6 must be meshes", name);
    return world;
}

// Each call makes a new sprite and button, so the screens do not share a button's state.
core::Ref<Button> Ending::BackButton() {
    const float W = GameSettings::screenWidth;
    const float H = GameSettings::screenHeight;
    core::Ref<Sprite> face = new ("Ending::BackButton", __LINE__) Sprite(
        LoadSpriteTexture(core::String("Misc/levelselecticons.png")), false, 64.0f, 0.0f, 64.0f, 64.0f);
    // Makes the icon a fifth of the screen height: at 768 rows, 153.6 / 64 = 2.4.
    const float scale = 0.2f * H / 64.0f;
    face->baseScale = scale;
    face->SetScale(scale);
    // The position lies 0.625 of the icon's size from the right and bottom edges.
    face->SetPosition(W - face->drawnWidth / 1.6f, H - face->drawnHeight / 1.6f);
    core::Ref<Button> back = new ("Ending::BackButton", __LINE__) Button(face);
    // The Update of both screens compares against this exact name, so a change here has to be made
    // there too.
    back->name = core::String("BACK");
    return back;
}

void Ending::UseScreenCamera() {
    render::Camera* screen = camera->screenCamera;
    gameRenderer->setCamera(screen, *screen->getCompositeTransform());
}

void Ending::Load() {
    scene = LoadScene();
    scene->activeCamera = camera->perspectiveCamera;
    eyeNode = GetChildMesh(scene, 5);
    targetNode = GetChildMesh(scene, 6);
}

void Ending::Enter() {
    for (int i = 0; i < buttons.size; ++i)
        buttons[i]->Reset();
    render::Camera* perspective = camera->perspectiveCamera;
    gameRenderer->setCamera(perspective, *perspective->getCompositeTransform());
    // The music that is playing is stopped before song 0 starts; songs must be filled by then.
    Assets::StopMusic();
    songs[0]->play2d(true);
}

void Ending::Update(float, float seconds) {
    time += seconds;
    input->Update();
    for (int i = 0; i < buttons.size; ++i) {
        // The loop ends at the press, but the scene below is still animated in that frame.
        if (buttons[i]->Update(input->touches) && buttons[i]->name.compare("BACK") == 0) {
            gameEngine->SwitchScreen(GameEngine::MAIN_MENU, GameEngine::MUSIC_RULE);
            break;
        }
    }
    // The scene's animation runs in milliseconds.
    scene->animate(static_cast<int>(time * 1000.0f));
}

void Ending::Render() {
    const slm::vec3 origin(0.0f, 0.0f, 0.0f);
    // The eye sits 2 units below its node, while the target is used as it is. A node at exactly
    // zero is replaced by a fixed point, and the two points differ so that the view keeps a
    // direction.
    const slm::vec3 eye = eyeNode->translation == origin ? slm::vec3(2.0f, 2.0f, 2.0f)
                                                         : eyeNode->translation - slm::vec3(0.0f, 2.0f, 0.0f);
    const slm::vec3 target =
        targetNode->translation == origin ? slm::vec3(1.0f, 1.0f, 1.0f) : targetNode->translation;
    render::Camera* perspective = camera->perspectiveCamera;
    const slm::mat4 view = slm::lookAt(eye, target, slm::vec3(0.0f, 1.0f, 0.0f));
    // The camera is touched only when the view has changed.
    if (!(view == perspective->transform))
        perspective->setTransform(view);
    const slm::mat4 identity(1.0f);
    gameRenderer->currentScope = 0xFFFF;
    scene->render(gameRenderer, &identity, 0xFFFF);
    // The buttons are laid out in screen pixels, so they need the screen camera, and they come
    // last to lie over the scene.
    UseScreenCamera();
    for (int i = 0; i < buttons.size; ++i)
        buttons[i]->Render();
}
