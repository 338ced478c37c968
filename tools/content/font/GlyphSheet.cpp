/*
 * Builds the font's glyph sheet by rasterising characters with FreeType into coverage masks and
 * copying those into the alpha of a white picture. The constructor does all the work: it searches
 * for the largest font size at which the outlines fit their cells, rebuilds the masks at that size
 * and places each base glyph and its outline with one common pen position. Masks keep their place
 * relative to the pen origin, so masks of different extent can be joined and compared without
 * aligning them first.
 */
#include "font/GlyphSheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Coverage of one glyph shape, placed against the pen origin: column 0 lies at
// x = left, row 0 at y = top (y up, so row r is y = top - r).
struct Mask {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<unsigned char> coverage;

    bool empty() const { return width == 0 || rows == 0; }
    int bottom() const { return top - rows; } // the y below the last row
    // Gives 0 outside the mask, so callers may ask for any point. With left = -1 and top = 5, the
    // point (0, 5) is column 1 of row 0.
    int at(int x, int y) const {
        int column = x - left;
        int row = top - y;
        if (column < 0 || column >= width || row < 0 || row >= rows)
            return 0;
        return coverage[size_t(row) * width + column];
    }
};

// The pixelwise maximum of two masks.
Mask unite(const Mask& a, const Mask& b) {
    // An empty mask has no ink but may still carry a position, which would stretch the joined box.
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    Mask m;
    m.left = std::min(a.left, b.left);
    m.top = std::max(a.top, b.top);
    int right = std::max(a.left + a.width, b.left + b.width);
    // With tops 10 and 8 and 12 rows each, the bottoms are -2 and -4, so the joined mask runs from
    // 10 down to -4 and has 14 rows.
    int bottom = std::min(a.bottom(), b.bottom());
    m.width = right - m.left;
    m.rows = m.top - bottom;
    m.coverage.assign(size_t(m.width) * m.rows, 0);
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.width; ++c) {
            int x = m.left + c, y = m.top - r;
            m.coverage[size_t(r) * m.width + c] =
                static_cast<unsigned char>(std::max(a.at(x, y), b.at(x, y)));
        }
    return m;
}

// Fills every hole of the shape: pixels that no path of less than half coverage
// joins to the outside become full ink, so counters show solid behind the text.
void fillHoles(Mask& m) {
    if (m.empty())
        return;
    // A margin of one open pixel on each side lets the flood run round a shape that touches the
    // edges of its box.
    const int w = m.width + 2, h = m.rows + 2;
    // Takes coordinates of the widened grid, where mask pixel (0, 0) is (1, 1). The margin is
    // tested first, which keeps the coverage index in range.
    auto open = [&](int x, int y) {
        return x == 0 || y == 0 || x == w - 1 || y == h - 1 ||
               m.coverage[size_t(y - 1) * m.width + x - 1] < 128;
    };
    std::vector<char> outside(size_t(w) * h, 0);
    // Floods from the corner with a stack of its own instead of recursion. A pixel is marked when
    // it is pushed, so it is pushed only once. Only the four direct neighbours are followed, so
    // the flood does not slip through a diagonal gap.
    std::vector<int> stack = {0};
    outside[0] = 1;
    while (!stack.empty()) {
        int at = stack.back();
        stack.pop_back();
        int x = at % w, y = at / w;
        const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= w || n[1] >= h)
                continue;
            int k = n[1] * w + n[0];
            if (!outside[size_t(k)] && open(n[0], n[1])) {
                outside[size_t(k)] = 1;
                stack.push_back(k);
            }
        }
    }
    // What the flood did not reach becomes 255: the enclosed pixels, and also the shape's own
    // pixels of 128 or more. Fainter edge pixels that were reached keep their coverage, so the
    // outer edge stays partly smooth.
    for (int r = 0; r < m.rows; ++r)
        for (int c = 0; c < m.width; ++c)
            if (!outside[size_t(r + 1) * w + c + 1])
                m.coverage[size_t(r) * m.width + c] = 255;
}

