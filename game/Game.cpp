/*
 * Runs one level from loading to finish panel. Enter swaps in the theme world, loads the level,
 * and places dog and camera; Update then reads input, moves the dog, advances the clock, decides
 * on restarts, and moves camera, fade and speed lines in that order. Restarts go through Enter
 * again, timed by the fade's peak so that the change happens behind a full cover. Render draws the
 * scene with the perspective camera and the overlays with the screen camera, then restores the
 * former for the next frame.
 */
#include "Game.h"

#include "Assets.h"
#include "Font.h"
#include "GameEngine.h"
#include "GameSettings.h"
#include "Globals.h"
#include "LevelInfo.h"
#include "SceneLookup.h"
#include "Tutorial.h"
#include "audio/IAudioSource.h"
#include "core/Debug.h"
#include "core/String.h"
#include "render/Appearance.h"
#include "render/CompositingMode.h"
#include "render/Graphics3D.h"
#include "render/Material.h"
#include "render/Texture2D.h"
#include "slm/transform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

int gameTimeDivisor = 1;

const float Game::FALL_HEIGHT = 0.5f;

namespace {

// Longest step in seconds; a slower frame slows the game down instead of moving the dog a long way
// at once.
const float MAX_STEP = 0.05f;
// Counted down by 0.005 per sixtieth of a second, so the lines last about 70 such frames, a little
// over a second.
const float SPEED_LINE_TIME = 0.35f;
const float PRIMING_STEP = 1.0f / 60.0f;
const int LAST_LEVEL = 19;

const slm::vec3 UP(0.0f, 1.0f, 0.0f);
// The directions a level gets when its description has none.
const slm::vec3 PRIMARY_DIRECTION(0.6f, -0.4f, 0.5f);
const slm::vec3 SECONDARY_DIRECTION(-0.5f, -0.4f, 0.5f);

// Elements 12 to 14 hold the translation of a column-major matrix.
slm::vec3 positionOf(const slm::mat4& m) {
    return slm::vec3(m.m[12], m.m[13], m.m[14]);
}

float lengthOf(const slm::vec3& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

bool isFinite(const slm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Red ends in the highest of the three bytes: 255, 128, 0 gives 0xFF8000. The mask keeps the top
// byte clear.
unsigned int packColor(const RGBColor& c) {
    return static_cast<unsigned int>((c.r * 256 + c.g) * 256 + c.b) & 0xFFFFFFu;
}

core::String themeFile(int theme, const char* name) {
    char text[64];
    std::snprintf(text, sizeof text, "Themes/Theme%d/%s", theme, name);
    return core::String(text);
}

// The material of the first submesh, made when it has none.
render::Material* materialOf(render::Mesh* mesh) {
    render::Appearance* appearance = mesh->getAppearance(0);
    if (!appearance)
        return nullptr;
    if (!appearance->material)
        appearance->material = new ("Game::Load", __LINE__) render::Material();
    return appearance->material;
}

void drawNode(render::Node* node, const slm::mat4& matrix) {
    render::Graphics3D* graphics = gameRenderer;
    graphics->currentScope = 0xFFFF;
    node->render(graphics, &matrix, 0xFFFF);
}

void useCamera(render::Camera* camera) {
    gameRenderer->setCamera(camera, *camera->getCompositeTransform());
}

} // namespace

Game::Game()
    : speedLineTimer(0.0f), running(false), frameFactor(0.05f), levelTime(0), restartedInFade(false),
      lowStartReported(-1) {
    // The order matters: the player takes the input, the camera takes the player's transform, and
    // the input is tied to two controls that exist only once the UI does.
    input = new ("Game::Game", __LINE__) Input();
    player = new ("Game::Game", __LINE__) Player(input);
    level = new ("Game::Game", __LINE__) Level();
    camera = new ("Game::Game", __LINE__) Camera(player->transform);
    ui = new ("Game::Game", __LINE__) UI();
    input->Init(ui->steeringKnob, ui->pauseButton);
}

Game::~Game() {
    ui = nullptr;
    backdrop = nullptr;
    speedLines = nullptr;
    secondaryLight = nullptr;
    primaryLight = nullptr;
    level = nullptr;
    player = nullptr;
    input = nullptr;
    camera = nullptr;
    world = nullptr;
}

// The world member serves only as a holder for each file here; Enter replaces it with the theme
// world. The player also receives two of the level's sprites, so the level must exist already.
void Game::Load() {
    world = LoadWorld(core::String("Misc/speedlines.m3g"));
    speedLines = GetChildMesh(world, 0);
    speedLines->getAppearance(0)->compositingMode->setBlending(render::CompositingMode::ALPHA_ADD);

    world = LoadWorld(core::String("Misc/dog2.m3g"));
    player->Initialize(GetChildGroupMesh(world, 0), level->dogShadowSprite, level->smokeSprite);
}

slm::mat4 Game::LightTransform(const slm::vec3& direction, const slm::vec3& fallback) {
    slm::vec3 d = direction;
    float length = lengthOf(d);
    // Written as a negated comparison so that a NaN length also selects the fallback, which must
    // itself have a length.
    if (!isFinite(d) || !(length > 1.0e-6f)) {
        d = fallback;
        length = lengthOf(d);
    }
    // A light straight up or down has no side against the vertical: it turns about z.
    const slm::vec3 n(d.x / length, d.y / length, d.z / length);
    // Looking along the up vector leaves no sideways axis, because the cross product is zero. For
    // (0, -1, 0) both tests hold and z becomes the up vector.
    const bool vertical = std::fabs(n.x) < 1.0e-4f && std::fabs(n.z) < 1.0e-4f;
    return slm::lookAt(slm::vec3(0.0f, 0.0f, 0.0f), d, vertical ? slm::vec3(0.0f, 0.0f, 1.0f) : UP);
}

// Finds the lights by their position among the world's children, so it must run after the theme
// world is loaded and relies on the order of nodes in that file.
void Game::LightLevel(int index, int theme) {
    secondaryLight = GetChildLight(world, 2);
    primaryLight = GetChildLight(world, 3);
    struct Setting {
        render::Light* light;
        RGBColor color;
        slm::vec3 direction;
        slm::vec3 fallback;
        float intensity;
    };
    const Setting settings[2] = {
        {primaryLight, levelInfo->primaryLightColors[index], levelInfo->primaryLightDirections[index],
         PRIMARY_DIRECTION, theme == 4 ? 2.5f : 1.1f},
        {secondaryLight, levelInfo->secondaryLightColors[index], levelInfo->secondaryLightDirections[index],
         SECONDARY_DIRECTION, theme == 4 ? 0.8f : 0.6f}};
    for (const Setting& s : settings) {
        if (!s.light)
            continue;
        s.light->color = packColor(s.color);
        s.light->setTransform(LightTransform(s.direction, s.fallback));
        // Fixed values replace the file's own translation and orientation, so the direction set
        // above does not mix with them.
        s.light->setTranslation(0.0f, 0.0f, 0.0f);
        s.light->setOrientation(0.0f, 1.0f, 1.0f, 1.0f);
        s.light->intensity = s.intensity;
    }
}

// Serves both the first entry and every restart, so it must leave nothing of the previous run
// behind. The current level has to be a valid index, as the theme lookup does not check it.
void Game::Enter() {
    render::Graphics3D* graphics = gameRenderer;
    running = false;

    useCamera(camera->screenCamera);
    // The loading picture is drawn in screen space, hence the switch of cameras around it; it
    // comes before the slow work that follows.
    ui->ShowLoading();
    useCamera(camera->perspectiveCamera);

    const int index = GameSettings::currentLevel;
    const int theme = levelInfo->themes[index];
    // The world being replaced goes first, so that two never share the pool.
    world = nullptr;
    // These belong to the old world too, and a reference kept here would hold them in memory while
    // the next world loads.
    primaryLight = nullptr;
    secondaryLight = nullptr;
    backdrop = nullptr;
    world = LoadWorld(themeFile(theme, "world.m3g"));
    world->activeCamera = camera->perspectiveCamera;
    LightLevel(index, theme);

    // Only the world's lights light the level.
    graphics->settings.defaultLight = false;
    graphics->defaultLight = nullptr;

    backdrop = GetChildMesh(world, 4);
    level->LoadLevel(index);

    // Every part drawn once, so that its buffers reach the device; the frame shows the
    // cleared screen.
    graphics->bindTarget();
    for (int i = 0; i < level->parts.size; ++i)
        level->parts[i]->Render();
    graphics->clear(nullptr);
    graphics->releaseTarget();

    // The level is loaded by now, so the dog can be placed in it. One short update then settles
    // the dog before the camera takes over its transform.
    player->Reset(level);
    const float step = PRIMING_STEP;
    const float frames = 1.0f;
    player->Update(fade, level, step, frames, levelTime);
    // Clears the forward movement left by that update, so the waiting dog does not carry it along.
    player->frameStep.z = 0.0f;
    // Every restart comes back through here, so the index is remembered to log the warning once
    // and not at each fade.
    if (player->transform.m[13] < FALL_HEIGHT && lowStartReported != index) {
        lowStartReported = index;
        core::Debug::log(core::Debug::LEVEL_WARNING,
                         "Game: the start of level %d lies below the fall height\n", index + 1);
    }

    camera->Reset(player->transform);

    Sprite* pause = ui->pauseButton->image;
    pause->SetScale(pause->baseScale);
    pause->SetPosition(pause->x, pause->y);

    // The second argument numbers the medal: 1 gold, 2 silver, 3 bronze, as in Update.
    ui->SetTargetTime(levelInfo->times[index].gold, 1);

    if (index < LevelInfo::MAX_LEVELS && levelInfo->hasTutorial[index]) {
        // Scale times cell height is a hundredth of the screen height for any font: a screen 640
        // high with cells 32 high gives 0.2.
        const float scale = static_cast<float>(GameSettings::screenHeight) / gameFont->cellHeight * 0.01f;
        core::Vector<core::Ref<Tutorial>>& hints = levelInfo->tutorials[index];
        for (int i = 0; i < hints.size; ++i)
            for (int j = 0; j < hints[i]->lines.size; ++j)
                hints[i]->lines[j]->SetScale(scale);
    }

    speedLineTimer = 0.0f;
}

// At 255 per second the alpha needs about one second up, holds for 0.3 and takes another second
// down, in time slowed by the divisor.
void Game::StartFade() {
    fade.alpha = 0.0f;
    fade.speed = 255;
    fade.direction = 1;
    fade.hold = 0.3f;
    fade.active = true;
    fade.peak = false;
}

// The peak lasts through the whole fall of the fade, so the flag must be set or UpdateRestarts
// would enter the level again on the next update.
void Game::Restart() {
    if (fade.peak)
        restartedInFade = true;
    levelTime = 0;
    gameEngine->CurrentScreen()->Enter();
}

bool Game::UpdateRestarts() {
    bool smooth = true;
    if (!fade.active)
        restartedInFade = false;
    // At most one restart at the peak of a fade, so a start below the fall height
    // cannot restart the level in every update.
    const bool peak = fade.peak && !restartedInFade;

    // A fall first starts the fade and then waits: the level restarts only in a later update, when
    // the peak is reached. Until then the dog stays marked as fallen out.
    if (player->transform.m[13] < FALL_HEIGHT) {
        player->fellOut = true;
        if (!fade.active)
            StartFade();
        if (peak) {
            player->fellOut = false;
            running = false;
            smooth = false;
            Restart();
        }
    } else if (input->IsKeyDown('R')) {
        // The key restarts at once, without a fade, and only while the dog is above the fall
        // height.
        player->fellOut = false;
        running = false;
        player->Reset(level);
        Restart();
    }

    // Tests the flag afresh instead of using the peak computed above, because a fall may have
    // restarted the level in this same call. It starts no fade itself and waits for one already
    // running.
    if (player->restartRequested && fade.peak && !restartedInFade) {
        levelTime = 0;
        running = false;
        player->Reset(level);
        camera->roll = 0.0f;
        smooth = false;
        restartedInFade = true;
        gameEngine->CurrentScreen()->Enter();
    }
    return smooth;
}

void Game::UpdateSpeedLines() {
    render::Material* material = materialOf(speedLines);
    if (player->boneCollected) {
        if (material)
            material->setDiffuseColor(0xFFFFFFFFu);
        speedLineTimer = SPEED_LINE_TIME;
        // Consumes the event, so one bone starts the timer once.
        player->boneCollected = false;
    }
    if (speedLineTimer > 0.0f) {
        // Uses frameFactor, which the time divisor does not touch, so slow motion leaves the
        // effect at its normal pace.
        speedLineTimer -= frameFactor * 0.005f;
        const float t = speedLineTimer;
        // Sine and cosine make width and height pulse in opposition, each between 0.9 and 1.7.
        speedLines->setScale(0.9f + 0.8f * std::fabs(std::cos(40.0f * t)),
                             0.9f + 0.8f * std::fabs(std::sin(40.0f * t)), 1.0f);
        // The last step may end below 0; the lines are no longer drawn then.
        const int alpha = std::min(std::max(static_cast<int>(t * 510.0f), 0), 255);
        // Alpha sits in the top byte here, unlike the sprite colour in Fade. It fades with the
        // timer: 0.2 seconds left gives about 102.
        if (material)
            material->setDiffuseColor((static_cast<unsigned int>(alpha) << 24) | 0xFFFFFFu);
    }
}

void Game::UpdateKeys() {
    if (input->IsKeyPressed('L'))
        for (int i = 0; i < levelInfo->firstMissingLevel - 1; ++i)
            levelInfo->Save(i, true);
    // Changes by one in each update while the key is held. K stops at 1, which keeps the division
    // in Update away from zero.
    if (input->IsKeyDown('M'))
        ++gameTimeDivisor;
    else if (input->IsKeyDown('K') && gameTimeDivisor > 1)
        --gameTimeDivisor;
}

void Game::UpdateFinishPanel() {
    for (int i = 0; i < ui->buttons.size; ++i) {
        Button* button = ui->buttons[i];
        if (!button->Update(input->touches))
            continue;
        if (button->name == core::String("RETRY")) {
            gameEngine->SwitchScreen(GameEngine::GAME, GameEngine::MUSIC_KEEP);
        } else if (button->name == core::String("PLAY")) {
            // Indexes start at 0, so 19 is the twentieth level; finishing it leads to the credits,
            // any other back to the level selection.
            if (GameSettings::currentLevel == LAST_LEVEL) {
                GameSettings::endingReached = 1;
                gameEngine->SwitchScreen(GameEngine::CREDITS, GameEngine::MUSIC_RESTART);
            } else {
                GameSettings::endingReached = 0;
                gameEngine->SwitchScreen(GameEngine::LEVELSELECT, GameEngine::MUSIC_RULE);
            }
            player->finishPanel = false;
        }
    }
}

// Input is refreshed before anything reads it, and restarts are decided after the dog has moved
// but before the camera follows.
void Game::Update(float, float seconds) {
    if (GameSettings::levelTimerReset) {
        levelTime = 0;
        GameSettings::levelTimerReset = 0;
    }
    // With a frame of 0.1 s and a divisor of 2, capped is 0.05, frameFactor 3 and step 0.025.
    const float capped = seconds > MAX_STEP ? MAX_STEP : seconds;
    frameFactor = capped * 60.0f;
    const float step = capped / static_cast<float>(gameTimeDivisor);

    input->Update();

    const core::String clip = player->animation.GetCurrentName();
    // After the start signal the dog still plays its first take-off clip; movement and clock wait
    // until that clip is over.
    const bool playing = running && !(clip == core::String("IDLE_RUN_1")) && !(clip == core::String("IDLE"));
    const int index = GameSettings::currentLevel;
    if (playing) {
        player->Update(fade, level, step, frameFactor, levelTime);
        // The clock holds whole milliseconds and drops the fraction: a step of 1/60 s adds 16. It
        // stands still once the dog has finished.
        if (!player->finished)
            levelTime = static_cast<int>(static_cast<float>(levelTime) + step * 1000.0f);
        const LevelTimes& times = levelInfo->times[index];
        // The comparisons are strict, so reaching the gold time exactly already shows silver.
        // After the bronze time the last target stays.
        if (levelTime < times.gold)
            ui->SetTargetTime(times.gold, 1);
        else if (levelTime < times.silver)
            ui->SetTargetTime(times.silver, 2);
        else if (levelTime < times.bronze)
            ui->SetTargetTime(times.bronze, 3);
    } else {
        const int time = player->animation.Update(step * 2.0f);
        if (player->model)
            player->model->animate(time);
    }

    // A clock of 83456 gives s = 83, shown as 1 minute, 23 seconds and 45 hundredths.
    const int s = static_cast<int>(static_cast<float>(levelTime) * 0.001f);
    ui->minutes = s / 60;
    ui->seconds = s % 60;
    ui->hundredths = static_cast<int>(static_cast<float>(levelTime - s * 1000) * 0.1f);

    if (backdrop) {
        const slm::vec3 eye = camera->Position();
        // Moves along with the camera at a fixed distance in y and z, so the dog never gets nearer
        // to it.
        backdrop->setTranslation(15.0f, eye.y - 36.0f, eye.z + 120.0f);
    }

    // Runs before the fade advances, so it sees the peak set by the previous update, while the
    // cover is still full.
    const bool smooth = UpdateRestarts();
    camera->Update(*player, frameFactor, smooth);
    camera->UpdateHeight(*level);
    fade.Update(step);
    UpdateSpeedLines();
    UpdateKeys();

    if (input->IsKeyPressed('E') || ui->pauseButton->Update(input->touches)) {
        player->finishPanel = false;
        // Taken before the switch, while this screen still has its scene in place.
        TakeSnapshot();
        gameEngine->SwitchScreen(GameEngine::PAUSE_MENU, GameEngine::MUSIC_KEEP);
    }

    if (player->finishPanel)
        UpdateFinishPanel();

    // Comes last, so the dog moves in the next update at the earliest. The three clips are queued
    // in playing order.
    if ((input->IsKeyDown('W') || input->touches.size > 0) && !running) {
        running = true;
        player->animation.Queue(core::String("IDLE_RUN_1"), 0);
        player->animation.Queue(core::String("IDLE_RUN_2"), 0);
        player->animation.Queue(core::String("RUN"), 0);
    }
}

void Game::DrawScene(bool withOffsets) {
    static const slm::mat4 identity(1.0f);
    if (world)
        drawNode(world, identity);
    // A copy, so the collision offsets reach the level's drawing but leave the dog's transform
    // alone.
    slm::vec3 p = positionOf(player->transform);
    if (withOffsets && player->frontHit) {
        p.y += player->collisionOffsetY;
        p.z += player->collisionOffsetZ;
    }
    level->Render(frameFactor, p, player->speed, player->speedCap, player->boneCollected);
    player->Render(frameFactor);
}

void Game::TakeSnapshot() {
    render::Graphics3D* graphics = gameRenderer;
    render::Texture2D* snapshot = gameEngine->snapshotTexture;
    const int size = GameSettings::renderTargetSize;
    graphics->bindTarget();
    graphics->setViewport(size, size);
    DrawScene(false);
    // Draws still waiting in the batchers would be missing from the copy.
    graphics->flushBatchers();
    graphics->copyFramebufferToTexture(snapshot->getGLName(), snapshot->format, size, size);
    graphics->releaseTarget();
    // The viewport was shrunk to the square texture; without this the following frames would be
    // drawn at that size.
    graphics->setViewport(GameSettings::screenWidth, GameSettings::screenHeight);
}

void Game::Render() {
    render::Graphics3D* graphics = gameRenderer;
    const int w = GameSettings::screenWidth;
    const int h = GameSettings::screenHeight;

    DrawScene(true);

    useCamera(camera->screenCamera);
    if (speedLineTimer > 0.0f) {
        // Starting from the camera's own transform keeps the mesh in front of it at mid-screen.
        // The size follows the screen height: 26 at 640, 52 at 1280.
        const slm::mat4 placement =
            *camera->screenCamera->getCompositeTransform() *
            slm::translate(slm::vec3(static_cast<float>(w / 2), static_cast<float>(h / 2), -200.0f)) *
            slm::scale(static_cast<float>(h) / 640.0f * 26.0f) * *speedLines->getCompositeTransform();
        drawNode(speedLines, placement);
    }

    const int index = GameSettings::currentLevel;
    if (index >= 0 && index < LevelInfo::MAX_LEVELS && levelInfo->hasTutorial[index]) {
        const float z = player->transform.m[14];
        core::Vector<core::Ref<Tutorial>>& hints = levelInfo->tutorials[index];
        // A hint shows only while the dog's z lies strictly between its position and its end.
        for (int i = 0; i < hints.size; ++i)
            if (static_cast<float>(hints[i]->position) < z && static_cast<float>(hints[i]->end) > z)
                ui->DrawTutorialText(*hints[i]);
    }

    ui->Render(player->finished);

    // Drawn after the HUD and the hints, so that the fade covers them as well.
    if (fade.active)
        drawNode(fade.sprite, fade.matrix);

    // DrawScene sets no camera of its own, so the next frame and the pause snapshot depend on this
    // one being back in place.
    graphics->setCamera(camera->perspectiveCamera, *camera->perspectiveCamera->getCompositeTransform());
}
