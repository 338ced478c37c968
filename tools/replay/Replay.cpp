/*
 * Converts a replay between its text form and one key mask per frame. Parsing has two phases:
 * settings in any order until "keys", then runs of frames until "end", after which no further
 * statement is accepted. Printing goes the other way and joins equal neighbouring frames into
 * runs. The key tables are shared by both directions, with the position in the table as the bit
 * number.
 */
#include "replay/Replay.h"

#include "common/StatementReader.h"

#include <sstream>

const int Replay::KEY_CODES[4] = {'W', 'A', 'D', 'N'};
const char Replay::KEY_LETTERS[4] = {'W', 'A', 'D', 'N'};

namespace {

using tools::StatementReader;

// A whole number from 0 up to limit; false for anything else.
bool readNumber(std::istringstream& words, long limit, long& value) {
    std::string word;
    // At most ten digits, enough for the largest seed, 4294967295, which keeps the sum below from
    // growing without bound.
    if (!(words >> word) || word.empty() || word.size() > 10)
        return false;
    value = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return value <= limit;
}

} // namespace

// Letters come out in bit order whatever order they were read in: mask 9 gives "WN", and no keys
// give "-" so that the field is not left blank.
std::string Replay::keyText(unsigned char mask) {
    std::string text;
    for (int bit = 0; bit < 4; ++bit)
        if (mask & (1 << bit))
            text += KEY_LETTERS[bit];
    return text.empty() ? "-" : text;
}

Replay Replay::parse(const std::string& text, const std::string& name) {
    // At most ten minutes of frames.
    const long MAX_FRAMES = 36000;
    Replay replay;
    StatementReader reader(text);
    bool inKeys = false, ended = false, haveSeed = false;
    while (reader.next()) {
        const int line = reader.line();
        const std::string& first = reader.first();
        std::istringstream& words = reader.words();
        if (ended)
            StatementReader::fail(name, line, "text after the end");
        if (inKeys) {
            if (first == "end") {
                ended = true;
                continue;
            }
            // The reader has already taken the first word off the line, so it gets a stream of its
            // own to pass through the same number check.
            std::istringstream count(first);
            long frames = 0;
            if (!readNumber(count, MAX_FRAMES, frames) || frames < 1)
                StatementReader::fail(name, line, "a run takes a frame count from 1 and its keys");
            std::string keys;
            if (!(words >> keys))
                StatementReader::fail(name, line, "a run takes a frame count from 1 and its keys");
            unsigned char mask = 0;
            if (keys != "-") {
                for (char c : keys) {
                    int bit = 0;
                    while (bit < 4 && KEY_LETTERS[bit] != c)
                        ++bit;
                    // Bit 4 means that the letter is not in the table; a bit already set means a
                    // repeat, so "WAW" is refused.
                    if (bit == 4 || (mask & (1 << bit)))
                        StatementReader::fail(name, line, "keys are W, A, D and N, each once, or -");
                    mask = static_cast<unsigned char>(mask | (1 << bit));
                }
            }
            // Checked before the insert, so a huge count cannot allocate memory first. The limit
            // is on the sum of all runs.
            if (static_cast<long>(replay.frames.size()) + frames > MAX_FRAMES)
                StatementReader::fail(name, line, "more than ten minutes of frames");
            replay.frames.insert(replay.frames.end(), static_cast<size_t>(frames), mask);
        } else if (first == "seed") {
            long seed = 0;
            if (!readNumber(words, 4294967295L, seed))
                StatementReader::fail(name, line, "seed takes a whole number");
            replay.seed = static_cast<unsigned int>(seed);
            haveSeed = true;
        } else if (first == "time") {
            long time = 0;
            if (!readNumber(words, 600000, time))
                StatementReader::fail(name, line, "time takes milliseconds up to ten minutes");
            replay.time = static_cast<int>(time);
        } else if (first == "golden") {
            long flag = 0;
            // A later golden line replaces an earlier one instead of adding to it.
            replay.golden.clear();
            while (readNumber(words, 1, flag))
                replay.golden.push_back(flag == 1);
            if (replay.golden.empty())
                StatementReader::fail(name, line, "golden takes a 0 or 1 for each golden bone");
        } else if (first == "keys") {
            inKeys = true;
        } else {
            StatementReader::fail(name, line, "unknown statement: " + first);
        }
        std::string rest;
        if (!inKeys && words >> rest)
            StatementReader::fail(name, line, "unexpected text: " + rest);
    }
    // Only the seed and the closed key list are required; without their lines, time stays 0 and
    // golden stays empty.
    if (!haveSeed)
        StatementReader::fail(name, reader.line(), "no seed");
    if (!ended)
        StatementReader::fail(name, reader.line(), "the keys have no end");
    return replay;
}

std::string Replay::print(const std::string& comment) const {
    std::ostringstream out;
    std::istringstream lines(comment);
    std::string line;
    while (std::getline(lines, line))
        out << "# " << line << "\n";
    out << "seed " << seed << "\n";
    out << "time " << time << "\n";
    // The line is left out when there are no flags, because parse refuses a golden line without
    // one.
    if (!golden.empty()) {
        out << "golden";
        for (bool g : golden)
            out << (g ? " 1" : " 0");
        out << "\n";
    }
    out << "keys\n";
    for (size_t i = 0; i < frames.size();) {
        // j moves to the first frame with another mask, so frames W, W, W, N are written as "3 W"
        // and "1 N". It passes i at least once, so the outer loop always advances.
        size_t j = i;
        while (j < frames.size() && frames[j] == frames[i])
            ++j;
        out << (j - i) << " " << keyText(frames[i]) << "\n";
        i = j;
    }
    out << "end\n";
    return out.str();
}
