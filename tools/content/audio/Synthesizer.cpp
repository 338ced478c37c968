/*
 * Turns a score into samples along a fixed chain. Each note is added into a buffer of its voice,
 * the voice's low-pass runs over that buffer, and the filtered voices are summed before echo, soft
 * limiting and peak scaling. A positive loopBeats makes the notes, the filter and the echo
 * circular through the wrap flag. Noise is seeded by a running note count, so the same score gives
 * the same sound.
 */
#include "Synthesizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

const double TWO_PI = 6.283185307179586;

// A small deterministic noise source.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    double next() {
        state = state * 1664525u + 1013904223u;
        // The shift keeps the upper 24 bits, as the low bits of such a generator repeat quickly;
        // 0..16777215 then maps to -1 up to just below 1.
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }

private:
    uint32_t state;
};

double frequencyOf(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Band-limited step correction for the square and the saw.
double polyBlep(double t, double dt) {
    // The step lies at phase 0. Within one sample after it the result rises from -1 to 0, within
    // one sample before it from 0 to 1, so a jump from -1 to 1 meets at 0 on both sides.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

bool isDrum(const std::string& wave) {
    return wave == "kick" || wave == "snare" || wave == "hat";
}

// The drums and the struck sounds ring for a length of their own.
double ringSeconds(const SoundScore::Voice& voice) {
    if (voice.wave == "kick")
        return 0.45;
    if (voice.wave == "snare")
        return 0.3;
    if (voice.wave == "hat")
        return 0.09;
    return 0.0;
}

double envelope(const SoundScore::Voice& v, double t, double held) {
    auto ads = [&](double x) {
        if (x < v.attack)
            return v.attack > 0.0 ? x / v.attack : 1.0;
        x -= v.attack;
        if (x < v.decay)
            return 1.0 - (1.0 - v.sustain) * x / v.decay;
        return v.sustain;
    };
    if (t < held)
        return ads(t);
    if (v.release <= 0.0)
        return 0.0;
    // The release starts from the level reached at held, even in mid-attack: with attack 0.1 and
    // held 0.05 it falls from 0.5, and is at 0.125 halfway through.
    const double level = ads(held);
    const double x = (t - held) / v.release;
    return x >= 1.0 ? 0.0 : level * (1.0 - x) * (1.0 - x);
}

// One oscillator sample at phase (0..1) with phase step dt.
double oscillator(const SoundScore::Voice& v, double phase, double dt, double t, Noise& noise) {
    const std::string& w = v.wave;
    if (w == "sine")
        return std::sin(TWO_PI * phase);
    if (w == "triangle")
        return 4.0 * std::fabs(phase - 0.5) - 1.0;
    if (w == "saw")
        return 2.0 * phase - 1.0 - polyBlep(phase, dt);
    if (w == "square") {
        double s = phase < v.duty ? 1.0 : -1.0;
        s += polyBlep(phase, dt);
        // The falling edge sits at phase duty, so the phase is shifted to bring that edge to 0:
        // with duty 0.25, phase 0.3 becomes 0.05.
        s -= polyBlep(std::fmod(phase + 1.0 - v.duty, 1.0), dt);
        return s;
    }
    if (w == "noise")
        return noise.next();
    if (w == "mallet")
        return std::sin(TWO_PI * phase) + 0.35 * std::exp(-t * 14.0) * std::sin(TWO_PI * 4.0 * phase);
    if (w == "bell") {
        const double index = 2.2 * std::exp(-t * 5.0);
        return std::sin(TWO_PI * phase + index * std::sin(TWO_PI * 3.5 * phase));
    }
    return 0.0;
}

// Adds one note of the voice into buf at start; positions wrap when wrap is set.
void renderNote(const SoundScore& score, const SoundScore::Voice& v, const SoundScore::Note& note,
                long long start, std::vector<double>& buf, bool wrap, uint32_t seed) {
    const double rate = score.rate;
    const double held = note.beats * score.secondsPerBeat() * v.gate;
    const bool drum = isDrum(v.wave);
    const double seconds = drum ? ringSeconds(v) : held + v.release;
    const long long count = static_cast<long long>(seconds * rate);
    const long long size = static_cast<long long>(buf.size());
    Noise noise(seed);

    auto add = [&](long long i, double value) {
        // In a loop of 1000 samples, a note at 900 puts its sample 250 at 150; a one-shot drops
        // whatever falls outside the buffer.
        long long at = start + i;
        if (wrap)
            at %= size;
        if (at >= 0 && at < size)
            buf[static_cast<size_t>(at)] += value;
    };

    if (drum) {
        double phase = 0.0;
        double last = 0.0;
        for (long long i = 0; i < count; ++i) {
            const double t = i / rate;
            double s = 0.0;
            if (v.wave == "kick") {
                // The pitch drops from 155 Hz towards 45 Hz; summing f / rate into phase keeps the
                // wave continuous while f changes.
                const double f = 45.0 + 110.0 * std::exp(-t * 32.0);
                phase += f / rate;
                s = std::sin(TWO_PI * phase) * std::exp(-t * 8.0) +
                    0.15 * noise.next() * std::exp(-t * 200.0);
            } else if (v.wave == "snare") {
                phase += 185.0 / rate;
                s = 0.6 * noise.next() * std::exp(-t * 16.0) +
                    0.45 * std::sin(TWO_PI * phase) * std::exp(-t * 28.0);
            } else {
                const double n = noise.next();
                // The difference of neighbouring noise values weakens the low frequencies and
                // leaves the hiss.
                s = 0.7 * (n - last) * std::exp(-t * 55.0);
                last = n;
            }
            add(i, s * v.volume);
        }
        return;
    }

    for (double pitch : note.pitches) {
        const double f0 = frequencyOf(pitch);
        // A chord slides in parallel: pitches 60 and 64 with slideTo 67 end at 67 and 71. A
        // negative slideTo means no slide.
        const double f1 = note.slideTo >= 0.0 ? frequencyOf(note.slideTo + (pitch - note.pitches[0])) : f0;
        const double chordScale = 1.0 / std::sqrt(static_cast<double>(note.pitches.size()));
        if (v.wave == "pluck") {
            // A plucked string: a delay line of noise, averaged as it circulates.
            const size_t length = std::max<size_t>(2, static_cast<size_t>(rate / f0 + 0.5));
            // The line's length sets the pitch: 44100 Hz and 440 Hz give 100 samples. Slide,
            // vibrato and detune do not reach this branch.
            std::vector<double> line(length);
            for (double& x : line)
                x = noise.next();
            size_t at = 0;
            for (long long i = 0; i < count; ++i) {
                const double t = i / rate;
                const size_t next = (at + 1) % length;
                const double out = line[at];
                // Averaging with the neighbour dulls the high partials first, and 0.996 lets the
                // rest decay. The new value is heard one trip later, as out was read before it.
                line[at] = 0.5 * (line[at] + line[next]) * 0.996;
                at = next;
                add(i, out * envelope(v, t, held) * v.volume * chordScale);
            }
            continue;
        }
        double phase = 0.0;
        double phase2 = 0.37;
        const double detune = std::pow(2.0, v.detune / 1200.0);
        for (long long i = 0; i < count; ++i) {
            const double t = i / rate;
            double f = f0;
            // The slide moves evenly in pitch, not in Hz, so halfway from 440 to 880 is about 622.
            // It arrives at held and stays there through the release.
            if (f1 != f0)
                f = f0 * std::pow(f1 / f0, std::min(1.0, held > 0.0 ? t / held : 1.0));
            // The vibrato's sine is 0 when it sets in, so the pitch does not jump; v.vibrato is
            // the depth in semitones.
            if (v.vibrato > 0.0 && t > 0.12)
                f *= std::pow(2.0, v.vibrato * std::sin(TWO_PI * v.vibratoRate * (t - 0.12)) / 12.0);
            const double dt = f / rate;
            double s = oscillator(v, phase, dt, t, noise);
            if (v.detune != 0.0) {
                s = 0.5 * (s + oscillator(v, phase2, dt * detune, t, noise));
                phase2 += dt * detune;
                phase2 -= std::floor(phase2);
            }
            // Advancing by the current step, rather than computing the phase from t, lets the
            // frequency change without a jump. The wrap keeps the phase in 0..1, as oscillator
            // needs.
            phase += dt;
            phase -= std::floor(phase);
            add(i, s * envelope(v, t, held) * v.volume * chordScale);
        }
    }
}

// A one-pole low-pass; around the circle twice for a loop, so it starts in its steady state.
void lowPass(std::vector<double>& buf, double cutoff, int rate, bool wrap) {
    if (cutoff <= 0.0 || buf.empty())
        return;
    const double k = 1.0 - std::exp(-TWO_PI * cutoff / rate);
    double y = 0.0;
    // The first trip only brings y to its steady value; the samples must stay unfiltered until the
    // second.
    if (wrap)
        for (double x : buf)
            y += k * (x - y);
    for (double& x : buf) {
        y += k * (x - y);
        x = y;
    }
}

void echo(std::vector<double>& buf, const SoundScore& score, bool wrap) {
    const long long delay = std::llround(score.echoBeats * score.secondsPerBeat() * score.rate);
    if (delay <= 0 || score.echoMix <= 0.0 || buf.empty())
        return;
    const size_t n = buf.size();
    std::vector<double> line(static_cast<size_t>(delay), 0.0);
    size_t at = 0;
    std::vector<double> wet(n, 0.0);
    // A loop runs around until the echo's tail has died away into its steady state.
    const int passes = wrap ? 1 + static_cast<int>(std::ceil(12.0 * delay / static_cast<double>(n))) : 1;
    // A delay of 11025 samples in a loop of 44100 makes 4 passes. Each overwrites wet, so only the
    // last is heard; the tail dies away only with feedback below 1.
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < n; ++i) {
            const double out = line[at];
            line[at] = buf[i] + out * score.echoFeedback;
            at = (at + 1) % line.size();
            wet[i] = out;
        }
    }
    // Added after the passes, since each pass reads buf again and must find it dry.
    for (size_t i = 0; i < n; ++i)
        buf[i] += wet[i] * score.echoMix;
}

} // namespace

