#pragma once

#include "ContentModule.h"

// The game's sound effects and songs: every score in data/audio becomes an Ogg Vorbis
// file in Sound/.
class AudioModule : public ContentModule {
public:
    AudioModule();
    void make(ContentOutput& out) override;

    // The score files, in the order they are made.
    static const char* const SCORES[];
    static const int SCORE_COUNT;
};
