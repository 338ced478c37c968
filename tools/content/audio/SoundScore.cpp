/*
 * Parses the text form of a sound into voices and tracks of notes with absolute beats.
 * SoundScore::parse splits each line into a keyword and its values; parsePattern turns a pattern's
 * body into notes counted from the pattern's own start, and a track statement copies these notes
 * to their place in time, transposed and repeated. Patterns and voices live in maps while parsing,
 * so a track can use only what stands above it. Helpers throw without a position, and parse adds
 * the source and line number.
 */
#include "SoundScore.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

// Also strips "\r", so text with Windows line ends parses the same. A blank string gives "".
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

double number(const std::string& text, const std::string& what) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // The whole text has to be one finite number: "0.5x", "inf" and an empty value are refused.
    if (text.empty() || *end != '\0' || !std::isfinite(value))
        throw std::runtime_error("bad number for " + what + ": '" + text + "'");
    return value;
}

// A comment starts with '#' at the start of a line or after a space ("F#5" is a note).
std::string withoutComment(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    std::string w;
    while (in >> w)
        result.push_back(w);
    return result;
}

// A note pattern: notes with beats relative to the pattern's start.
struct Pattern {
    std::vector<SoundScore::Note> notes;
    // The full length with rests included, which is also where the next pattern starts.
    double beats = 0.0;
};

// pattern.beats is the running position: "C4:1 -:0.5 E4:2" gives notes at beats 0 and 1.5 and a
// length of 3.5.
Pattern parsePattern(const std::string& body) {
    Pattern pattern;
    for (const std::string& token : words(body)) {
        size_t colon = token.rfind(':');
        if (colon == std::string::npos)
            throw std::runtime_error("note without beats: '" + token + "'");
        const std::string what = token.substr(0, colon);
        const double beats = number(token.substr(colon + 1), "beats of " + token);
        // Applies to rests as well, so time moves forward with each token.
        if (!(beats > 0.0))
            throw std::runtime_error("note of no length: '" + token + "'");
        if (what != "-") {
            SoundScore::Note note;
            note.beat = pattern.beats;
            note.beats = beats;
            if (what == "x") {
                // A hit names no pitch but still gets one entry, 69, which is what pitchOf gives
                // for A4.
                note.pitches.push_back(69.0);
            } else {
                std::string pitches = what;
                // The slide is cut off before the chord is split, so "C4+E4>G4" is a chord of 60
                // and 64 with slideTo 67. The target is a single pitch, since pitchOf refuses a
                // "+".
                size_t slide = what.find('>');
                if (slide != std::string::npos) {
                    pitches = what.substr(0, slide);
                    note.slideTo = SoundScore::pitchOf(what.substr(slide + 1));
                }
                std::stringstream chord(pitches);
                std::string pitch;
                while (std::getline(chord, pitch, '+'))
                    note.pitches.push_back(SoundScore::pitchOf(pitch));
            }
            pattern.notes.push_back(note);
        }
        // Stands outside the test for a rest, because a rest adds no note but still takes its
        // time.
        pattern.beats += beats;
    }
    return pattern;
}

} // namespace

