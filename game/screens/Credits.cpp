/*
 * Scrolls a tall picture over the screen and, once the ending is reached, plays a 3D scene behind
 * it. Load has to come before an Update or Render with the ending flag set, as both use the scene.
 * Each Update reads the touches, moves the scroll value, checks the buttons and advances the
 * ending clock; Render turns scroll into the picture's place. The ending flag also picks the
 * picture's rows, and with them the height that limits the scrolling.
 */
#include "screens/Credits.h"

#include "GameEngine.h"
#include "GameSettings.h"
#include "Globals.h"
#include "SceneLookup.h"
#include "Sprite.h"
#include "render/Graphics3D.h"
#include "screens/Ending.h"
#include "slm/transform.h"

#include <algorithm>
#include <cmath>

const char* const Credits::PICTURE_FILE = "Logos/credits.png";

namespace {

// Pixels a second.
const float RISE_SPEED = 36.0f;
const float ENDING_RISE_SPEED = 50.0f;
const float FLING_FROM_DRAG = -10000.0f;
// Pixels a second, each second, for an upward and a downward fling.
const float UPWARD_FLING_DECAY = 750.0f;
const float DOWNWARD_FLING_DECAY = 1000.0f;

} // namespace

Credits::Credits() : endingClock(0), dragging(false), scroll(0.0f), lastTouchY(0.0f), flingVelocity(0.0f) {
    camera = new ("Credits::Credits", __LINE__) Camera(slm::mat4(13.0f));
    render::Camera* perspective = camera->perspectiveCamera;
    perspective->projectionType = render::Camera::PERSPECTIVE;
    perspective->fovy = 30.0f;
    perspective->aspectRatio = GameSettings::aspectRatio;
    perspective->nearPlane = 0.1f;
    perspective->farPlane = 400.0f;
    perspective->computeProjectionMatrix();

    input = new ("Credits::Credits", __LINE__) Input();
    input->Init();

    core::Ref<render::Texture2D> texture = LoadSpriteTexture(core::String(PICTURE_FILE));
    picture = new ("Credits::Credits", __LINE__) render::Sprite3D(nullptr, texture);
    // Enter changes the crop but not this scale. A screen 1024 wide and a crop of 512 give 2, so
    // 1700 rows are drawn 3400 pixels high.
    const float scale =
        static_cast<float>(GameSettings::screenWidth) / static_cast<float>(picture->cropWidth);
    picture->setScale(scale, scale, 1.0f);

    buttons.push_back(Ending::BackButton());
    UseScreenCamera();
}

Credits::~Credits() {
    buttons.clear();
    targetNode = nullptr;
    eyeNode = nullptr;
    scene = nullptr;
    picture = nullptr;
    input = nullptr;
    camera = nullptr;
}

void Credits::UseScreenCamera() {
    render::Camera* screen = camera->screenCamera;
    gameRenderer->setCamera(screen, *screen->getCompositeTransform());
}

float Credits::DrawnHeight() const {
    return static_cast<float>(picture->cropHeight) * picture->scale.y;
}

void Credits::Load() {
    // LoadScene throws unless children 3 to 6 are meshes, which the two lookups below rely on.
    scene = Ending::LoadScene();
    scene->activeCamera = camera->perspectiveCamera;
    eyeNode = GetChildMesh(scene, 3);
    targetNode = GetChildMesh(scene, 4);
}

void Credits::Enter() {
    scroll = 0.0f;
    endingClock = 0;
    picture->cropX = 0;
    picture->cropY = 0;
    picture->cropWidth = PICTURE_WIDTH;
    picture->cropHeight = GameSettings::endingReached ? ENDING_ROWS : CREDITS_ROWS;
    for (int i = 0; i < buttons.size; ++i)
        buttons[i]->Reset();
    UseScreenCamera();
}

