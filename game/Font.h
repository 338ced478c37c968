#pragma once

#include "Character.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/Vector.h"
#include "render/Image2D.h"
#include "render/Sprite3D.h"
#include "render/Texture2D.h"
#include "slm/mat4.h"

// The game's bitmap font: a glyph sheet cut into fixed cells, one per character code,
// each narrowed to its inked columns. It measures its current string and draws it glyph
// by glyph through one sprite. Codes c + 128 of the sheet hold the outlines of codes c.
class Font : public core::Object {
public:
    enum { CHARACTER_COUNT = 255, FALLBACK_CODE = 0x20 };

    // Loads the description; a description or sheet the font cannot use throws
    // core::IOException, after an error line naming the file.
    explicit Font(core::String descriptionFile);
    ~Font() override;

    // Reads the cell size and the sheet's name, loads the sheet, cuts and trims the
    // characters, and makes the texture and the sprite.
    void LoadXML(core::String descriptionFile);
    // One character a cell for the codes 0 to 254, in row order.
    void ParseChars();
    // Narrows every character to the inked columns of its scan window, which is a
    // sixteenth of the sheet a side, clipped to the sheet.
    void TrimGlyphs();

    // Makes s the current string and measures it.
    void SetString(core::String s);
    // Measured width: the sum of width + letter spacing + 1 over the string; measured
    // height: the cell height. Scale plays no part.
    void Measure();
    // Draws the current string at the origin of the transform, centred on it or starting
    // at it; each glyph is centred on the pen.
    void Draw(bool leftAligned, slm::mat4 transform);

    // The character of a code; codes without one (255 and above) give the space.
    const Character* Glyph(unsigned int code) const;

    // Why a sheet cannot serve cells of the size, or null when it can: it must be an RGB
    // or RGBA image with pixels, and the cells positive and at most a sixteenth of it.
    static const char* SheetProblem(render::Image2D* sheet, int cellWidth, int cellHeight);

    float measuredWidth;
    float measuredHeight;
    float scale;
    core::String currentString;
    int cellWidth;
    int cellHeight;
    float letterSpacing;
    core::Ref<render::Image2D> image;
    core::Ref<render::Texture2D> texture;
    core::Vector<core::Ref<Character>> characters;
    core::Ref<render::Sprite3D> sprite;

protected:
    // A font without description, sheet or characters, for a font put together by hand.
    Font();

private:
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
};
