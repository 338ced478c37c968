/*
 * Builds the game's long-lived objects in two stages and then drives the current screen.
 * Construction mounts the content folders and makes the engine and the sound; createDevice, once
 * there is a renderer, makes the assets, the font, the level catalogue and the screens. update
 * advances a millisecond clock and hands it to the current screen, and render draws that screen
 * between bindTarget and releaseTarget. Both go through engine->CurrentScreen(), so createDevice
 * has to add and select a screen before the first frame.
 */
#include "MyApplication.h"

#include "Game.h"
#include "GameSettings.h"
#include "Globals.h"
#include "Text.h"
#include "audio/IAudioManager.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "hal/System.h"
#include "render/Graphics3D.h"
#include "screens/Credits.h"
#include "screens/Ending.h"
#include "screens/Levelselect.h"
#include "screens/MainMenu.h"
#include "screens/Map.h"
#include "screens/PauseMenu.h"

#include <cmath>

MyApplication::MyApplication() : totalMilliseconds(0) {
    Init(nullptr);
}

MyApplication::MyApplication(audio::IAudioManager* audioManager) : totalMilliseconds(0) {
    Init(audioManager);
}

// Shared by both constructors; a null audioManager selects the SoundManager constructor that takes
// no argument.
void MyApplication::Init(audio::IAudioManager* audioManager) {
    deviceCreated = false;
    core::FileSystem* fileSystem = core::FileSystem::get();
    // The folder names are appended as they are, so the directory has to end in a separator.
    const core::String directory = HAL::getCurrentDirectory();
    fileSystem->addArchive(new ("MyApplication::MyApplication", __LINE__)
                               core::FileArchive(directory + core::String("Media/"), true),
                           core::String(""));
    fileSystem->addArchive(new ("MyApplication::MyApplication", __LINE__)
                               core::FileArchive(directory + core::String("Sound/"), false),
                           core::String(""));

    engine = new ("MyApplication::MyApplication", __LINE__) GameEngine();
    gameEngine = engine;

    if (audioManager)
        sound = new ("MyApplication::MyApplication", __LINE__) SoundManager(audioManager);
    else
        sound = new ("MyApplication::MyApplication", __LINE__) SoundManager();
    soundManager = sound;
}

MyApplication::~MyApplication() {
    assets = nullptr;
    levels = nullptr;
    font = nullptr;
    sound = nullptr;
    engine = nullptr;
}

template <class Draw> void MyApplication::Frame(render::Graphics3D* graphics, Draw draw) {
    graphics->bindTarget();
    draw();
    graphics->releaseTarget();
}

void MyApplication::createDevice(render::Graphics3D* graphics) {
    gameRenderer = graphics;

    assets = new ("MyApplication::createDevice", __LINE__) Assets();

    font = new ("MyApplication::createDevice", __LINE__) Font(core::String("Misc/font2.xml"));
    font->letterSpacing = -2.5f;
    // The global is set before Measure runs, just as levelInfo is set before Load below.
    gameFont = font;
    font->Measure();

    levels = new ("MyApplication::createDevice", __LINE__) LevelInfo();
    levelInfo = levels;
    levels->Load();

    engine->Set();

    engine->AddScreen(new ("MyApplication::createDevice", __LINE__) MainMenu());
    engine->SwitchScreen(GameEngine::MAIN_MENU, GameEngine::MUSIC_RULE);

    // The one loading frame: the text "Loading" at the screen's centre.
    core::Ref<Text> loading =
        new ("MyApplication::createDevice", __LINE__) Text(core::String("Loading"), true);
    // Makes one font cell 15% of the screen height: at height 800 and a cell of 40 the scale is 20
    // * 0.15 = 3, and 40 * 3 = 120.
    loading->SetScale(static_cast<float>(GameSettings::screenHeight) / static_cast<float>(font->cellHeight) *
                      0.15f);
    loading->SetPosition(static_cast<float>(GameSettings::screenWidth / 2),
                         static_cast<float>(GameSettings::screenHeight / 2));
    // Drawn before the remaining screens are built, so their constructors run after the loading
    // frame.
    Frame(graphics, [&loading] { loading->Render(false); });

    engine->AddScreen(new ("MyApplication::createDevice", __LINE__) Game());
    engine->AddScreen(new ("MyApplication::createDevice", __LINE__) Map());
    engine->AddScreen(new ("MyApplication::createDevice", __LINE__) Levelselect());
    engine->AddScreen(new ("MyApplication::createDevice", __LINE__) PauseMenu());
    engine->AddScreen(new ("MyApplication::createDevice", __LINE__) Credits());
    engine->AddScreen(new ("MyApplication::createDevice", __LINE__) Ending());

    loading = nullptr;
}

int MyApplication::StepMilliseconds(float seconds) {
    // The float nearest 0.018 gives 17.9999992 ms, which truncation alone would turn into 17; the
    // added 0.001 lifts it over 18. A real fraction is dropped: 0.0167 s counts as 16.
    return static_cast<int>(std::trunc(static_cast<double>(seconds) * 1000.0 + 0.001));
}

bool MyApplication::update(float seconds) {
    totalMilliseconds += StepMilliseconds(seconds);
    engine->CurrentScreen()->Update(static_cast<float>(totalMilliseconds), seconds);
    // Ticked after the screen, so sounds the screen has just started are already known to the
    // manager.
    sound->manager->update();
    return true;
}

void MyApplication::render(render::Graphics3D* graphics) {
    Frame(graphics, [this] { engine->CurrentScreen()->Render(); });
}

void MyApplication::lostDevice() {}

void MyApplication::resetDevice(render::Graphics3D*) {}

void MyApplication::activate(bool) {}

void MyApplication::resize(int, int) {}
