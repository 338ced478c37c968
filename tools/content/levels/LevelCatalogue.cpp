/*
 * Reads the level catalogue line by line into a list of levels. Themes are kept in tables during
 * the parse; a level copies the lights of its theme, and a hint is added to a level already in the
 * list. The text must therefore name a theme before its levels and a level before its hints. The
 * first bad value throws with the source's name and line number, so a caller gets either the
 * complete list or none.
 */
#include "levels/LevelCatalogue.h"

#include <array>
#include <cmath>
#include <sstream>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const std::string& name, int line, const std::string& message) {
    std::ostringstream text;
    text << name << ":" << line << ": " << message;
    throw std::runtime_error(text.str());
}

// A cursor over the words of one line. Each read consumes what it returns, so the calls must
// follow the order of the fields. The name is held by reference and must outlive the object.
struct Line {
    std::istringstream words;
    const std::string& name;
    int number;

    Line(const std::string& text, const std::string& name, int number)
        : words(text), name(name), number(number) {}

    int integer(const char* what, int low, int high) {
        long long value = 0;
        // Read as long long, so that 3000000000 is refused by the range and does not depend on the
        // width of int. Of "12x" the 12 is taken and the x is left for the next read.
        if (!(words >> value) || value < low || value > high) {
            std::ostringstream message;
            message << what << " must be a whole number from " << low << " to " << high;
            fail(name, number, message.str());
        }
        return static_cast<int>(value);
    }

    float decimal(const char* what) {
        double value = 0;
        // The bound of 1000 applies to both signs, and infinities and NaN are refused as well.
        if (!(words >> value) || !std::isfinite(value) || std::fabs(value) > 1000.0)
            fail(name, number, std::string(what) + " must be a number");
        return static_cast<float>(value);
    }

    // The rest of the line without its leading and trailing blanks.
    std::string rest(const char* what) {
        std::string text;
        std::getline(words, text);
        std::string::size_type first = text.find_first_not_of(" \t");
        // The carriage return is trimmed here too, so it does not end up in names from text with
        // CR LF line ends.
        std::string::size_type last = text.find_last_not_of(" \t\r");
        if (first == std::string::npos)
            fail(name, number, std::string(what) + " is missing");
        return text.substr(first, last - first + 1);
    }

    // Meant for lines that consist of fixed fields only. Level and hint lines end in free text,
    // which rest takes whole.
    void end() {
        std::string extra;
        if (words >> extra)
            fail(name, number, "unexpected " + extra);
    }
};

// The reads are separate statements because their order is the order of the words: red, green,
// blue, x, y, z.
LevelCatalogue::Light readLight(Line& line) {
    LevelCatalogue::Light light;
    light.r = line.integer("red", 0, 255);
    light.g = line.integer("green", 0, 255);
    light.b = line.integer("blue", 0, 255);
    light.x = line.decimal("x");
    light.y = line.decimal("y");
    light.z = line.decimal("z");
    return light;
}

} // namespace

std::vector<LevelCatalogue::Level> LevelCatalogue::parse(const std::string& text, const std::string& name) {
    // Themes count from 1, so the tables have one entry more and entry 0 is not used.
    std::array<bool, THEMES + 1> themeKnown{};
    std::array<Light, THEMES + 1> primary{}, secondary{};
    std::vector<Level> levels;

    std::istringstream lines(text);
    std::string lineText;
    int number = 0;
    while (std::getline(lines, lineText)) {
        ++number;
        // A # starts a comment anywhere in the line, so names and hint texts cannot contain one.
        // The line was counted before the cut, which keeps the numbers in messages right.
        std::string::size_type hash = lineText.find('#');
        if (hash != std::string::npos)
            lineText.erase(hash);
        Line line(lineText, name, number);
        std::string kind;
        // True for blank lines and for those that held just a comment.
        if (!(line.words >> kind))
            continue;

        if (kind == "theme") {
            int theme = line.integer("theme", 1, THEMES);
            // A theme given twice replaces its lights, but only for levels further down, as those
            // above hold their own copies.
            primary[theme] = readLight(line);
            secondary[theme] = readLight(line);
            themeKnown[theme] = true;
            line.end();
        } else if (kind == "level") {
            int level = line.integer("level number", 1, MAX_LEVELS);
            // Keeps the rule that level n is at index n - 1, which hints use to find their level.
            if (level != static_cast<int>(levels.size()) + 1)
                fail(name, number, "levels must be numbered 1, 2, 3, ... in order");
            Level entry;
            entry.group = line.integer("group", 1, 127);
            entry.theme = line.integer("theme", 1, THEMES);
            if (!themeKnown[entry.theme])
                fail(name, number, "the theme has no lights yet");
            entry.primary = primary[entry.theme];
            entry.secondary = secondary[entry.theme];
            entry.gold = line.integer("gold time", 1, 3600000);
            entry.silver = line.integer("silver time", 1, 3600000);
            entry.bronze = line.integer("bronze time", 1, 3600000);
            if (!(entry.gold < entry.silver && entry.silver < entry.bronze))
                fail(name, number, "times must be gold < silver < bronze");
            std::string lock;
            // If the line ends here, lock stays empty and the next check refuses it.
            line.words >> lock;
            if (lock != "locked" && lock != "unlocked")
                fail(name, number, "expected locked or unlocked");
            entry.unlocked = lock == "unlocked";
            entry.name = line.rest("name");
            if (entry.name.size() > MAX_TEXT)
                fail(name, number, "name longer than 256 characters");
            levels.push_back(entry);
        } else if (kind == "hint") {
            int level = line.integer("level number", 1, MAX_LEVELS);
            // The level must already have been read, so that the index used below exists.
            if (level > static_cast<int>(levels.size()))
                fail(name, number, "hint for a level not listed above");
            Hint hint;
            hint.position = line.integer("position", 0, 999);
            hint.end = line.integer("end", 0, 999);
            if (hint.end <= hint.position)
                fail(name, number, "a hint must end after its position");
            hint.text = line.rest("hint text");
            // A slash separates the lines of a hint. getline yields no empty part after a final
            // slash, so the loop below would not notice one and it is checked here.
            if (hint.text.back() == '/')
                fail(name, number, "a hint text ends with an empty line");
            // The limit holds for each line and not for the whole text: "Jump now/Mind the gap" is
            // checked as 8 and 12 characters.
            std::istringstream parts(hint.text);
            std::string part;
            while (std::getline(parts, part, '/'))
                if (part.size() > MAX_TEXT)
                    fail(name, number, "hint line longer than 256 characters");
            levels[static_cast<size_t>(level - 1)].hints.push_back(hint);
        } else {
            fail(name, number, "unknown line: " + kind);
        }
    }
    return levels;
}
