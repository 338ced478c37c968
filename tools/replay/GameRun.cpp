/*
 * Drives the real application without a display or sound: Start builds the engine, graphics and
 * application, EnterLevel switches to the level screen, and each Frame call sets keys, updates and
 * renders once. A wrapper placed in the game's screen slot seeds the random numbers and gives
 * access to the running game. The accessors therefore need Start to have succeeded.
 */
#include "replay/GameRun.h"

#include "GameEngine.h"
#include "GameSettings.h"
#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "framework/EngineClasses.h"
#include "framework/Settings.h"
#include "hal/InputState.h"
#include "render/Font2D.h"
#include "replay/GameGlobals.h"
#include "replay/Replay.h"
#include "replay/SilentAudioManager.h"

#include <fstream>
#include <stdexcept>

namespace {

const float STEP = 1.0f / 60.0f;

} // namespace

GameRun::GameRun(const std::string& content, unsigned int randomSeed)
    : copy(content, "movra-replay-"), seed(randomSeed) {}

// The references are dropped before the engine classes they depend on are shut down, and the
// globals are cleared last. The copy is a member, so its folder goes only after this body has
// finished.
GameRun::~GameRun() {
    if (started) {
        seeded = nullptr;
        app = nullptr;
        graphics = nullptr;
        core::engineGlobals->defaultFont = nullptr;
        framework::deInitEngineClasses();
        forgetGameGlobals();
    }
}

void GameRun::WriteMap(int index, const std::vector<unsigned char>& map) {
    // Files are numbered from 1 and indexes from 0: index 0 writes level1.map.
    const std::string path = copy.Root() + "Media/Levels/level" + std::to_string(index + 1) + ".map";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(map.data()), static_cast<std::streamsize>(map.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

void GameRun::Start() {
    copy.Enter();
    framework::Settings settings;
    settings.poolSize = 20971520;
    settings.system.console = false;
    framework::initEngineClasses(&settings);
    // Set only once the engine is up, so the destructor does not shut down one that never started.
    started = true;
    core::engineGlobals->debug->levelMask = core::Debug::LEVEL_ERROR | core::Debug::LEVEL_WARNING;
    graphics = new ("GameRun::Start", __LINE__) headless::RecordingGraphics3D();
    graphics->settings.setDefaults();
    graphics->settings.showStatistics = false;
    graphics->settings.logFps = false;
    graphics->useHeadlessTextures();
    app = new ("movra3DMain", __LINE__) MyApplication(new SilentAudioManager());
    app->createDevice(graphics);
    app->deviceCreated = true;

    GameEngine& engine = *app->engine;
    seeded = new ("GameRun::Start", __LINE__) SeededScreen(engine.screens[GameEngine::GAME], seed);
    // From here a switch to GAME reaches the wrapper, which holds the original screen.
    engine.screens[GameEngine::GAME] = seeded.get();
}

void GameRun::EnterLevel(int index) {
    GameSettings::currentLevel = static_cast<signed char>(index);
    frame = 0;
    app->engine->SwitchScreen(GameEngine::GAME, GameEngine::MUSIC_KEEP);
}

// All four keys are set on every call, so a key missing from the mask is released: mask 9 holds W
// and N and lets go of A and D.
void GameRun::Frame(unsigned char keys) {
    HAL::InputState* input = HAL::getInputState();
    for (int bit = 0; bit < 4; ++bit)
        input->setKey(Replay::KEY_CODES[bit], (keys & (1 << bit)) != 0);
    app->update(STEP);
    app->render(graphics);
    ++frame;
    // The recorded calls are dropped after each frame, or they would pile up over a long run.
    graphics->calls.clear();
    graphics->renders.clear();
}

Game& GameRun::GetGame() const {
    return *static_cast<Game*>(seeded->screen.get());
}

Player& GameRun::GetPlayer() const {
    return *GetGame().player;
}

LevelInfo& GameRun::Levels() const {
    return *app->levels;
}

int GameRun::Entries() const {
    return seeded->entries;
}

bool GameRun::Lost() const {
    const Game& game = GetGame();
    const Player& player = *game.player;
    const core::String clip = const_cast<Player&>(player).animation.GetCurrentName();
    return player.fellOut || player.restartRequested || game.fade.active || clip == core::String("DIE") ||
           clip == core::String("DIE_FALL") || player.transform.m[13] < Game::FALL_HEIGHT;
}
