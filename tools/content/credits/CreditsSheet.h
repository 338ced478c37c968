#pragma once

#include <string>
#include <vector>

class MenuCanvas;

// The credits picture laid out from its source text (data/credits/credits.txt): one
// column of centred lines in the game's lettering, the part for the end of the game
// below the rows the credits scroll through.
class CreditsSheet {
public:
    enum { WIDTH = 512, HEIGHT = 2048 };
    // The credits scroll through rows 0 to CREDITS_ROWS; the end of the game shows the
    // whole picture and comes to rest with rows VISIBLE_FROM to VISIBLE_TO on the screen.
    enum { CREDITS_ROWS = 1700, VISIBLE_FROM = 1664, VISIBLE_TO = 1952 };
    // The widest a line may be; the rest of the width stays clear.
    enum { COLUMN = 420 };

    enum Style { TITLE, TAGLINE, HEADING, NAME, LICENCE, NOTICE, BONE };

    // One placed line: its style, text and the rows it takes.
    struct Line {
        Style style;
        std::string text;
        double top;
        double height;
    };

    // Throws std::runtime_error naming the line of a statement it cannot read, and when a
    // part does not fit its rows.
    static CreditsSheet parse(const std::string& source);

    // Draws every line onto a canvas of WIDTH x HEIGHT.
    void draw(MenuCanvas& c) const;

    std::vector<Line> lines;
    // The ending's lines start at this index.
    size_t endingFrom = 0;

private:
    // The text of a notice broken into lines that fit the column.
    static std::vector<std::string> wrap(const std::string& text);
};
