#pragma once

#include "Game.h"
#include "LevelInfo.h"
#include "MyApplication.h"
#include "Player.h"
#include "core/Ref.h"
#include "headless/RecordingGraphics3D.h"
#include "replay/ContentCopy.h"
#include "replay/SeededScreen.h"

#include <string>
#include <vector>

// The game run headless for replays: the program's application and screen machine on
// a temporary copy of a game folder's Media/ and Sound/, silent sound, keys set in the
// engine's input state and one frame an update of 1/60 s and a rendered frame, as the
// game's play-through tests run it. The random numbers are seeded at every entry of
// the level screen. One at a time per process; it changes the working directory.
class GameRun {
public:
    // content: the folder holding Media/ and Sound/.
    GameRun(const std::string& content, unsigned int seed);
    // Stops the game and the engine and removes the temporary folder.
    ~GameRun();

    // Before Start: replaces "Levels/level<index + 1>.map" of the copy.
    void WriteMap(int index, const std::vector<unsigned char>& map);
    // Starts the engine and the application; the title screen is current.
    void Start();
    // The level screen on the level, as PLAY on the level selection enters it.
    void EnterLevel(int index);
    // One frame with exactly the keys of the mask (Replay::Key bits) held.
    void Frame(unsigned char keys);

    Game& GetGame() const;
    Player& GetPlayer() const;
    LevelInfo& Levels() const;
    int FrameNumber() const { return frame; }
    int Entries() const;

    // Whether the dog is beyond saving in this attempt: a death clip, fallen out, or
    // the fade of a restart running.
    bool Lost() const;

private:
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    ContentCopy copy;
    unsigned int seed;
    core::Ref<headless::RecordingGraphics3D> graphics;
    core::Ref<MyApplication> app;
    core::Ref<SeededScreen> seeded;
    int frame = 0;
    bool started = false;
};
