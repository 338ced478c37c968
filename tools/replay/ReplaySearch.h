#pragma once

#include "replay/Replay.h"

#include <string>
#include <vector>

// Finds the keys that finish a level, collecting its first golden bone on the way, by
// a beam search over the game itself. Each state of the search is a process holding
// the running game: a state is expanded by forking it once for each action (steering
// left, right or not, with or without the jump key, held for a few frames), so no
// state is ever played from the start again. The game is deterministic at fixed steps,
// so the keys of the best run replay it exactly.
class ReplaySearch {
public:
    struct Options {
        // The folder holding the game's Media/ and Sound/.
        std::string content;
        // 0-based level index.
        int level = 0;
        unsigned int seed = 1;
        // States kept at every step.
        int beam = 24;
        // Frames an action is held.
        int step = 4;
        // The search gives up after this many frames.
        int maxFrames = 9000;
        // Forked states running at once.
        int parallel = 6;
        // Keys played from the level's entry before the search starts (the start of an
        // earlier search's run, say); the replay found begins with them.
        std::vector<unsigned char> prefix;
        // When not empty, the map to play instead of the content's.
        std::vector<unsigned char> map;
        // Progress lines on standard error.
        bool verbose = false;
    };

    struct Result {
        bool found = false;
        // The run found; without one, the keys to the furthest state.
        Replay replay;
        // Frames until the finish panel showed.
        int frames = 0;
        // The z the best state reached when the search gave up.
        float reached = 0.0f;
    };

    static Result run(const Options& options);
};