std::vector<float> Synthesizer::render(const SoundScore& score) {
    const long long count = score.sampleCount();
    const bool wrap = score.loopBeats > 0.0;
    // At least one sample keeps the wrap's modulo and the fade's size() - 1 valid.
    std::vector<double> mix(static_cast<size_t>(std::max<long long>(count, 1)), 0.0);
    uint32_t seed = 1;
    for (size_t v = 0; v < score.voices.size(); ++v) {
        // Tracks sharing a voice share this buffer, so the filter runs once per voice.
        std::vector<double> voiceBuf(mix.size(), 0.0);
        for (const SoundScore::Track& track : score.tracks) {
            if (track.voice != static_cast<int>(v))
                continue;
            for (const SoundScore::Note& note : track.notes) {
                const long long start = std::llround(note.beat * score.secondsPerBeat() * score.rate);
                renderNote(score, score.voices[v], note, start, voiceBuf, wrap, seed++);
            }
        }
        lowPass(voiceBuf, score.voices[v].cutoff, score.rate, wrap);
        for (size_t i = 0; i < mix.size(); ++i)
            mix[i] += voiceBuf[i];
    }
    echo(mix, score, wrap);

    std::vector<float> out(mix.size());
    double peak = 0.0;
    for (size_t i = 0; i < mix.size(); ++i) {
        mix[i] = std::tanh(mix[i] * score.gain);
        peak = std::max(peak, std::fabs(mix[i]));
    }
    // Silence keeps a scale of 1, which avoids a division by zero; otherwise the loudest sample
    // lands at 0.89.
    const double scale = peak > 0.0 ? 0.89 / peak : 1.0;
    for (size_t i = 0; i < mix.size(); ++i) {
        double s = mix[i] * scale;
        // A one-shot fades out over its last 4 ms, so it ends without a click.
        if (!wrap) {
            const double left = static_cast<double>(mix.size() - 1 - i) / score.rate;
            if (left < 0.004)
                s *= left / 0.004;
        }
        out[i] = static_cast<float>(s);
    }
    return out;
}