// Holds the library, one face and one stroker for as long as it lives. grown works at the size
// last given to setPixelSize, so a size must be set before the first glyph is taken.
class FreeType {
    // Owns one FreeType glyph.
    struct Glyph {
        FT_Glyph handle = nullptr;
        Glyph() = default;
        Glyph(const Glyph&) = delete;
        Glyph& operator=(const Glyph&) = delete;
        ~Glyph() {
            if (handle)
                FT_Done_Glyph(handle);
        }
    };

public:
    explicit FreeType(const std::string& fontFile) {
        if (FT_Init_FreeType(&library))
            throw std::runtime_error("FreeType does not start");
        if (FT_New_Face(library, fontFile.c_str(), 0, &face)) {
            // The destructor does not run when a constructor throws, so each failing step releases
            // what the earlier ones made.
            FT_Done_FreeType(library);
            throw std::runtime_error("cannot read the font " + fontFile);
        }
        if (FT_Stroker_New(library, &stroker)) {
            FT_Done_Face(face);
            FT_Done_FreeType(library);
            throw std::runtime_error("FreeType has no stroker");
        }
    }
    ~FreeType() {
        // The library goes last, because the face and the stroker were made from it.
        FT_Stroker_Done(stroker);
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FreeType(const FreeType&) = delete;
    FreeType& operator=(const FreeType&) = delete;

    void setPixelSize(double pixels) {
        // Sizes are in 1/64 point, and at 72 dots per inch a point is a pixel: 10.25 pixels become
        // 656. The width of 0 means the same as the height.
        if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(pixels * 64.0)), 72, 72))
            throw std::runtime_error("the font cannot take the size");
    }

    // The glyph of the code grown by radius pixels (round joins); 0 gives the plain glyph.
    Mask grown(int code, double radius) {
        FT_UInt index = FT_Get_Char_Index(face, FT_ULong(code));
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING))
            throw std::runtime_error("the font has no glyph for code " + std::to_string(code));
        Glyph glyph;
        if (FT_Get_Glyph(face->glyph, &glyph.handle))
            throw std::runtime_error("cannot take the glyph of code " + std::to_string(code));
        Mask fill = render(glyph.handle);
        if (radius <= 0.0)
            return fill;
        Glyph border;
        if (FT_Glyph_Copy(glyph.handle, &border.handle))
            throw std::runtime_error("cannot copy a glyph");
        // The radius is in the outline's units of 1/64 pixel, so 5 pixels become 320.
        FT_Stroker_Set(stroker, FT_Fixed(std::lround(radius * 64.0)), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        // The stroke replaces the copy with the stroked glyph.
        if (FT_Glyph_Stroke(&border.handle, stroker, 1))
            throw std::runtime_error("cannot stroke the glyph of code " + std::to_string(code));
        // The stroke is a band along the contour, reaching the radius to both sides. The plain
        // fill is added to close the middle of strokes thicker than the band.
        return unite(fill, render(border.handle));
    }

private:
    // Renders the glyph into a new bitmap (the glyph itself stays).
    Mask render(FT_Glyph glyph) {
        Glyph image;
        // Borrows the caller's glyph for the call. On success FreeType puts a new bitmap glyph in
        // the handle and leaves the original alone, so the destructor frees the new one. On
        // failure the handle is cleared, or the caller's glyph would be freed twice.
        image.handle = glyph;
        if (FT_Glyph_To_Bitmap(&image.handle, FT_RENDER_MODE_NORMAL, nullptr, 0)) {
            image.handle = nullptr;
            throw std::runtime_error("cannot render a glyph");
        }
        FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(image.handle);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        Mask m;
        m.left = bitmapGlyph->left;
        m.top = bitmapGlyph->top;
        m.width = int(bitmap.width);
        m.rows = int(bitmap.rows);
        m.coverage.resize(size_t(m.width) * m.rows);
        // Rows in the bitmap lie pitch bytes apart, which can be more than the width, so the copy
        // goes through row and column.
        for (int r = 0; r < m.rows; ++r)
            for (int c = 0; c < m.width; ++c)
                m.coverage[size_t(r) * m.width + c] = bitmap.buffer[r * bitmap.pitch + c];
        return m;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FT_Stroker stroker = nullptr;
};

struct Shapes {
    Mask base;
    Mask outline;
};

} // namespace

