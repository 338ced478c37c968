/*
 * Reads the palette text line by line into maps of themes, buttons and medals plus three gold
 * colours, then hands the colours out by number or name. parse checks the syntax and that the
 * themes and the gold are complete; the button and medal names are checked only at lookup, which
 * throws for an unknown one. The lookups return references into the palette, so it must outlive
 * them.
 */
#include "MenuPalette.h"

#include <sstream>
#include <stdexcept>

namespace {

MenuCanvas::Color color(const std::string& hex) {
    // Checked before std::stoul, which by itself would accept a sign, leading spaces or a 0x
    // prefix and would stop quietly at the first bad character.
    if (hex.size() != 6 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        throw std::runtime_error("bad colour '" + hex + "'");
    return MenuCanvas::rgb(static_cast<unsigned int>(std::stoul(hex, nullptr, 16)));
}

} // namespace

MenuPalette MenuPalette::parse(const std::string& text) {
    MenuPalette palette;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool gold = false;
    while (std::getline(in, line)) {
        ++number;
        // A '#' starts a comment anywhere in a line, so colours have to be written without one.
        if (line.find('#') != std::string::npos)
            line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword))
            continue;
        try {
            if (keyword == "theme") {
                int t = 0;
                std::string c[5];
                Theme theme;
                if (!(words >> t >> c[0] >> c[1] >> c[2] >> c[3] >> c[4] >> theme.name) || t < 1 || t > 5)
                    throw std::runtime_error("'theme' takes a number 1 to 5, five colours and a name");
                theme.skyTop = color(c[0]);
                theme.skyBottom = color(c[1]);
                theme.ground = color(c[2]);
                theme.groundDark = color(c[3]);
                theme.accent = color(c[4]);
                // A repeated number replaces the earlier theme and does not raise the map's size.
                palette.themes[t] = theme;
            } else if (keyword == "gold") {
                std::string c[3];
                if (!(words >> c[0] >> c[1] >> c[2]))
                    throw std::runtime_error("'gold' takes three colours");
                palette.goldLight = color(c[0]);
                palette.goldMid = color(c[1]);
                palette.goldDark = color(c[2]);
                gold = true;
            } else if (keyword == "button" || keyword == "medal") {
                std::string name, light, dark;
                if (!(words >> name >> light >> dark))
                    throw std::runtime_error("'" + keyword + "' takes a name and two colours");
                (keyword == "button" ? palette.buttons : palette.medals)[name] = {color(light), color(dark)};
            } else {
                throw std::runtime_error("unknown statement '" + keyword + "'");
            }
        } catch (const std::runtime_error& e) {
            // Adds the line number to errors raised inside the loop, including those from color,
            // as in "menu/palette.txt:7: bad colour 'xyz'".
            throw std::runtime_error("menu/palette.txt:" + std::to_string(number) + ": " + e.what());
        }
    }
    // Theme numbers were limited to 1 to 5 above, so a size of 5 means that each one is present.
    if (palette.themes.size() != 5 || !gold)
        throw std::runtime_error("menu/palette.txt: five themes and the gold colours are needed");
    return palette;
}

const MenuPalette::Theme& MenuPalette::theme(int t) const {
    // at throws std::out_of_range for a number without a theme.
    return themes.at(t);
}

const MenuPalette::Pair& MenuPalette::button(const std::string& name) const {
    auto it = buttons.find(name);
    if (it == buttons.end())
        throw std::runtime_error("menu/palette.txt: no button colours '" + name + "'");
    return it->second;
}

const MenuPalette::Pair& MenuPalette::medal(const std::string& name) const {
    auto it = medals.find(name);
    if (it == medals.end())
        throw std::runtime_error("menu/palette.txt: no medal colours '" + name + "'");
    return it->second;
}
