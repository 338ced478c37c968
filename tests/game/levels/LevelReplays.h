#pragma once

// The shipped levels' replays, read from beside their sources and played through the
// play-through harness as the replay finder played them: exactly the replay's keys on
// each frame from the level's entry, then no keys until the finish panel shows.

#include "replay/Replay.h"
#include "support/game/PlayThrough.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace movra_test {

class LevelReplays {
public:
    enum { LEVELS = 24, AFTER_FRAMES = 600 };

    struct Outcome {
        bool finished = false;
        int frames = 0;
    };

    static std::string Path(int number) {
        return std::string(MOVRA_SOURCE_DIR) + "/tools/content/data/levels/level" + std::to_string(number) +
               ".replay";
    }

    static Replay Read(int number) {
        const std::string path = Path(number);
        std::ifstream in(path, std::ios::binary);
        if (!in)
            throw std::runtime_error("cannot read " + path);
        return Replay::parse(
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), path);
    }

    // Enters the level and plays the replay; stops at the finish panel.
    static Outcome Play(PlayThrough& play, int number, const Replay& replay) {
        play.EnterLevel(number - 1);
        Outcome outcome;
        const int total = static_cast<int>(replay.frames.size()) + AFTER_FRAMES;
        for (int f = 0; f < total && !outcome.finished; ++f) {
            const unsigned char keys =
                f < static_cast<int>(replay.frames.size()) ? replay.frames[size_t(f)] : 0;
            for (int bit = 0; bit < 4; ++bit)
                play.SetKey(Replay::KEY_CODES[bit], (keys & (1 << bit)) != 0);
            play.Frame();
            outcome.frames = f + 1;
            outcome.finished = play.GetPlayer().finishPanel;
        }
        for (int bit = 0; bit < 4; ++bit)
            play.SetKey(Replay::KEY_CODES[bit], false);
        return outcome;
    }
};

} // namespace movra_test