GlyphSheet::GlyphSheet(const std::string& fontFile, const Style& style) : style_(style) {
    const int cell = style.cellSize;
    if (cell < 8)
        throw std::runtime_error("glyph cells must be at least 8 pixels");
    side_ = cell * CELLS;
    FreeType font(fontFile);

    // Every printable glyph and its outline at a size; the extent of the outlines
    // over one baseline.
    std::vector<Shapes> glyphs;
    int above = 0;
    // Tries a size given in quarter pixels. It also refills the glyphs and the height above the
    // baseline, so these belong to the size tried last.
    auto fits = [&](int quarters) {
        font.setPixelSize(quarters / 4.0);
        glyphs.clear();
        int maxTop = 0, maxBelow = 0, maxWidth = 0;
        for (int code = FIRST_CODE; code <= LAST_CODE; ++code) {
            Shapes g;
            g.base = font.grown(code, style.roundRadius);
            // Joining with the base keeps the outline at least as strong as the base at each
            // pixel. The copying loop relies on this when it skips pixels without outline ink.
            g.outline = unite(g.base, font.grown(code, style.roundRadius + style.outlineWidth));
            fillHoles(g.outline);
            if (!g.outline.empty()) {
                maxTop = std::max(maxTop, g.outline.top);
                // The bottom is negative for a glyph that reaches below the baseline, so its
                // negation counts the rows there; a glyph that stays above leaves the maximum
                // alone.
                maxBelow = std::max(maxBelow, -g.outline.bottom());
                maxWidth = std::max(maxWidth, g.outline.width);
            }
            glyphs.push_back(g);
        }
        above = maxTop;
        return maxTop + maxBelow <= cell - 2 && maxWidth <= cell - 2;
    };
    // The largest size, in quarter pixels, at which every outline fits its cell with
    // an empty pixel on each side, by halving the range.
    int low = 16, high = cell * 4 + 1;
    if (!fits(low))
        throw std::runtime_error("no font size fits the glyph cells");
    // low is a size that fits, while high is one that failed or the untried upper end. For
    // 64-pixel cells the range starts at 16 and 257, so the first try is 136 quarters, or 34
    // pixels.
    while (high - low > 1) {
        int middle = (low + high) / 2;
        (fits(middle) ? low : high) = middle;
    }
    // The last size tried may be one that failed, so the masks are built again at the chosen size.
    fits(low);
    pixelSize_ = low / 4.0;
    // Puts the highest ink in row 1. As the extent is at most cell - 2, the lowest ink stays at or
    // above row cell - 2, and both edge rows remain empty.
    baseline_ = 1 + above;

    rgba_.assign(size_t(side_) * side_ * 4, 255);
    for (size_t i = 3; i < rgba_.size(); i += 4)
        rgba_[i] = 0;
    for (int code = FIRST_CODE; code <= LAST_CODE; ++code) {
        const Shapes& g = glyphs[size_t(code - FIRST_CODE)];
        // A glyph without ink, such as the space, leaves both its cells fully transparent.
        if (g.outline.empty())
            continue;
        // Centred across the cell on the outline's ink, the same pen for both.
        int penX = (cell - g.outline.width) / 2 - g.outline.left;
        // Code 65 sits in column 1, row 4, so with 64-pixel cells at (64, 256). Its outline, code
        // 193, is in column 1, row 12, at (64, 768).
        int baseCellX = (code % CELLS) * cell, baseCellY = (code / CELLS) * cell;
        int outlineCode = code + OUTLINE_OFFSET;
        int lineCellX = (outlineCode % CELLS) * cell, lineCellY = (outlineCode / CELLS) * cell;
        for (int row = 0; row < cell; ++row)
            for (int column = 0; column < cell; ++column) {
                // Converts a cell pixel to pen coordinates, where y grows upwards: the baseline
                // row is y = 0 and the row above it y = 1.
                int x = column - penX, y = baseline_ - row;
                int line = g.outline.at(x, y);
                int fill = g.base.at(x, y);
                if (line == 0)
                    continue;
                unsigned char* p = &rgba_[(size_t(lineCellY + row) * side_ + lineCellX + column) * 4];
                p[3] = static_cast<unsigned char>(line);
                unsigned char* b = &rgba_[(size_t(baseCellY + row) * side_ + baseCellX + column) * 4];
                b[3] = static_cast<unsigned char>(std::max(fill, 1));
            }
    }
}
