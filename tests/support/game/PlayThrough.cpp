/*
 * Drives the real game from a test, one fixed step at a time, with scripted keys and touches.
 * Start moves into the content copy, brings up the engine with either a recording renderer or a
 * window, then puts a seeded wrapper in the level screen's slot. Run sets the input due on each
 * frame and calls Frame, which updates and renders once. The framework pointer tells the two modes
 * apart throughout: it is null when headless. Start must come before EnterLevel, Run and the
 * accessors, and the destructor stops the game before it restores the global settings.
 */
#include "support/game/PlayThrough.h"

#include "Button.h"
#include "GameEngine.h"
#include "GameSettings.h"
#include "common/PngWriter.h"
#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/MemoryManager.h"
#include "framework/EngineClasses.h"
#include "framework/Framework.h"
#include "framework/Settings.h"
#include "hal/GLExtensions.h"
#include "hal/InputState.h"
#include "hal/System.h"
#include "headless/RecordingGraphics3D.h"
#include "levels/MapCompiler.h"
#include "render/Font2D.h"
#include "render/Texture2D.h"
#include "render/ogles/OGLES1_Graphics3D.h"
#include "replay/GameGlobals.h"
#include "replay/SeededScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace movra_test {

namespace {

const float STEP = 1.0f / 60.0f;

// The input block as the script left it. The window's messages carry what the X server
// does, and the other tests' windows on the same server take the focus away (the keys
// are reset) and pass under the pointer (a mouse move lets the touch go): none of that
// is the script's, so the block is put back after them.
class ScriptedInput {
public:
    explicit ScriptedInput(const HAL::InputState& state) {
        std::memcpy(lastValue, state.lastValue, sizeof lastValue);
        std::memcpy(axes, state.axes, sizeof axes);
        std::memcpy(lastId, state.lastId, sizeof lastId);
        std::memcpy(keys, state.keys, sizeof keys);
        lastKeyId = state.lastKeyId;
        lastKeyValue = state.lastKeyValue;
        // The touch list varies in length, so its elements are copied out rather than its pointer,
        // which the engine may reuse or reallocate.
        touches.assign(state.touches.data, state.touches.data + state.touches.size);
    }

    void restore(HAL::InputState& state) const {
        std::memcpy(state.lastValue, lastValue, sizeof lastValue);
        std::memcpy(state.axes, axes, sizeof axes);
        std::memcpy(state.lastId, lastId, sizeof lastId);
        std::memcpy(state.keys, keys, sizeof keys);
        state.lastKeyId = lastKeyId;
        state.lastKeyValue = lastKeyValue;
        // The list is resized before the copy so that its storage has room for every saved touch.
        // Messages may have shortened it, for instance from one touch to none.
        state.touches.resize(static_cast<int>(touches.size()));
        std::copy(touches.begin(), touches.end(), state.touches.data);
    }

private:
    float lastValue[HAL::Input::DEVICE_COUNT];
    float axes[HAL::Input::DEVICE_COUNT * HAL::Input::AXIS_COUNT];
    int lastId[HAL::Input::DEVICE_COUNT];
    unsigned char keys[HAL::InputState::KEY_BYTES];
    int lastKeyId;
    float lastKeyValue;
    std::vector<HAL::Input::TouchScreenData> touches;
};

#if defined(MOVRA_SANITIZE)
// With each block coming from malloc on its own, the sanitizer knows where it ends; blocks cut
// from one large pool would hide an overrun into a neighbour.
void* mallocHook(int bytes) {
    return std::malloc(static_cast<size_t>(bytes));
}
void freeHook(void* pointer) {
    std::free(pointer);
}
#endif

// Replaces the whole file, making missing folders first. Streams report failure through their
// state and don't throw by default, so the state is tested and turned into an exception that ends
// the test.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// The OpenGL back end, reading each presented frame back while asked to.
class CapturingGraphics : public render::OGLES1_Graphics3D {
public:
    // The pixels are read before the base class swaps, because the back buffer's contents are
    // undefined after a swap.
    void swapBuffers() override {
        if (capture) {
            const int w = GameSettings::screenWidth;
            const int h = GameSettings::screenHeight;
            // Four bytes per pixel keep every row a multiple of four, so GL's default row
            // alignment adds no padding.
            std::vector<unsigned char> bottomUp(static_cast<size_t>(w) * h * 4);
            HAL::gl.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
            frame.assign(static_cast<size_t>(w) * h * 3, 0);
            // GL returns the bottom row first, so the rows are turned over while alpha is dropped.
            // With h = 720, output row 0 comes from row 719 and output row 719 from row 0.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c)
                        frame[(static_cast<size_t>(y) * w + x) * 3 + c] =
                            bottomUp[(static_cast<size_t>(h - 1 - y) * w + x) * 4 + c];
        }
        render::OGLES1_Graphics3D::swapBuffers();
    }

