#pragma once

#include "render/Object3D.h"
#include "slm/mat4.h"

namespace render {

class BatcherItem;
class Graphics3D;
class Text3D;
class Texture2D;

// The renderer's font: glyph rectangles in a texture, and the layout of a text
// node's string into textured quads of a batch.
class Font2D : public Object3D {
public:
    Font2D();
    Font2D(const Font2D& other);

    // Only for a character the font has: its glyph rectangle, in texels of the sheet.
    virtual void setGlyph(const unsigned short& ch, short x, short y, short width, short height) = 0;
    // False, writing nothing, for a character without a glyph.
    virtual bool getGlyph(const unsigned short& ch, short* x, short* y, short* width, short* height) = 0;
    // Appends the text's quads to the batch; corners receives the outline of the
    // quads written (four points, fixed point).
    virtual bool renderNodeToBatcher(Graphics3D* graphics, BatcherItem* item, const slm::mat4& transform,
                                     Text3D* text, bool yDown, int corners[12]) = 0;
    virtual Texture2D* getTexture() = 0;

    float scaleX;
    float scaleY;
    short letterSpacing; // added to every advance, in sheet texels, unscaled

private:
    Font2D& operator=(const Font2D&) = delete;
};

} // namespace render
