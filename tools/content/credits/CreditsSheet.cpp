/*
 * Lays the credits out from their source text and paints them. parse reads one statement per row
 * and stacks the resulting lines from a running y; the ending's lines are stacked from 0 again and
 * moved down once their total height is known. Whatever does not fit is refused there, so draw
 * only walks the finished lines and trusts their rows. Both take size, height and colours from the
 * same table of looks, which is why text is measured at the size it is later drawn.
 */
#include "CreditsSheet.h"

#include "menu/MenuCanvas.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

using Color = MenuCanvas::Color;

// The game's lettering: orange with a white outline for what stands out, white with a
// dark outline for the rest, so that every line reads over the ending scene as well.
struct Look {
    double size;
    double lineHeight;
    unsigned int fill;
    unsigned int outline;
    double outlineWidth;
};
// Each style needs an entry, since the lookups use at(), which throws for a missing key. BONE has
// size 0 because no text is drawn for it, but its line height of 36 still moves the lines after it
// down.
const std::map<CreditsSheet::Style, Look> LOOKS = {
    {CreditsSheet::TITLE, {88, 104, 0xff8800, 0xffffff, 4.0}},
    {CreditsSheet::TAGLINE, {17, 24, 0xffffff, 0x1a1a2e, 2.0}},
    {CreditsSheet::HEADING, {32, 42, 0xff8800, 0xffffff, 2.5}},
    {CreditsSheet::NAME, {25, 32, 0xff8800, 0xffffff, 2.0}},
    {CreditsSheet::LICENCE, {15, 21, 0xffe08a, 0x1a1a2e, 2.0}},
    {CreditsSheet::NOTICE, {13, 18, 0xffffff, 0x1a1a2e, 2.0}},
    {CreditsSheet::BONE, {0, 36, 0xffe27a, 0x6a4410, 2.5}},
};

const std::map<std::string, CreditsSheet::Style> STYLES = {
    {"title", CreditsSheet::TITLE}, {"tagline", CreditsSheet::TAGLINE}, {"heading", CreditsSheet::HEADING},
    {"name", CreditsSheet::NAME},   {"licence", CreditsSheet::LICENCE}, {"notice", CreditsSheet::NOTICE},
    {"bone", CreditsSheet::BONE},
};

// The ending's first row, after the rows the credits scroll through.
const double ENDING_TOP = CreditsSheet::CREDITS_ROWS + 12;

// A canvas only to measure text in the lettering's face.
MenuCanvas& measure() {
    // Made on the first call and kept. One pixel is enough, because text extents depend on the
    // font and its size, not on the surface.
    static MenuCanvas canvas(1, 1);
    return canvas;
}

// The width of the ink alone: the outline drawn later reaches further on both sides and is not
// counted against the column.
double textWidth(const std::string& text, double size) {
    cairo_t* cr = measure().cr();
    cairo_set_font_size(cr, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    return extents.width;
}

// One line centred on cx, its baseline placed by the face's ascent and descent so that
// the lines of a paragraph stand evenly.
void drawText(MenuCanvas& c, const std::string& text, double cx, double cy, double size, const Color& fill,
              const Color& outline, double outlineWidth) {
    cairo_t* cr = c.cr();
    cairo_set_font_size(cr, size);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // Drops any path still on the context, which would otherwise be stroked and filled together
    // with the letters.
    cairo_new_path(cr);
    // With an ascent of 12 and a descent of 4 the baseline lands 4 below cy, so the face's box
    // runs from cy - 8 to cy + 8, whichever letters the line holds.
    cairo_move_to(cr, cx - extents.x_advance / 2.0, cy + (font.ascent - font.descent) / 2.0);
    cairo_text_path(cr, text.c_str());
    c.setColor(outline);
    // A stroke is centred on the letter's edge, so it is set twice as wide: an outline of 4 is
    // stroked 8 wide, and the fill painted afterwards covers the inner half.
    cairo_set_line_width(cr, outlineWidth * 2);
    cairo_stroke_preserve(cr);
    c.fill(fill);
}

} // namespace

// Fills lines greedily, word by word, measured at the size of NOTICE. Runs of blanks shrink to one
// space, and a single word wider than the column is not broken but gets a line of its own.
std::vector<std::string> CreditsSheet::wrap(const std::string& text) {
    const double size = LOOKS.at(NOTICE).size;
    std::vector<std::string> result;
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        const std::string longer = line.empty() ? word : line + " " + word;
        // The test for an empty line keeps a too wide first word from pushing an empty line before
        // it.
        if (!line.empty() && textWidth(longer, size) > COLUMN) {
            result.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty())
        result.push_back(line);
    return result;
}