    bool capture = false;
    std::vector<unsigned char> frame;
};

// CapturedFrame returns a reference, so the headless case needs an empty vector that outlives the
// call.
const std::vector<unsigned char> NO_FRAME;

// Fills in the default folder on a copy of the options. This has to happen in the initialiser
// list, since the content copy is built from the result straight away.
PlayThrough::Options withContent(PlayThrough::Options options) {
    if (options.content.empty())
        options.content = MOVRA_GAME_DIR;
    return options;
}

} // namespace

// The settings block and the other values the game changes, put back at the end.
struct PlayThrough::Saved {
    // The initialisers read the globals when the object is made, so creating a Saved is itself the
    // snapshot. A setting added here also needs its line in restore().
    signed char currentLevel = GameSettings::currentLevel;
    signed char currentLevelGroup = GameSettings::currentLevelGroup;
    unsigned char levelTimerReset = GameSettings::levelTimerReset;
    unsigned char endingReached = GameSettings::endingReached;
    int controlScheme = GameSettings::controlScheme;
    int renderTargetSize = GameSettings::renderTargetSize;
    int timeDivisor = gameTimeDivisor;
    bool secondClickSound = Button::secondClickSoundNext;

    void restore() const {
        GameSettings::currentLevel = currentLevel;
        GameSettings::currentLevelGroup = currentLevelGroup;
        GameSettings::levelTimerReset = levelTimerReset;
        GameSettings::endingReached = endingReached;
        GameSettings::controlScheme = controlScheme;
        GameSettings::renderTargetSize = renderTargetSize;
        gameTimeDivisor = timeDivisor;
        Button::secondClickSoundNext = secondClickSound;
    }
};

PlayThrough::PlayThrough() : PlayThrough(Options()) {}

