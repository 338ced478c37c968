#pragma once

#include "core/HashTable.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "render/Font2D.h"
#include "slm/mat4.h"

namespace render {

class Image2D;

// A fixed-cell bitmap font: a glyph sheet texture and a table from character
// codes to glyph records (x, y, width in texels; every glyph is glyphHeight tall).
class Font2DBitmap : public Font2D {
public:
    Font2DBitmap();
    ~Font2DBitmap() override;

    // Same glyphs and scales, letter spacing 0, a duplicate of the texture.
    Object3D* duplicate() const override;
    void setGlyph(const unsigned short& ch, short x, short y, short width, short height) override;
    bool getGlyph(const unsigned short& ch, short* x, short* y, short* width, short* height) override;
    bool renderNodeToBatcher(Graphics3D* graphics, BatcherItem* item, const slm::mat4& transform,
                             Text3D* text, bool yDown, int corners[12]) override;
    Texture2D* getTexture() override { return texture; }

    // Gives the characters, in order, the 8x8 cells of the sheet, row by row.
    void buildGlyphGrid(const core::Vector<char>& characters, Image2D* sheet);
    // transform := transform x the translation the text's alignments ask for.
    void computeAlignment(Text3D* text, slm::mat4& transform);

    // The built-in font: 80 Latin-1 characters on the program's 80x80 glyph sheet,
    // with a texture from the engine's renderer.
    static Font2DBitmap* createROMFont();

    core::HashTable<unsigned short, short> characters; // code -> glyph index
    core::Vector<short> glyphs;                        // x, y, width a glyph
    unsigned short* textBuffer;                        // copy of the string being laid out
    core::Ref<Texture2D> texture;
    slm::mat4 lastTransform;
    float sheetAspect;      // sheet width / sheet height
    float texelSize;        // 1 / sheet width
    int textBufferCapacity; // bytes
    short glyphHeight;

private:
    Font2DBitmap(const Font2DBitmap& other);
    Font2DBitmap& operator=(const Font2DBitmap&) = delete;
};

} // namespace render