double SoundScore::pitchOf(const std::string& name) {
    // Semitones above C, because an octave number changes at C and not at A.
    static const int steps[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
        throw std::runtime_error("bad pitch: '" + name + "'");
    // The accidental may carry the value out of 0 to 11, which still gives the right note: Cb4 is
    // 60 - 1 = 59, the same as B3, and B#4 is 60 + 12 = 72, the same as C5.
    int semitone = steps[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // Exactly one digit from 0 to 8 must be left. The length is tested first, so "C#", with
    // nothing after the accidental, is refused before name[i] is looked at.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8')
        throw std::runtime_error("bad pitch: '" + name + "'");
    const int octave = name[i] - '0';
    // C4 is 12 * 5 + 0 = 60, and F#5 is 12 * 6 + 6 = 78. The lowest name, Cb0, gives 11, so a
    // parsed pitch never looks like the negative "no slide" mark.
    return 12.0 * (octave + 1) + semitone;
}

long long SoundScore::sampleCount() const {
    // The loop wins when both lengths are given. 32 beats at tempo 120 and rate 44100 are 32 * 0.5
    // * 44100 = 705600 samples.
    const double beats = loopBeats > 0.0 ? loopBeats : lengthBeats;
    return std::llround(beats * secondsPerBeat() * rate);
}

SoundScore SoundScore::parse(const std::string& text, const std::string& source) {
    SoundScore score;
    // Used only while parsing. A pattern defined again replaces the earlier one for later tracks;
    // tracks already built hold copies of the notes and do not change.
    std::map<std::string, Pattern> patterns;
    std::map<std::string, int> voiceIndex;
    std::istringstream in(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(in, raw)) {
        ++lineNumber;
        // Catches the errors of all helpers called for this line, so that they can be thrown again
        // with its position.
        try {
            std::string line = trim(withoutComment(raw));
            if (line.empty())
                continue;
            size_t space = line.find_first_of(" \t");
            const std::string keyword = line.substr(0, space);
            // A keyword that stands alone has no space after it, and substr would throw
            // std::out_of_range if given npos as its start.
            const std::string rest = space == std::string::npos ? "" : trim(line.substr(space));
            const std::vector<std::string> args = words(rest);
            auto need = [&](size_t n) {
                if (args.size() != n)
                    throw std::runtime_error("'" + keyword + "' takes " + std::to_string(n) + " values");
            };
            if (keyword == "sound") {
                need(1);
                score.name = args[0];
            } else if (keyword == "rate") {
                need(1);
                // The fraction is dropped before the range test, so 44100.7 becomes 44100.
                score.rate = static_cast<int>(number(args[0], "rate"));
                if (score.rate < 8000 || score.rate > 96000)
                    throw std::runtime_error("rate out of range");
            } else if (keyword == "tempo") {
                need(1);
                score.tempo = number(args[0], "tempo");
                // secondsPerBeat divides by the tempo, so zero must not get through.
                if (!(score.tempo > 0.0))
                    throw std::runtime_error("tempo must be above 0");
            } else if (keyword == "loop") {
                need(1);
                score.loopBeats = number(args[0], "loop");
            } else if (keyword == "length") {
                need(1);
                score.lengthBeats = number(args[0], "length");
            } else if (keyword == "gain") {
                need(1);
                score.gain = number(args[0], "gain");
            } else if (keyword == "echo") {
                need(3);
                score.echoBeats = number(args[0], "echo delay");
                score.echoFeedback = number(args[1], "echo feedback");
                score.echoMix = number(args[2], "echo mix");
            } else if (keyword == "voice") {
                if (args.size() < 2)
                    throw std::runtime_error("'voice' takes a name and a wave");
                Voice voice;
                voice.name = args[0];
                voice.wave = args[1];
                static const char* waves[] = {"sine", "triangle", "square", "saw",   "noise", "mallet",
                                              "bell", "pluck",    "kick",   "snare", "hat"};
                bool known = false;
                // The name is checked here so that a misspelt wave is reported with its line.
                for (const char* w : waves)
                    known = known || voice.wave == w;
                if (!known)
                    throw std::runtime_error("unknown wave '" + voice.wave + "'");
                // Settings may come in any order and the last one of a key wins; a key left out
                // keeps the default from the Voice struct.
                for (size_t i = 2; i < args.size(); ++i) {
                    size_t eq = args[i].find('=');
                    if (eq == std::string::npos)
                        throw std::runtime_error("voice setting without '=': '" + args[i] + "'");
                    const std::string key = args[i].substr(0, eq);
                    const double value = number(args[i].substr(eq + 1), key);
                    if (key == "a")
                        voice.attack = value;
                    else if (key == "d")
                        voice.decay = value;
                    else if (key == "s")
                        voice.sustain = value;
                    else if (key == "r")
                        voice.release = value;
                    else if (key == "vol")
                        voice.volume = value;
                    else if (key == "gate")
                        voice.gate = value;
                    else if (key == "duty")
                        voice.duty = value;
                    else if (key == "cut")
                        voice.cutoff = value;
                    else if (key == "vib")
                        voice.vibrato = value;
                    else if (key == "vibrate")
                        voice.vibratoRate = value;
                    else if (key == "detune")
                        voice.detune = value;
                    else
                        throw std::runtime_error("unknown voice setting '" + key + "'");
                }
                // The index is taken before push_back, so it is the position the voice is about to
                // get. A voice name used twice points to the newer entry, while tracks made
                // earlier keep the index of the older one.
                voiceIndex[voice.name] = static_cast<int>(score.voices.size());
                score.voices.push_back(voice);
            } else if (keyword == "pattern" || keyword == "track") {
                // Split at the first colon of the whole rest, not of a word, so "NAME :" works
                // too, and the colons inside the notes stay in the body.
                size_t colon = rest.find(':');
                if (colon == std::string::npos)
                    throw std::runtime_error("'" + keyword + "' needs 'NAME:'");
                const std::string name = trim(rest.substr(0, colon));
                const std::string body = rest.substr(colon + 1);
                if (keyword == "pattern") {
                    patterns[name] = parsePattern(body);
                    // Leaves the line here, since the code below is for tracks only.
                    continue;
                }
                auto voice = voiceIndex.find(name);
                if (voice == voiceIndex.end())
                    throw std::runtime_error("track of an unknown voice '" + name + "'");
                Track track;
                // Stored as an index and not as a pointer, because score.voices may move its
                // elements when it grows and the score is returned by value.
                track.voice = voice->second;
                double beat = 0.0;
                for (const std::string& ref : words(body)) {
                    std::string patternName = ref;
                    int repeat = 1;
                    double transpose = 0.0;
                    // The repeat is taken off first and the transposition second, so "A^-3*2"
                    // gives repeat 2, transpose -3 and the name "A". The other order, "A*2^5",
                    // fails because "2^5" is not a number.
                    size_t star = patternName.find('*');
                    if (star != std::string::npos) {
                        repeat = static_cast<int>(number(patternName.substr(star + 1), "repeat"));
                        patternName = patternName.substr(0, star);
                    }
                    size_t caret = patternName.find('^');
                    if (caret != std::string::npos) {
                        transpose = number(patternName.substr(caret + 1), "transpose");
                        patternName = patternName.substr(0, caret);
                    }
                    auto pattern = patterns.find(patternName);
                    if (pattern == patterns.end())
                        throw std::runtime_error("unknown pattern '" + patternName + "'");
                    // The repeat was already cut to a whole number, so 0.5 counts as 0 and is
                    // refused.
                    if (repeat < 1 || repeat > 1000)
                        throw std::runtime_error("repeat out of range in '" + ref + "'");
                    for (int k = 0; k < repeat; ++k) {
                        // Each note is copied, so shifting and transposing it leaves the stored
                        // pattern as it was for the next repeat or track.
                        for (Note note : pattern->second.notes) {
                            note.beat += beat;
                            for (double& p : note.pitches)
                                p += transpose;
                            // A negative slideTo means no slide; transposing it up could turn -1
                            // into a real pitch.
                            if (note.slideTo >= 0.0)
                                note.slideTo += transpose;
                            track.notes.push_back(note);
                        }
                        // Moves on by the pattern's length, not to the end of its last note, so
                        // closing rests count. A 4-beat pattern with "*2" lands at beats 0 and 4,
                        // and the next one starts at 8.
                        beat += pattern->second.beats;
                    }
                }
                score.tracks.push_back(track);
            } else {
                throw std::runtime_error("unknown statement '" + keyword + "'");
            }
        } catch (const std::runtime_error& e) {
            // The message becomes, for example, "audio/win.txt:12: bad pitch: 'H4'".
            throw std::runtime_error(source + ":" + std::to_string(lineNumber) + ": " + e.what());
        }
    }
    // These last checks concern the whole text, so they can run only after the final line and name
    // no line number.
    if (score.name.empty())
        throw std::runtime_error(source + ": no 'sound' name");
    // At least one length must be above 0, because sampleCount has nothing else to work from.
    if (!(score.loopBeats > 0.0) && !(score.lengthBeats > 0.0))
        throw std::runtime_error(source + ": neither 'loop' nor 'length'");
    return score;
}