// Members are initialised in the order of their declaration: options has its folder before copy
// reads it, and saved takes the globals before Start lets the game touch them.
PlayThrough::PlayThrough(const Options& chosen)
    : options(withContent(chosen)), copy(options.content, "movra-play-"), saved(new Saved()) {
    // The last argument makes this replace a driver already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

PlayThrough::~PlayThrough() {
    // The game goes first, so nothing it does while shutting down can change the settings after
    // they are put back.
    Stop();
    saved->restore();
}

// A file that can't be opened gives an empty string, not an exception.
std::string PlayThrough::TestLevelSource(const std::string& name) {
    std::ifstream in(std::string(MOVRA_SOURCE_DIR) + "/tests/game/data/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string PlayThrough::DescriptionText(const LevelDescription& d) {
    std::ostringstream x;
    // Writes one light element with three decimals per coordinate, so 0.6f becomes x="0.600". The
    // direction must point to three floats.
    auto light = [&x](const char* element, const float* direction, const char* color) {
        char text[200];
        std::snprintf(text, sizeof text, "    <%s %s x=\"%.3f\" y=\"%.3f\" z=\"%.3f\" />\n", element, color,
                      direction[0], direction[1], direction[2]);
        x << text;
    };
    x << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n<level>\n";
    x << "    <name value=\"" << d.name << "\" />\n";
    x << "    <levelGroup value=\"" << d.group << "\" />\n";
    x << "    <times>\n        <gold value=\"" << d.gold << "\" />\n        <silver value=\"" << d.silver
      << "\" />\n        <bronze value=\"" << d.bronze << "\" />\n        <record value=\"" << d.record
      << "\" />\n    </times>\n    <bones>\n";
    // One entry is written for each golden bone, all with the value false; a count of 0 leaves the
    // list empty.
    for (int i = 0; i < d.goldenBones; ++i)
        x << "        <bone value=\"false\" />\n";
    x << "    </bones>\n";
    light("primarylight", d.primary, "r=\"255\" g=\"250\" b=\"240\"");
    light("secondarylight", d.secondary, "r=\"200\" g=\"200\" b=\"255\"");
    x << "    <theme value=\"" << d.theme << "\" />\n";
    x << "    <unlocked value=\"" << (d.unlocked ? "true" : "false") << "\" />\n</level>\n";
    return x.str();
}

// The index counts from 0 and the file names from 1, so index 0 writes Levels/level1.map and
// level1.xml. Compiling comes before any writing: if it throws, the copied level files are still
// untouched.
void PlayThrough::WriteLevel(int index, const std::string& source, const LevelDescription& description) {
    const std::string name = "Levels/level" + std::to_string(index + 1);
    const std::vector<unsigned char> map = MapCompiler::compile(source, name + ".txt");
    writeBytes(MediaPath(name + ".map"), std::string(map.begin(), map.end()));
    writeBytes(MediaPath(name + ".xml"), DescriptionText(description));
}

// Builds the pieces directly and makes no Framework. The null framework pointer is what later
// sends Frame, Capture and Stop down their headless paths.
void PlayThrough::StartHeadless() {
    framework::Settings settings;
    // 20 * 1024 * 1024 bytes, the same as in StartWindow, so both modes run within the same pool
    // size.
    settings.poolSize = 20971520;
    settings.system.console = false;
#if defined(MOVRA_SANITIZE)
    // With keepPool set the hooks stay out, and allocations go through the pool whose peak
    // PoolPeak reports.
    if (!options.keepPool) {
        settings.allocHook = &mallocHook;
        settings.freeHook = &freeHook;
    }
#endif
    framework::initEngineClasses(&settings);
    core::engineGlobals->debug->levelMask = core::Debug::LEVEL_ERROR | core::Debug::LEVEL_WARNING;
    // The local reference keeps the renderer alive until the graphics member holds it too.
    core::Ref<headless::RecordingGraphics3D> recording =
        new ("PlayThrough::StartHeadless", __LINE__) headless::RecordingGraphics3D();
    recording->settings.setDefaults();
    recording->settings.showStatistics = false;
    recording->settings.logFps = false;
    recording->useHeadlessTextures();
    graphics = recording.get();
    app = new ("movra3DMain", __LINE__) MyApplication();
    // The device is created by hand here, while StartWindow leaves the application to the
    // Framework.
    app->createDevice(graphics);
    app->deviceCreated = true;
}

void PlayThrough::StartWindow() {
    // As the program's start does, with a renderer that can read its frames back.
    framework::Settings settings;
    settings.display.width = GameSettings::screenWidth;
    settings.display.height = GameSettings::screenHeight;
    settings.system.minFrameTime = 1.0f / 60.0f;
    settings.renderer.showStatistics = false;
    settings.renderer.logFps = false;
    settings.system.console = false;
    settings.renderer.batcherShift = 10;
    settings.poolSize = 20971520;
#if defined(MOVRA_SANITIZE)
    if (!options.keepPool) {
        settings.allocHook = &mallocHook;
        settings.freeHook = &freeHook;
    }
#endif
    framework = new framework::Framework(settings);
    // Capture and CapturedFrame cast the graphics member to this class whenever framework is set,
    // so no other renderer may be used here.
    CapturingGraphics* window = new ("movra3DMain", __LINE__) CapturingGraphics();
    window->type = render::Graphics3D::TYPE_OPENGL;
    graphics = window;
    framework->setGraphics3D(window);
    app = new ("movra3DMain", __LINE__) MyApplication();
    framework->setApp(app);
}

void PlayThrough::Start() {
    // The working directory changes before the engine starts, so content opened by relative path
    // comes from the copy, including levels written by WriteLevel.
    copy.Enter();
    if (options.backend == OPENGL)
        StartWindow();
    else
        StartHeadless();
    started = true;
    GameEngine& engine = Engine();
    // The wrapper holds the real level screen and takes its slot in the engine's table. Switching
    // to GAME therefore passes through it, which lets it seed and count each entry; GetGame
    // reaches the real screen behind it.
    seeded =
        new ("PlayThrough::Start", __LINE__) SeededScreen(engine.screens[GameEngine::GAME], options.seed);
    engine.screens[GameEngine::GAME] = seeded.get();
}

// Does nothing without a completed Start. References to engine objects are dropped first, while
// the engine that allocated them still runs; the engine itself is taken down after them.
void PlayThrough::Stop() {
    if (!started)
        return;
    started = false;
    seeded = nullptr;
    app = nullptr;
    graphics = nullptr;
    // This global reference holds an engine object as well, so it must go while engineGlobals
    // still exists.
    core::engineGlobals->defaultFont = nullptr;
    if (framework) {
        delete framework;
        framework = nullptr;
    } else {
        framework::deInitEngineClasses();
    }
    forgetGameGlobals();
}

// The level is chosen before the switch, so the screen finds it on entry. The frame count restarts
// here, which makes the script's frame numbers relative to this entry.
void PlayThrough::EnterLevel(int index) {
    GameSettings::currentLevel = static_cast<signed char>(index);
    frame = 0;
    Engine().SwitchScreen(GameEngine::GAME, GameEngine::MUSIC_KEEP);
}

void PlayThrough::SetKey(int key, bool down) {
    HAL::getInputState()->setKey(key, down);
}

void PlayThrough::Touch(float x, float y) {
    // The input state holds touches as fractions of the screen: at a width of 1280, x = 640 is
    // stored as 0.5. The last argument is 1 for a touch that is down and 0 for its release.
    HAL::updateTouchRecord(x / GameSettings::screenWidth, y / GameSettings::screenHeight, 1.0f);
    touchDown = true;
}

// Lifts the touch where it last was. The stored position is already a fraction of the screen, so
// it is passed on without dividing again; with no touch recorded, 0, 0 is used.
void PlayThrough::Release() {
    HAL::InputState* state = HAL::getInputState();
    const float x = state->touches.size > 0 ? state->touches[0].x : 0.0f;
    const float y = state->touches.size > 0 ? state->touches[0].y : 0.0f;
    HAL::updateTouchRecord(x, y, 0.0f);
    touchDown = false;
}

void PlayThrough::Frame() {
    if (framework) {
        HAL::InputState* state = HAL::getInputState();
        // Taken before the messages are handled and put back right after, so the update below sees
        // only the scripted input.
        const ScriptedInput script(*state);
        HAL::processMessages();
        script.restore(*state);
        // Events queued by those messages are dropped too, before the application can act on them.
        framework->display->events.clear();
    }
    app->update(STEP);
    app->render(graphics);
    ++frame;
    if (!framework) {
        headless::RecordingGraphics3D* recording =
            static_cast<headless::RecordingGraphics3D*>(graphics.get());
        // Emptied after every frame so that long runs don't pile up recordings. Nothing recorded
        // is left to inspect once Frame returns.
        recording->calls.clear();
        recording->renders.clear();
    }
}

// Holds are compared with the frame count since EnterLevel, not with this call's own count, so a
// second Run carries on in the same script. After EnterLevel, {'W', 5, 10} holds W for six frames,
// 5 to 10. A limit of 0 runs nothing and returns 0.
int PlayThrough::Run(int limit, const std::vector<KeyHold>& keys, const std::function<bool()>& done,
                     const std::vector<TouchHold>& touches, const std::function<void(int)>& each) {
    int run = 0;
    while (run < limit) {
        for (const KeyHold& hold : keys) {
            bool down = false;
            // A key may have several holds, and it is down if any of them covers this frame. With
            // W on 0-5 and 20-25, frame 3 would otherwise be pressed by the first hold and
            // released again by the second.
            for (const KeyHold& other : keys)
                if (other.key == hold.key && frame >= other.first && frame <= other.last)
                    down = true;
            SetKey(hold.key, down);
        }
        bool touched = false;
        for (const TouchHold& hold : touches)
            if (frame >= hold.first && frame <= hold.last) {
                Touch(hold.x, hold.y);
                touched = true;
            }
        // The release is sent once, on the first frame that no hold covers, because Release clears
        // touchDown. Without a touch script, a touch made through Touch is left alone.
        if (!touches.empty() && !touched && touchDown)
            Release();
        // Runs after the scripted input is set, so it can still override a key or touch for this
        // frame.
        if (each)
            each(frame);
        Frame();
        ++run;
        // Tested only after a frame, so at least one runs even if the condition already holds, and
        // that frame is counted.
        if (done && done())
            break;
    }
    return run;
}

MyApplication& PlayThrough::App() const {
    return *app;
}

GameEngine& PlayThrough::Engine() const {
    return *app->engine;
}

// The cast relies on the wrapped screen being the one from the GAME slot. Before Start there is no
// wrapper to look behind.
Game& PlayThrough::GetGame() const {
    return *static_cast<Game*>(seeded->screen.get());
}

Player& PlayThrough::GetPlayer() const {
    return *GetGame().player;
}

int PlayThrough::Entries() const {
    return seeded ? seeded->entries : 0;
}

LevelInfo& PlayThrough::Levels() const {
    return *app->levels;
}

render::Graphics3D& PlayThrough::Graphics() const {
    return *graphics;
}

void PlayThrough::Capture(bool on) {
    if (framework)
        static_cast<CapturingGraphics*>(graphics.get())->capture = on;
}

// The reference shows the newest captured frame, so copy the pixels to compare two frames.
// Switching capture off keeps the last one.
const std::vector<unsigned char>& PlayThrough::CapturedFrame() const {
    return framework ? static_cast<CapturingGraphics*>(graphics.get())->frame : NO_FRAME;
}

// False when no frame was read back, which includes every headless run.
bool PlayThrough::SaveFrame(const std::string& path) const {
    const std::vector<unsigned char>& pixels = CapturedFrame();
    if (pixels.empty())
        return false;
    return tools::writePng(path, GameSettings::screenWidth, GameSettings::screenHeight, 3, pixels.data());
}

std::vector<unsigned char> PlayThrough::SnapshotPixels() const {
    if (!framework)
        return {};
    render::Texture2D* snapshot = Engine().snapshotTexture;
    const int size = GameSettings::renderTargetSize;
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 3);
    GLint bound = 0;
    // The bound texture is remembered and bound again at the end, so the renderer's next draw
    // finds the binding it left.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, snapshot->getGLName());
    // Rows are packed without padding to fit the vector. At the default alignment of 4, a row of 2
    // pixels would take 8 bytes instead of 6; the default is put back afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    return pixels;
}

int PlayThrough::PoolPeak() const {
    return core::MemoryManager::get()->peak;
}

} // namespace movra_test
