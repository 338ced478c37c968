#pragma once

#include <string>
#include <vector>

// The game font's glyph sheet: an RGBA picture of 16 x 16 square cells, cell k
// holding character code k in row order. The printable ASCII codes 32 to 126 are
// rasterised from a TrueType font; code c + 128 holds the outline of code c, the
// glyph grown by the outline width with its holes filled. Every pixel is white; the alpha is the ink.
// A base glyph carries alpha 1 wherever its outline has ink, so the two have the
// same inked columns and line up when the font narrows its cells to the ink.
// All glyphs share one baseline, and the size is the largest at which every
// outline fits its cell with one empty pixel around it.
class GlyphSheet {
public:
    enum { CELLS = 16, FIRST_CODE = 32, LAST_CODE = 126, OUTLINE_OFFSET = 128 };

    struct Style {
        int cellSize = 64;         // pixels a side of one cell
        double roundRadius = 1.0;  // pixels the base glyph grows by, with round corners
        double outlineWidth = 4.0; // pixels the outline reaches beyond the base glyph
    };

    // Throws std::runtime_error when the font cannot be read or no size fits.
    GlyphSheet(const std::string& fontFile, const Style& style);

    int side() const { return side_; }
    int cellSize() const { return style_.cellSize; }
    // Font size in pixels per em that was chosen.
    double pixelSize() const { return pixelSize_; }
    // Row of the baseline within a cell.
    int baseline() const { return baseline_; }
    // side x side x 4 bytes, rows from the top.
    const std::vector<unsigned char>& rgba() const { return rgba_; }

private:
    Style style_;
    int side_ = 0;
    double pixelSize_ = 0.0;
    int baseline_ = 0;
    std::vector<unsigned char> rgba_;
};
