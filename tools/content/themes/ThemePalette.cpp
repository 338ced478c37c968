/*
 * Reads the palette text line by line into five themes. A theme line selects the theme that the
 * following top, side, decal and accent lines fill, and a bit mask per theme records which of them
 * were given. Errors raised within a line are rethrown with its number, and completeness is
 * checked once the text has ended.
 */
#include "ThemePalette.h"

#include <sstream>
#include <stdexcept>

namespace {

TextureCanvas::Color color(const std::string& hex) {
    // Checked before std::stoul, which would accept a sign, a 0x prefix or trailing text, and
    // which reports bad input with an exception type that parse does not catch.
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw std::runtime_error("bad colour '" + hex + "'");
    return TextureCanvas::rgb(static_cast<unsigned int>(std::stoul(hex, nullptr, 16)));
}

} // namespace

ThemePalette ThemePalette::parse(const std::string& text) {
    ThemePalette palette;
    // Per theme: bit 0 top, 1 side, 2 decal, 3 accent.
    int seen[THEMES] = {};
    std::istringstream in(text);
    std::string line;
    int number = 0;
    int current = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so the number in an error matches the text.
        ++number;
        // A # starts a comment anywhere in a line, which is why colours are written without one.
        if (line.find('#') != std::string::npos)
            line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword))
            continue;
        try {
            if (keyword == "theme") {
                int t = 0;
                std::string name;
                // The range check protects the t - 1 index below. Naming a theme again is allowed
                // and goes back to filling it.
                if (!(words >> t >> name) || t < 1 || t > THEMES)
                    throw std::runtime_error("'theme' takes a number 1 to 5 and a name");
                current = t;
                palette.themes[t - 1].name = name;
            } else if (current == 0) {
                throw std::runtime_error("'" + keyword + "' before the first 'theme'");
            } else if (keyword == "top" || keyword == "side" || keyword == "decal") {
                Theme& theme = palette.themes[current - 1];
                Layer& layer = keyword == "top" ? theme.top : keyword == "side" ? theme.side : theme.decal;
                std::string c[3];
                // Only the presence of the style is checked, not its name. A repeated line
                // replaces the earlier one.
                if (!(words >> layer.style >> c[0] >> c[1] >> c[2]))
                    throw std::runtime_error("'" + keyword + "' takes a style and three colours");
                layer.base = color(c[0]);
                layer.dark = color(c[1]);
                layer.light = color(c[2]);
                seen[current - 1] |= keyword == "top" ? 1 : keyword == "side" ? 2 : 4;
            } else if (keyword == "accent") {
                std::string c[3];
                if (!(words >> c[0] >> c[1] >> c[2]))
                    throw std::runtime_error("'accent' takes three colours");
                for (int i = 0; i < 3; ++i)
                    palette.themes[current - 1].accent[i] = color(c[i]);
                seen[current - 1] |= 8;
            } else {
                throw std::runtime_error("unknown statement '" + keyword + "'");
            }
            std::string extra;
            // Leftover words are an error, so a fourth colour is reported and not silently
            // ignored.
            if (words >> extra)
                throw std::runtime_error("unexpected '" + extra + "'");
        } catch (const std::runtime_error& e) {
            throw std::runtime_error("themes/palette.txt:" + std::to_string(number) + ": " + e.what());
        }
    }
    // All four bits make 1 + 2 + 4 + 8 = 15; a theme without its decal line stops at 11, and one
    // never mentioned stays 0. The first incomplete theme is the one reported.
    for (int t = 0; t < THEMES; ++t)
        if (seen[t] != 15)
            throw std::runtime_error("themes/palette.txt: theme " + std::to_string(t + 1) +
                                     " needs a top, side, decal and accent line");
    return palette;
}
