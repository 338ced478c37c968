#pragma once

// Plays the game frame by frame for tests: the program's own application and screen
// machine on a temporary copy of the build's Media/ and Sound/, SDL's dummy audio
// driver, fixed steps of 1/60 s (an update, then a rendered frame, as the loop does),
// keys and touches injected into the engine's input state, and the random numbers
// seeded anew at every entry of the level screen (restarts included), so that runs
// repeat exactly. It renders through the OpenGL back end in a window (under Xvfb) or on
// the headless recording renderer where no pixels are needed.
//
//     movra_test::PlayThrough play;                 // headless
//     play.WriteLevel(0, source);                   // Levels/level1.map and .xml
//     play.Start();                                 // the title screen, as at start
//     play.EnterLevel(0);                           // PLAY on the level selection
//     play.Run(600, {{'W', 5, 10}}, [&] { return play.GetPlayer().finishPanel; });
//     int record = play.Levels().times[0].record;
//
// One at a time per process; it changes and restores the working directory.

#include "Game.h"
#include "LevelInfo.h"
#include "MyApplication.h"
#include "Player.h"
#include "replay/ContentCopy.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class SeededScreen;
namespace framework {
class Framework;
}
namespace render {
class Graphics3D;
}

namespace movra_test {

// A key held down on the frames first to last (both included) of a script.
struct KeyHold {
    int key;
    int first;
    int last;
};

// A touch held on the frames first to last at screen pixels (x, y), y downwards.
struct TouchHold {
    float x;
    float y;
    int first;
    int last;
};

// What a test level's description file holds.
struct LevelDescription {
    std::string name = "Test level";
    int group = 1;
    int theme = 1;
    int gold = 20000;
    int silver = 25000;
    int bronze = 30000;
    int record = 0;
    int goldenBones = 1;
    bool unlocked = true;
    float primary[3] = {0.6f, -0.4f, 0.5f};
    float secondary[3] = {-0.5f, -0.4f, 0.5f};
};

class PlayThrough {
public:
    enum Backend { HEADLESS, OPENGL };

    struct Options {
        Backend backend = HEADLESS;
        // The seed of every level entry.
        unsigned int seed = 1;
        // The engine's pool also in the sanitizer build, for memory figures; otherwise
        // that build hands every block to malloc and free.
        bool keepPool = false;
        // The folder whose Media/ and Sound/ are copied; the build's game folder.
        std::string content;
    };

    PlayThrough();
    explicit PlayThrough(const Options& options);
    // Stops the game and the engine, puts back the working directory and the settings
    // block, and removes the temporary folder.
    ~PlayThrough();

    // Before Start: files of the copied content.
    std::string Root() const { return copy.Root(); }
    std::string MediaPath(const std::string& name) const { return copy.Root() + "Media/" + name; }
    // Writes "Levels/level<index + 1>.map" compiled from a level source text (see
    // tools/content/levels/MapCompiler.h) and its description file.
    void WriteLevel(int index, const std::string& source, const LevelDescription& description = {});
    // Reads a test level source from tests/game/data.
    static std::string TestLevelSource(const std::string& name);
    static std::string DescriptionText(const LevelDescription& description);

    // Starts the engine and the application as the program does: every screen made
    // and loaded, the title screen current.
    void Start();
    // What PLAY on the level selection does: the level becomes current and the level
    // screen is entered. Frame numbers of Run count from here.
    void EnterLevel(int index);

    // Input for the frames to come, through the engine's input state.
    void SetKey(int key, bool down);
    // A touch at screen pixels; moving it keeps it down.
    void Touch(float x, float y);
    void Release();

    // One frame: the window's messages, an update of 1/60 s, a rendered frame.
    void Frame();
    // Frames until done answers true after a frame, or limit frames; the keys of the
    // script are down exactly on their frames (other keys are left as they are), the
    // touch too. each runs before every frame with its number. Returns the frames run.
    int Run(int limit, const std::vector<KeyHold>& keys = {}, const std::function<bool()>& done = {},
            const std::vector<TouchHold>& touches = {}, const std::function<void(int)>& each = {});

    MyApplication& App() const;
    GameEngine& Engine() const;
    Game& GetGame() const;
    Player& GetPlayer() const;
    LevelInfo& Levels() const;
    render::Graphics3D& Graphics() const;

    // Frames since the last EnterLevel.
    int FrameNumber() const { return frame; }
    // Entries of the level screen since Start (restarts and RETRY included).
    int Entries() const;

    // OPENGL: read every presented frame back while on.
    void Capture(bool on);
    // The last frame read back: RGB, top row first, 1280 x 720. Empty before any.
    const std::vector<unsigned char>& CapturedFrame() const;
    // Writes the last frame read back as a PNG file.
    bool SaveFrame(const std::string& path) const;
    // OPENGL: the pause snapshot texture, S x S RGB, bottom row first.
    std::vector<unsigned char> SnapshotPixels() const;

    // The pool's peak in bytes since the engine started.
    int PoolPeak() const;

private:
    PlayThrough(const PlayThrough&) = delete;
    PlayThrough& operator=(const PlayThrough&) = delete;

    void Stop();
    void StartHeadless();
    void StartWindow();

    struct Saved;
    Options options;
    ContentCopy copy;
    std::unique_ptr<Saved> saved;
    framework::Framework* framework = nullptr;
    core::Ref<render::Graphics3D> graphics;
    core::Ref<MyApplication> app;
    core::Ref<SeededScreen> seeded;
    int frame = 0;
    bool started = false;
    bool touchDown = false;
};

} // namespace movra_test
