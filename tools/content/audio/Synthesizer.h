#pragma once

#include "SoundScore.h"

#include <vector>

// Renders a score to mono samples in -1..1. A looping score is rendered around a
// circle: what rings past the loop's end sounds again at its start, and the filters
// and the echo run until they are in their steady state, so the end joins the start.
class Synthesizer {
public:
    static std::vector<float> render(const SoundScore& score);
};
