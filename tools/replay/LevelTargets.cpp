/*
 * Derives medal times from a replay's time and rewrites the level lines of the catalogue text with
 * them, passing other lines through.
 */
#include "replay/LevelTargets.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

// Gold is 97% rounded down to a multiple of 100 ms; silver, 112%, and bronze, 135%, are rounded up
// by adding 99 before the division. 23450 ms gives 22700, 26300 and 31700. The products are formed
// in long long so that they cannot overflow an int.
LevelTargets LevelTargets::fromTime(int milliseconds) {
    LevelTargets t;
    const long long ms = milliseconds;
    t.gold = static_cast<int>(ms * 97 / 100 / 100 * 100);
    t.silver = static_cast<int>((ms * 112 / 100 + 99) / 100 * 100);
    t.bronze = static_cast<int>((ms * 135 / 100 + 99) / 100 * 100);
    return t;
}

std::string LevelTargets::updateCatalogue(const std::string& text, const int* times, int count) {
    std::istringstream lines(text);
    std::ostringstream out;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind, state;
        int number = 0, group = 0, theme = 0, gold = 0, silver = 0, bronze = 0;
        if (!(words >> kind) || kind != "level") {
            out << line << "\n";
            continue;
        }
        if (!(words >> number >> group >> theme >> gold >> silver >> bronze >> state))
            throw std::runtime_error("a level line does not read: " + line);
        std::string name;
        std::getline(words, name);
        // The rest of the line is the name, which may contain spaces; only the padding before it
        // is removed.
        name.erase(0, name.find_first_not_of(' '));
        if (number >= 1 && number <= count && times[number - 1] > 0) {
            const LevelTargets t = fromTime(times[number - 1]);
            gold = t.gold;
            silver = t.silver;
            bronze = t.bronze;
        }
        char text[512];
        std::snprintf(text, sizeof text, "level %2d  %d %d   %5d  %5d  %5d  %-8s  %s", number, group, theme,
                      gold, silver, bronze, state.c_str(), name.c_str());
        out << text << "\n";
    }
    return out.str();
}
