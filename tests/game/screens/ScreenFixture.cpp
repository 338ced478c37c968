/*
 * Builds and removes the surroundings that the screen tests share: a temporary media directory, a
 * headless engine, recording audio, an empty level catalogue and an engine filled with recording
 * screens. Tests add levels, then use touch, release and click to set the input that frame() hands
 * to the current screen. Audio calls and screen entries go into one log in the order they happen,
 * and songCalls() picks the song calls out of it for comparison with songRestart().
 */
#include "ScreenFixture.h"

#include "TitleSceneFile.h"
#include "hal/InputState.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace screens_test {

namespace fs = std::filesystem;

namespace {

// Paths below Media, all within Misc because that is the only subdirectory SetUp creates. The
// title scene is missing from the list since SetUp generates it.
const char* const MEDIA_FILES[] = {
    "Misc/font2.xml",      "Misc/font2.png",         "Misc/levelselecticons.png",
    "Misc/levelicons.png", "Misc/mainmenuicons.png", "Misc/map_background.png",
    "Misc/map.png",        "Misc/Background.png"};

} // namespace

void ScreenFixture::SetUp() {
    GameSettings::currentLevel = 0;
    GameSettings::currentLevelGroup = 0;

    std::string pattern = (fs::temp_directory_path() / "movra-screens-XXXXXX").string();
    // mkdtemp replaces the X characters inside pattern itself, so media can only be taken from it
    // afterwards.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    media = pattern;
    fs::create_directories(media + "/Misc");
    for (const char* name : MEDIA_FILES)
        fs::copy_file(std::string(MOVRA_GAME_DIR) + "/Media/" + name, media + "/" + name);

    headlessEngine = std::make_unique<headless::HeadlessEngine>();
    gameRenderer = headlessEngine->getGraphics();
    {
        const std::vector<unsigned char> scene = titleSceneBytes(gameRenderer);
        std::ofstream out(media + "/Misc/start.m3g", std::ios::binary);
        out.write(reinterpret_cast<const char*>(scene.data()), static_cast<std::streamsize>(scene.size()));
    }
    // Mounted once the directory is complete and before Assets and Font are created, as the font
    // is opened by a path relative to the mounted media.
    headless::HeadlessEngine::mount(media.c_str(), true);
    headless::HeadlessEngine::mount(MOVRA_GAME_DIR "/Sound", false);

    manager = new movra_test::RecordingAudioManager(&log);
    sound = new SoundManager(manager);
    soundManager = sound;
    assets = new Assets();
    font = new Font(core::String("Misc/font2.xml"));
    font->letterSpacing = -2.5f;
    gameFont = font;
    font->Measure();
    levels = new LevelInfo();
    levels->firstMissingLevel = 1;
    levelInfo = levels;

    engine = new GameEngine();
    gameEngine = engine;
    // The index given to each screen is its slot, which is why entering MAP is logged as
    // "Enter(2)".
    for (int i = 0; i < GameEngine::SCREEN_COUNT; ++i)
        engine->AddScreen(new RecordingScreen(&log, i));
    engine->current = GameEngine::MAIN_MENU;
    release();
    log.clear();
}

// Releases in roughly the reverse order of SetUp: each global is cleared ahead of the fixture's
// own reference, and the headless engine goes after the objects that used it. media is empty if no
// directory could be made, and then nothing is removed.
void ScreenFixture::TearDown() {
    gameEngine = nullptr;
    engine = nullptr;
    levelInfo = nullptr;
    levels = nullptr;
    gameFont = nullptr;
    font = nullptr;
    assets = nullptr;
    soundManager = nullptr;
    sound = nullptr;
    gameRenderer = nullptr;
    headlessEngine.reset();
    if (!media.empty())
        fs::remove_all(media);
}

// The catalogue is a set of parallel arrays, so every one of them gets exactly one entry per
// level; leaving one out would shift the later levels. firstMissingLevel counts from 1: with three
// levels it is 4.
void ScreenFixture::addLevel(const Level& level) {
    LevelTimes times;
    times.record = level.record;
    times.gold = level.gold;
    times.silver = level.silver;
    times.bronze = level.bronze;
    levels->times.push_back(times);
    LevelGoldenBones bones;
    for (bool b : level.goldenBones)
        bones.collected.push_back(b);
    levels->goldenBones.push_back(bones);
    levels->themes.push_back(static_cast<char>(level.theme));
    levels->levelGroups.push_back(static_cast<char>(level.group));
    levels->names.push_back(core::String("Level"));
    levels->unlocked.push_back(level.unlocked);
    levels->primaryLightColors.push_back(RGBColor());
    levels->secondaryLightColors.push_back(RGBColor());
    levels->primaryLightDirections.push_back(slm::vec3(0.0f, -1.0f, 0.0f));
    levels->secondaryLightDirections.push_back(slm::vec3(0.0f, -1.0f, 0.0f));
    levels->firstMissingLevel = levels->times.size + 1;
}

void ScreenFixture::addGroup(int group, int count, int locked) {
    for (int i = 0; i < count; ++i) {
        Level level;
        level.group = group;
        // The locked levels come last: with count 4 and locked 3, only i = 0 is below 1 and stays
        // unlocked.
        level.unlocked = i < count - locked;
        addLevel(level);
    }
}

// Touch positions are passed as fractions of the screen, so x = 640 on a width of 1280 becomes
// 0.5. The current screen is looked up again after Update, because a click may have switched
// screens and the new one is then drawn in the same frame.
void ScreenFixture::frame(float seconds) {
    const float x = pressX / GameSettings::screenWidth;
    const float y = pressY / GameSettings::screenHeight;
    HAL::updateTouchRecord(x, y, pressed ? 1.0f : 0.0f);
    GameState* screen = engine->CurrentScreen();
    screen->Update(0.0f, seconds);
    gameRenderer->bindTarget();
    engine->CurrentScreen()->Render();
    gameRenderer->releaseTarget();
}

void ScreenFixture::touch(float x, float y) {
    pressX = x;
    pressY = y;
    pressed = true;
}

void ScreenFixture::release() {
    pressed = false;
}

// Starts with a released frame so that the touch counts as a new press even if a finger was down
// before. The button acts in the third frame, on release.
void ScreenFixture::click(float x, float y) {
    release();
    frame();
    touch(x, y);
    frame();
    release();
    frame();
}

std::vector<std::string> ScreenFixture::songCalls() const {
    std::vector<std::string> result;
    for (const std::string& line : log) {
        const std::string::size_type open = line.find('(');
        if (open == std::string::npos || line.rfind("Enter", 0) == 0)
            continue;
        // The source number follows the bracket, and atoi stops at the comma or closing bracket:
        // "loop(7,0)" gives 7. Enter lines are skipped above because their number is a screen, not
        // a source.
        const int source = std::atoi(line.c_str() + open + 1);
        if (source >= 6)
            result.push_back(line);
    }
    return result;
}

// The expected restart is eleven calls: looping off and stop for each of sources 6 to 10, then
// song zero, source 6, started again.
std::vector<std::string> ScreenFixture::songRestart() {
    std::vector<std::string> calls;
    for (int s = 6; s <= 10; ++s) {
        calls.push_back("loop(" + std::to_string(s) + ",0)");
        calls.push_back("stop(" + std::to_string(s) + ")");
    }
    calls.push_back("play2d(6,1)");
    return calls;
}

} // namespace screens_test
