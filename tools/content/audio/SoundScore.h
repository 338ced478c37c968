#pragma once

#include <string>
#include <vector>

// One sound of the game as note and envelope data: voices (a waveform with its
// envelope), patterns of notes, and tracks that play patterns on voices.
//
// Text form, one statement a line; '#' at the start or after a space starts a comment:
//     sound NAME.ogg           the file it becomes
//     rate 44100               samples a second
//     tempo 120                beats a minute (60: a beat is a second)
//     loop 32                  the sound loops seamlessly over this many beats, or
//     length 0.4               a one-shot of this many beats
//     gain 1.2                 drive into the soft limiter
//     echo 0.75 0.3 0.25       delay in beats, feedback, mix
//     voice NAME WAVE key=value...
//         waves: sine triangle square saw noise mallet bell pluck kick snare hat
//         keys: a d s r (seconds, sustain level), vol, gate (share of the note held),
//               duty (square), cut (low-pass Hz), vib (semitones) and vibrate (Hz),
//               detune (cents, a second oscillator)
//     pattern NAME: NOTE:BEATS ...
//         NOTE: C4, F#5, Bb3; a chord C4+E4+G4; a slide A4>A5; - a rest; x a hit
//     track VOICE: PATTERN PATTERN^5 PATTERN*4 PATTERN^-3*2 ...
//         ^N transposes by N semitones, *K repeats; patterns follow each other
class SoundScore {
public:
    struct Voice {
        std::string name;
        std::string wave;
        double attack = 0.005;
        double decay = 0.1;
        double sustain = 0.7;
        double release = 0.08;
        double volume = 0.3;
        double gate = 0.9;
        double duty = 0.5;
        double cutoff = 0.0;
        double vibrato = 0.0;
        double vibratoRate = 5.0;
        double detune = 0.0;
    };

    struct Note {
        double beat = 0.0;
        double beats = 0.0;
        // MIDI note numbers; one for a note, several for a chord.
        std::vector<double> pitches;
        // A slide ends here (MIDI), or stays at the pitch when below 0.
        double slideTo = -1.0;
    };

    struct Track {
        int voice = 0;
        std::vector<Note> notes;
    };

    // Throws std::runtime_error naming the source and the line.
    static SoundScore parse(const std::string& text, const std::string& source);

    std::string name;
    int rate = 44100;
    double tempo = 120.0;
    double loopBeats = 0.0;
    double lengthBeats = 0.0;
    double gain = 1.0;
    double echoBeats = 0.0;
    double echoFeedback = 0.0;
    double echoMix = 0.0;
    std::vector<Voice> voices;
    std::vector<Track> tracks;

    double secondsPerBeat() const { return 60.0 / tempo; }
    // Samples of the whole sound: the loop, or the one-shot's length.
    long long sampleCount() const;

    // MIDI number of a pitch name such as C4 (60), F#5, Bb3; throws on anything else.
    static double pitchOf(const std::string& name);
};