CreditsSheet CreditsSheet::parse(const std::string& source) {
    CreditsSheet sheet;
    std::istringstream in(source);
    std::string row;
    int number = 0;
    double y = 0;
    bool ending = false;
    // Captures the counter by reference, so the message names the row being read when it is
    // called.
    auto fail = [&number](const std::string& why) {
        throw std::runtime_error("credits line " + std::to_string(number) + ": " + why);
    };
    while (std::getline(in, row)) {
        ++number;
        if (row.empty() || row[0] == '#')
            continue;
        // Splits at the first space only, so the text keeps its other blanks. Without a space the
        // whole row is the word and the text is empty, as "bone" and "ending" need.
        const std::string::size_type space = row.find(' ');
        const std::string word = row.substr(0, space);
        const std::string text = space == std::string::npos ? "" : row.substr(space + 1);
        if (word == "gap") {
            char* end = nullptr;
            const long rows = std::strtol(text.c_str(), &end, 10);
            // The number must reach the end of the text, so "12x" is refused. A number too large
            // for a long is clamped by strtol and then fails the upper bound.
            if (text.empty() || *end != '\0' || rows < 0 || rows > HEIGHT)
                fail("a gap needs its rows");
            y += static_cast<double>(rows);
            continue;
        }
        if (word == "ending") {
            if (ending)
                fail("a second ending");
            ending = true;
            sheet.endingFrom = sheet.lines.size();
            // The ending is stacked from 0, so at the end of the loop y is its height, gaps
            // included.
            y = 0;
            continue;
        }
        const auto style = STYLES.find(word);
        if (style == STYLES.end())
            fail("no style \"" + word + "\"");
        // A bone must come without text, every other style with some.
        if (style->second == BONE ? !text.empty() : text.empty())
            fail("a " + word + (style->second == BONE ? " takes no text" : " needs its text"));
        const Look& look = LOOKS.at(style->second);
        const std::vector<std::string> parts =
            style->second == NOTICE ? wrap(text) : std::vector<std::string>{text};
        for (const std::string& part : parts) {
            if (style->second != BONE && style->second != NOTICE && textWidth(part, look.size) > COLUMN)
                fail("\"" + part + "\" is wider than the column");
            sheet.lines.push_back({style->second, part, y, look.lineHeight});
            y += look.lineHeight;
        }
    }
    // Without an ending the index equals the number of lines: the check below then covers them all
    // and the final shift none.
    if (!ending)
        sheet.endingFrom = sheet.lines.size();

    // Taken from the lines, as y may have restarted for the ending. A gap after the last credits
    // line therefore does not count.
    double creditsEnd = 0;
    for (size_t i = 0; i < sheet.endingFrom; ++i)
        creditsEnd = std::max(creditsEnd, sheet.lines[i].top + sheet.lines[i].height);
    if (creditsEnd > CREDITS_ROWS)
        throw std::runtime_error("the credits take " + std::to_string(static_cast<int>(creditsEnd)) +
                                 " rows of " + std::to_string(CREDITS_ROWS));

    // The ending stands in the middle of the rows shown at rest, below the credits' rows.
    const double endingHeight = sheet.endingFrom < sheet.lines.size() ? y : 0.0;
    // The middle of the rows at rest is (1664 + 1952) / 2 = 1808, so an ending 100 rows high
    // starts at 1758. From 192 rows on it starts at ENDING_TOP, 1712, which leaves room for at
    // most 240 rows.
    const double top = std::max(ENDING_TOP, (VISIBLE_FROM + VISIBLE_TO) / 2.0 - endingHeight / 2.0);
    if (top + endingHeight > VISIBLE_TO)
        throw std::runtime_error("the ending takes " + std::to_string(static_cast<int>(endingHeight)) +
                                 " rows, more than are shown at its end");
    for (size_t i = sheet.endingFrom; i < sheet.lines.size(); ++i)
        sheet.lines[i].top += top;
    return sheet;
}

void CreditsSheet::draw(MenuCanvas& c) const {
    cairo_t* cr = c.cr();
    const double cx = WIDTH / 2.0;
    for (const Line& line : lines) {
        const Look& look = LOOKS.at(line.style);
        const double cy = line.top + line.height / 2.0;
        const Color fill = MenuCanvas::rgb(look.fill);
        const Color outline = MenuCanvas::rgb(look.outline);
        if (line.style == BONE) {
            // The shadow, a little right and down, comes first so that the bone painted over it
            // leaves just its edge showing.
            c.bone(cx + 2, cy + 3, 96, 20, -0.12);
            c.fill(MenuCanvas::rgb(0x000000, 0.35));
            c.bone(cx, cy, 96, 20, -0.12);
            c.setColor(outline);
            cairo_set_line_width(cr, look.outlineWidth * 2);
            cairo_stroke_preserve(cr);
            c.fill(fill);
            continue;
        }
        // A soft shadow below, then the outlined letters.
        const Color shadow = MenuCanvas::rgb(0x000000, 0.4);
        drawText(c, line.text, cx + 1.5, cy + 2.5, look.size, shadow, shadow, look.outlineWidth);
        drawText(c, line.text, cx, cy, look.size, fill, outline, look.outlineWidth);
    }
}
