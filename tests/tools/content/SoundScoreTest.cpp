/*
 * Checks the path from score text to samples. SoundScore::parse turns the text into voices, tracks
 * and timed notes or throws with the place of the mistake, and Synthesizer::render turns a parsed
 * score into floats at 44100 a second. The parser tests compare exact beats and pitches, while the
 * synthesizer tests look at loudness in chosen stretches and at repeatability.
 */
#include "audio/SoundScore.h"
#include "audio/Synthesizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

TEST(SoundScoreTest, PitchNamesAreMidiNumbers) {
    // The number is 12 * (octave + 1) plus the semitone above C: F#5 is 12 * 6 + 6 = 78 and Bb3 is
    // 12 * 4 + 10 = 58.
    EXPECT_EQ(60.0, SoundScore::pitchOf("C4"));
    EXPECT_EQ(69.0, SoundScore::pitchOf("A4"));
    EXPECT_EQ(78.0, SoundScore::pitchOf("F#5"));
    EXPECT_EQ(58.0, SoundScore::pitchOf("Bb3"));
    EXPECT_EQ(21.0, SoundScore::pitchOf("A0"));
    // An unknown letter, missing octaves, a second digit, a small letter and an empty name. C9 is
    // well formed but lies above the range that is accepted.
    for (const char* bad : {"H4", "C", "C#", "C44", "c4", "C9", ""})
        EXPECT_THROW(SoundScore::pitchOf(bad), std::runtime_error) << bad;
}

TEST(SoundScoreTest, TracksPlayPatternsOneAfterAnotherTransposedAndRepeated) {
    const SoundScore score = SoundScore::parse("sound x.ogg\n"
                                               "tempo 120\n"
                                               "loop 8 # two bars\n"
                                               "voice lead square vol=0.5 a=0.01\n"
                                               "pattern p: C4:1 -:0.5 E4+G4:0.5 F#4>A4:2\n"
                                               "track lead: p p^-12*2\n",
                                               "x.txt");
    EXPECT_EQ("x.ogg", score.name);
    EXPECT_EQ(8.0, score.loopBeats);
    // At 120 a minute a beat lasts half a second, so 8 beats are 4 s or 176400 samples.
    EXPECT_EQ(44100LL * 4, score.sampleCount()) << "8 beats at 120 a minute";
    ASSERT_EQ(1u, score.voices.size());
    EXPECT_EQ(0.5, score.voices[0].volume);
    EXPECT_EQ(0.01, score.voices[0].attack);
    ASSERT_EQ(1u, score.tracks.size());
    const auto& notes = score.tracks[0].notes;
    // The pattern has three notes, as the rest only moves time on. It is played once as written
    // and twice an octave down: 3 * 3 = 9.
    ASSERT_EQ(9u, notes.size());
    EXPECT_EQ(0.0, notes[0].beat);
    EXPECT_EQ(60.0, notes[0].pitches[0]);
    EXPECT_EQ(1.5, notes[1].beat);
    EXPECT_EQ(2u, notes[1].pitches.size());
    EXPECT_EQ(69.0, notes[2].slideTo);
    EXPECT_EQ(4.0, notes[3].beat) << "the second pattern starts where the first ends";
    EXPECT_EQ(48.0, notes[3].pitches[0]);
    // The transposition moves the target of a slide along with its start: A4 is 69, less 12 is 57.
    EXPECT_EQ(57.0, notes[5].slideTo);
    // The third round starts at beat 8, where the loop already ends; the parser keeps such notes.
    EXPECT_EQ(8.0, notes[6].beat);
}

TEST(SoundScoreTest, MistakesAreReportedWithTheSourceAndLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Each text has one mistake. The last two concern the score as a whole, so their messages
    // carry no line number.
    const Case cases[] = {
        {"sound a.ogg\nlength 1\nvoice v organ\n", "a.txt:3: unknown wave 'organ'"},
        {"sound a.ogg\nlength 1\nvoice v sine\npattern p: C4\n", "a.txt:4: note without beats: 'C4'"},
        {"sound a.ogg\nlength 1\nvoice v sine\ntrack v: nothing\n", "a.txt:4: unknown pattern 'nothing'"},
        {"sound a.ogg\nlength 1\ntrack w: p\n", "a.txt:3: track of an unknown voice 'w'"},
        {"sound a.ogg\nlength 1\nvoice v sine q=1\n", "a.txt:3: unknown voice setting 'q'"},
        {"sound a.ogg\ntempo 0\n", "a.txt:2: tempo must be above 0"},
        {"length 1\n", "a.txt: no 'sound' name"},
        {"sound a.ogg\n", "a.txt: neither 'loop' nor 'length'"},
    };
    for (const Case& c : cases) {
        try {
            SoundScore::parse(c.text, "a.txt");
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& e) {
            // The whole message is compared, so a change of wording in the parser has to be made
            // here too.
            EXPECT_EQ(c.message, std::string(e.what()));
        }
    }
}

TEST(SynthesizerTest, ALoopIsRenderedRoundACircleSoWhatRingsPastItsEndSoundsAtItsStart) {
    const char* text = "sound a.ogg\n"
                       "tempo 60\n"
                       "%s 1\n"
                       "voice v sine a=0.001 d=0.01 s=1 r=0.5 gate=1 vol=0.5\n"
                       "pattern p: -:0.8 A4:0.2\n"
                       "track v: p\n";
    char buffer[512];
    // Both scores come from one text and differ only in the word "loop" or "length". One beat
    // lasts 1 s; the note starts at 0.8 s, ends with the score and has a release of 0.5 s that
    // runs past it.
    std::snprintf(buffer, sizeof buffer, text, "loop");
    const std::vector<float> loop = Synthesizer::render(SoundScore::parse(buffer, "a.txt"));
    std::snprintf(buffer, sizeof buffer, text, "length");
    const std::vector<float> once = Synthesizer::render(SoundScore::parse(buffer, "a.txt"));
    ASSERT_EQ(44100u, loop.size());
    ASSERT_EQ(44100u, once.size());
    float loopStart = 0, onceStart = 0, peak = 0;
    // The first 4410 samples are 0.1 s, long before the note starts at sample 35280. Sound found
    // here can only be the wrapped release.
    for (size_t i = 0; i < 4410; ++i) {
        loopStart = std::max(loopStart, std::fabs(loop[i]));
        onceStart = std::max(onceStart, std::fabs(once[i]));
    }
    for (float s : loop)
        peak = std::max(peak, std::fabs(s));
    EXPECT_GT(loopStart, 0.1f) << "the release of the last note wraps round";
    EXPECT_EQ(0.0f, onceStart) << "a one-shot starts silent before its first note";
    EXPECT_LE(peak, 0.9f);
    EXPECT_EQ(0.0f, once.back()) << "a one-shot fades out at its end";
}

TEST(SynthesizerTest, TheSameScoreGivesTheSameSamples) {
    const SoundScore score = SoundScore::parse("sound a.ogg\ntempo 120\nloop 4\necho 0.5 0.3 0.2\n"
                                               "voice n snare\nvoice p pluck\nvoice h hat\n"
                                               "pattern x: x:1 x:1 x:1 x:1\npattern m: C4:2 G3:2\n"
                                               "track n: x\ntrack h: x\ntrack p: m\n",
                                               "a.txt");
    // Compared sample by sample without tolerance. If the snare, hat or pluck draw on random
    // numbers, the sequence has to start anew with each render.
    EXPECT_EQ(Synthesizer::render(score), Synthesizer::render(score));
}

} // namespace