// Scroll grows as the picture rises. At -halfH its top edge is at the bottom of the screen, at D
// its bottom edge is at the middle, and at D + halfH it has just left the top.
void Credits::Scroll(float dt) {
    const float H = GameSettings::screenHeight;
    const float halfH = static_cast<float>(GameSettings::screenHeight / 2);
    const float D = DrawnHeight();

    if (GameSettings::endingReached) {
        // Slowly up to near the end; touches do nothing.
        if (scroll < D - H / 1.2f)
            scroll += ENDING_RISE_SPEED * dt;
        return;
    }

    const core::Vector<Mouse>& touches = input->touches;
    if (touches.size == 1) {
        const Mouse& touch = touches[0];
        // On the first frame of a touch the difference becomes 0, so the picture does not jump to
        // the finger.
        if (!dragging)
            lastTouchY = touch.y;
        scroll += H * (lastTouchY - touch.y);
        lastTouchY = touch.y;
        dragging = true;
        // An upward move has a negative dy and so gives a rising speed: -0.02 becomes 200 pixels a
        // second, which fades out in about 0.27 seconds.
        flingVelocity = FLING_FROM_DRAG * touch.dy;
    } else {
        // The clamp at 0 stops the decay from reversing the fling: 10 - 750 * 0.016 would be -2.
        // Two or more touches also come through here and leave dragging as it was.
        if (flingVelocity > 0.0f)
            flingVelocity = std::max(0.0f, flingVelocity - UPWARD_FLING_DECAY * dt);
        else if (flingVelocity < 0.0f)
            flingVelocity = std::min(0.0f, flingVelocity + DOWNWARD_FLING_DECAY * dt);
        if (touches.size == 0)
            dragging = false;
        scroll += (flingVelocity + RISE_SPEED) * dt;
    }

    // Out at the top, in again from below; dragged down past the start, on to the end.
    if (scroll > D + halfH)
        scroll = -halfH;
    // The comparison is strict, so a picture just set to -halfH above does not jump on to the end.
    if (scroll < -halfH)
        scroll = D;
}

void Credits::Update(float, float seconds) {
    input->Update();
    Scroll(seconds);

    for (int i = 0; i < buttons.size; ++i) {
        if (buttons[i]->Update(input->touches) && buttons[i]->name.compare("BACK") == 0) {
            gameEngine->SwitchScreen(GameEngine::MAIN_MENU, GameEngine::MUSIC_RULE);
            break;
        }
    }

    // The ending runs on in a frame that switched away.
    if (GameSettings::endingReached) {
        // Whole milliseconds are kept: a frame of 16.67 ms moves the clock from 0 to 16, then to
        // 32.
        endingClock = static_cast<int>(std::trunc(endingClock + 1000.0 * seconds));
        if (endingClock > ENDING_END_MS)
            endingClock = ENDING_LOOP_FROM_MS;
        scene->animate(endingClock);
    }
}

void Credits::Render() {
    const float W = GameSettings::screenWidth;
    const float H = GameSettings::screenHeight;
    render::Camera* perspective = camera->perspectiveCamera;
    gameRenderer->setCamera(perspective, *perspective->getCompositeTransform());

    if (GameSettings::endingReached) {
        const slm::vec3 origin(0.0f, 0.0f, 0.0f);
        // A translation of exactly zero selects a fixed point instead. The two fixed points
        // differ, so lookAt still has a direction when both are used.
        const slm::vec3 eye = eyeNode->translation == origin
                                  ? slm::vec3(2.0f, 2.0f, 2.0f)
                                  : eyeNode->translation - slm::vec3(0.0f, 1.0f, 0.0f);
        // The view bobs as the credits move.
        const slm::vec3 target =
            targetNode->translation == origin
                ? slm::vec3(1.0f, 1.0f, 1.0f)
                : targetNode->translation + slm::vec3(0.0f, 0.8f * std::cos(scroll / 100.0f), 0.0f);
        const slm::mat4 view = slm::lookAt(eye, target, slm::vec3(0.0f, 1.0f, 0.0f));
        if (!(view == perspective->transform))
            perspective->setTransform(view);
        const slm::mat4 identity(1.0f);
        gameRenderer->currentScope = 0xFFFF;
        scene->render(gameRenderer, &identity, 0xFFFF);
    }

    // The picture and the buttons are placed in screen pixels, so the camera changes once the
    // scene is drawn.
    UseScreenCamera();
    const float D = DrawnHeight();
    // With H = 768, D = 3400 and scroll 0 the centre is at -2084, which puts the top edge at -384,
    // the middle of the screen.
    const slm::mat4 at = slm::translate(slm::vec3(W / 2.0f, scroll - (D / 2.0f + H / 2.0f), -1.0f));
    gameRenderer->currentScope = 0xFFFF;
    picture->render(gameRenderer, &at, 0xFFFF);

    for (int i = 0; i < buttons.size; ++i)
        buttons[i]->Render();
}
