/*
 * Runs each listed score through the same chain: read the text, parse it, render it to samples,
 * encode these and write the file. Nothing is carried over from one score to the next, and an
 * exception ends the run at the score that caused it.
 */
#include "AudioModule.h"

#include "ContentOutput.h"
#include "OggEncoder.h"
#include "SoundScore.h"
#include "Synthesizer.h"

#include <cstdint>

namespace {

// Its constructor enters the module in the registry at program start; nothing else here refers to
// it.
AudioModule instance;

// Vorbis quality, on a scale from -0.1 to 1.0.
const float QUALITY = 0.1f;

// A fixed serial number for each file, from its name.
uint32_t serialOf(const std::string& name) {
    // This is 32-bit FNV-1a: xor with the byte, then multiply, modulo 2^32.
    uint32_t hash = 2166136261u;
    for (unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

} // namespace

const char* const AudioModule::SCORES[] = {"bone.txt",           "golden_bone.txt",     "win.txt",
                                           "button_pressed.txt", "button_pressed2.txt", "jump.txt",
                                           "song_credits.txt",   "song_mm.txt",         "song_transport.txt",
                                           "song_ice.txt",       "song_night.txt"};
const int AudioModule::SCORE_COUNT = sizeof SCORES / sizeof SCORES[0];

AudioModule::AudioModule() : ContentModule("audio") {}

void AudioModule::make(ContentOutput& out) {
    for (int i = 0; i < SCORE_COUNT; ++i) {
        const std::string source = std::string("audio/") + SCORES[i];
        const SoundScore score = SoundScore::parse(out.readData(source), source);
        const std::vector<float> samples = Synthesizer::render(score);
        // The name inside the score, not that of its text file, decides the output file and the
        // serial number.
        out.writeSound(score.name, OggEncoder::encode(samples, score.rate, QUALITY, serialOf(score.name)));
    }
}
