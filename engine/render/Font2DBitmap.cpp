/*
 * Lays out a text as one textured quad per glyph in a batch's lists, using glyph rectangles from a
 * sheet texture. A character is looked up in a table that gives its index, and the index finds
 * three shorts in the glyph list: x, y and width; the height is shared by the whole font.
 * Rendering reserves room for the longest possible result, writes quads in place, restarts the
 * batch when it is full and finally trims what was not used. The built-in font decodes its
 * embedded sheet and fills the table from a fixed character list.
 */
#include "render/Font2DBitmap.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/MemoryManager.h"
#include "core/MemoryManagerException.h"
#include "core/MemoryStream.h"
#include "core/String.h"
#include "render/Batcher.h"
#include "render/BatcherItem.h"
#include "render/Graphics3D.h"
#include "render/Image2D.h"
#include "render/Text3D.h"
#include "render/Texture2D.h"
#include "render/Transformable.h"
#include "render/loaders/Loader.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace render {

// The glyph sheet's PNG bytes, generated from tools/font/glyphs.txt.
extern const unsigned char romFontPng[];
extern const int romFontPngSize;

namespace {

// Width and height of a cell in texels; each gridded glyph fills one whole cell.
const int CELL = 8;

// The built-in font's characters in cell order, ten to a row of the sheet (Latin-1).
const char* const ROM_FONT_ROWS[] = {
    "ABCDEFGHIJ",
    "KLMOPQRSTU",
    "VWXYZ\xC5\xC4\xD6"
    "01",
    "23456789:.",
    "-/N +*_!,?",
    "abcdefghij",
    "klmopqrstu",
    "vwxyz\xE4\xE5\xF6"
    "n=",
};

// Layout sums and products are taken in 64 bits and clamped here, so far-off text sticks at the
// limit instead of wrapping to the other side.
int clampInt(long long v) {
    if (v > INT_MAX)
        return INT_MAX;
    if (v < -INT_MAX)
        return -INT_MAX;
    return static_cast<int>(v);
}

struct Point {
    int x, y, z;
};

Point add(const Point& a, const Point& b) {
    return Point{clampInt(static_cast<long long>(a.x) + b.x), clampInt(static_cast<long long>(a.y) + b.y),
                 clampInt(static_cast<long long>(a.z) + b.z)};
}

// k may be negative: lines that go against the line step use it.
Point times(const Point& a, int k) {
    return Point{clampInt(static_cast<long long>(a.x) * k), clampInt(static_cast<long long>(a.y) * k),
                 clampInt(static_cast<long long>(a.z) * k)};
}

// Where this call's entries start in each list of the item.
struct ListMarks {
    int positions, texCoords, indices, colors, normals;
};

// An absent list gets mark 0, which is never used because the writers test for the list first.
ListMarks marksOf(const BatcherItem* item) {
    return ListMarks{item->positions->size, item->texCoords ? item->texCoords->size : 0,
                     item->indices ? item->indices->size : 0, item->colors ? item->colors->size : 0,
                     item->normals ? item->normals->size : 0};
}

// Sizes every present list to `quads` quads past the marks. New colour and normal
// entries get the text's colour and normal.
void sizeLists(BatcherItem* item, const ListMarks& marks, int quads, const unsigned char rgba[4],
               const short normal[3]) {
    // A quad is four vertices: 12 position ints, 8 texture shorts, 6 indices, 16 colour bytes and
    // 12 normal shorts. The same call also shrinks the lists, since the sizes are set from the
    // marks and not added to the present ones.
    item->positions->setSize(marks.positions + 12 * quads);
    if (item->texCoords)
        item->texCoords->setSize(marks.texCoords + 8 * quads);
    if (item->indices)
        item->indices->setSize(marks.indices + 6 * quads);
    if (item->colors) {
        int old = item->colors->size;
        item->colors->setSize(marks.colors + 16 * quads);
        // Counting from the mark keeps the channels in R, G, B, A order wherever the text starts.
        // When the list shrinks, old lies past the new end and nothing is written.
        for (int i = old; i < item->colors->size; ++i)
            (*item->colors)[i] = static_cast<char>(rgba[(i - marks.colors) & 3]);
    }
    if (item->normals) {
        int old = item->normals->size;
        item->normals->setSize(marks.normals + 12 * quads);
        for (int i = old; i < item->normals->size; ++i)
            (*item->normals)[i] = normal[(i - marks.normals) % 3];
    }
}

// quad counts from the marks, while base is the index of the quad's first vertex in the whole
// batch. Corners 0 and 1 lie on the cursor's side and take vB; corners 2 and 3 lie one line step
// away and take vA.
void writeGlyphQuad(BatcherItem* item, const ListMarks& marks, int quad, const Point corners[4], short u0,
                    short u1, short vA, short vB, int base) {
    int* p = item->positions->data + marks.positions + 12 * quad;
    for (int v = 0; v < 4; ++v) {
        p[v * 3 + 0] = corners[v].x;
        p[v * 3 + 1] = corners[v].y;
        p[v * 3 + 2] = corners[v].z;
    }
    if (item->texCoords) {
        short* t = item->texCoords->data + marks.texCoords + 8 * quad;
        const short uv[8] = {u0, vB, u1, vB, u1, vA, u0, vA};
        std::memcpy(t, uv, sizeof uv);
    }
    if (item->indices) {
        unsigned short* i = item->indices->data + marks.indices + 6 * quad;
        // Two triangles that share the diagonal from corner 1 to corner 3; base 8 gives 9, 11, 8
        // and 11, 9, 10.
        const int order[6] = {1, 3, 0, 3, 1, 2};
        for (int k = 0; k < 6; ++k)
            i[k] = static_cast<unsigned short>(base + order[k]);
    }
}

void freeTextBuffer(unsigned short*& buffer, const char* tag, int line) {
    if (!buffer)
        return;
    void* pointer = buffer;
    // Cleared before the call, so the font does not keep the pointer if freeing throws.
    buffer = nullptr;
    if (core::MemoryManager* memoryManager = core::MemoryManager::get())
        memoryManager->free(&pointer, tag, line);
}

} // namespace

Font2DBitmap::Font2DBitmap()
    : characters(256, 0.9f), textBuffer(nullptr), lastTransform(1.0f), sheetAspect(1.0f), texelSize(1.0f),
      textBufferCapacity(0), glyphHeight(0) {}

// The scratch buffer is not copied: each font frees its own, and the copy allocates one when it
// first needs it. Letter spacing goes back to 0 although the base class has just copied it.
Font2DBitmap::Font2DBitmap(const Font2DBitmap& other)
    : Font2D(other), characters(256, 0.9f), glyphs(other.glyphs), textBuffer(nullptr), lastTransform(1.0f),
      sheetAspect(other.sheetAspect), texelSize(other.texelSize), textBufferCapacity(0),
      glyphHeight(other.glyphHeight) {
    letterSpacing = 0;
    // The indices stay valid in the copy because its glyph list has the same order.
    for (int i = 0; i < other.characters.elementCount; ++i) {
        unsigned short code = 0;
        short index = 0;
        other.characters.getEntryAt(i, &code, index);
        characters.insert(code, index);
    }
    if (other.texture)
        texture = static_cast<Texture2D*>(other.texture->duplicate());
}

// An exception that left a destructor would end the program, so a memory manager error is logged
// here instead.
Font2DBitmap::~Font2DBitmap() {
    try {
        freeTextBuffer(textBuffer, "render::Font2DBitmap::~Font2DBitmap", __LINE__);
    } catch (const core::MemoryManagerException& e) {
        core::Debug::log(core::Debug::LEVEL_ERROR, "Memory manager error (%s)\n", e.message ? e.message : "");
    }
}

Object3D* Font2DBitmap::duplicate() const {
    return new ("render::Font2DBitmap::duplicate", __LINE__) Font2DBitmap(*this);
}

void Font2DBitmap::setGlyph(const unsigned short& ch, short x, short y, short width, short height) {
    short index = 0;
    // Glyph i takes entries 3i to 3i + 2, so index 5 needs a list of at least 18 shorts. Unknown
    // characters and indices outside the list are ignored.
    if (!characters.find(ch, index) || index < 0 || 3 * index + 2 >= glyphs.size)
        return;
    glyphs[3 * index] = x;
    glyphs[3 * index + 1] = y;
    glyphs[3 * index + 2] = width;
    // One height serves the whole font and it only grows: setting a lower glyph later leaves it
    // alone.
    if (height > glyphHeight)
        glyphHeight = height;
}

bool Font2DBitmap::getGlyph(const unsigned short& ch, short* x, short* y, short* width, short* height) {
    short index = 0;
    if (!characters.find(ch, index) || index < 0 || 3 * index + 2 >= glyphs.size)
        return false;
    // Each output pointer may be null when the caller does not need that value.
    if (x)
        *x = glyphs[3 * index];
    if (y)
        *y = glyphs[3 * index + 1];
    if (width)
        *width = glyphs[3 * index + 2];
    if (height)
        *height = glyphHeight;
    return true;
}

// Gives the listed characters cells from left to right and then down: on a sheet 80 texels wide,
// entry 12 gets x = 16 and y = 8. Without a sheet the width is 0, so each glyph starts a new row,
// and the texel size and aspect keep their values.
void Font2DBitmap::buildGlyphGrid(const core::Vector<char>& list, Image2D* sheet) {
    int sheetWidth = sheet ? sheet->width : 0;
    int sheetHeight = sheet ? sheet->height : 0;
    glyphs.setSize(3 * list.size);
    int x = 0;
    int y = 0;
    for (int i = 0; i < list.size; ++i) {
        if (x >= sheetWidth) {
            x = 0;
            y += CELL;
        }
        glyphs[3 * i] = static_cast<short>(x);
        glyphs[3 * i + 1] = static_cast<short>(y);
        glyphs[3 * i + 2] = CELL;
        if (glyphHeight < CELL)
            glyphHeight = CELL;
        x += CELL;
        // Goes through unsigned char so that a Latin-1 byte such as 0xC5 becomes 0x00C5; where
        // char is signed it would otherwise turn into 0xFFC5.
        unsigned short code = static_cast<unsigned char>(list[i]);
        short index = 0;
        // A character listed twice ends up with its later cell.
        if (characters.find(code, index))
            characters.set(code, static_cast<short>(i));
        else
            characters.insert(code, static_cast<short>(i));
    }
    if (sheetWidth > 0 && sheetHeight > 0) {
        // One scale serves both axes, so rows are multiplied by the aspect beforehand. On a 128 x
        // 64 sheet the aspect is 2: row 8 is written as 16, and 16 / 128 equals 8 / 64.
        texelSize = 1.0f / static_cast<float>(sheetWidth);
        sheetAspect = static_cast<float>(sheetWidth) / static_cast<float>(sheetHeight);
    }
}

// Shifts the transform by all or half of the text's measured size; a centred text 40 wide moves by
// -20. The size is read, not computed, so it has to be measured before. Alignments not tested here
// leave the origin where it is.
void Font2DBitmap::computeAlignment(Text3D* text, slm::mat4& transform) {
    float width = std::fabs(text->measuredWidth);
    float height = std::fabs(text->measuredHeight);
    if (text->horizontalAlignment == Text3D::ALIGN_CENTER)
        postTranslate(transform, -width / 2.0f, 0.0f, 0.0f);
    else if (text->horizontalAlignment == Text3D::ALIGN_RIGHT)
        postTranslate(transform, -width, 0.0f, 0.0f);
    if (text->verticalAlignment == Text3D::ALIGN_CENTER)
        postTranslate(transform, 0.0f, -height / 2.0f, 0.0f);
    else if (text->verticalAlignment == Text3D::ALIGN_TOP)
        postTranslate(transform, 0.0f, -height, 0.0f);
}

bool Font2DBitmap::renderNodeToBatcher(Graphics3D*, BatcherItem* item, const slm::mat4& transform,
                                       Text3D* text, bool yDown, int corners[12]) {
    // The text's own font supplies just the scale; glyphs, letter spacing and texture come from
    // this object.
    Font2D* font = text->getFont();
    if (!font)
        font = this;
    const float scaleA = text->scaleX * font->scaleX;
    const float scaleB = text->scaleY * font->scaleY;
    const int length = text->text.length();
    const unsigned char rgba[4] = {
        static_cast<unsigned char>(text->color >> 24), static_cast<unsigned char>(text->color >> 16),
        static_cast<unsigned char>(text->color >> 8), static_cast<unsigned char>(text->color)};

    // Aligned before anything is read from m, since the origin and the remembered transform both
    // have to include the shift.
    slm::mat4 m = transform;
    computeAlignment(text, m);
    lastTransform = m;

    // A batch whose lists have normals keeps them in step: the text faces along its z axis.
    const short normal[3] = {static_cast<short>(BatcherItem::toInt(m[8] * 32767.0f)),
                             static_cast<short>(BatcherItem::toInt(m[9] * 32767.0f)),
                             static_cast<short>(BatcherItem::toInt(m[10] * 32767.0f))};

    // Quads that fit before the batch's 16-bit indices run out.
    const int maxQuads = Batcher::MAX_VERTICES / 4;
    // With 65528 vertices already in the batch, two quads still fit.
    int room = (Batcher::MAX_VERTICES - item->batchVertices()) / 4;
    if (room < 0)
        room = 0;
    // An upper bound, as characters without a glyph write no quad.
    int capacity = length < room ? length : room;
    // Taken before the lists grow; afterwards their sizes no longer tell where this text starts.
    ListMarks marks = marksOf(item);
    sizeLists(item, marks, capacity, rgba, normal);
    // An empty text adds nothing and leaves corners unwritten.
    if (length == 0)
        return true;

    const float s = Batcher::fixedPointScale;
    const Point origin{BatcherItem::toInt(m[12] * s), BatcherItem::toInt(m[13] * s),
                       BatcherItem::toInt(m[14] * s)};

    // The string's units: mark, characters, terminator.
    const core::Vector<unsigned short>& units = text->text.element->units;
    // Three characters make five units and so ten bytes.
    int bytes = units.size * 2;
    if (textBufferCapacity < bytes) {
        freeTextBuffer(textBuffer, "render::Font2DBitmap::renderNodeToBatcher", __LINE__);
        // Zeroed before allocating, so that if the allocation throws, the next call sees no
        // capacity and tries again.
        textBufferCapacity = 0;
        textBuffer = static_cast<unsigned short*>(core::MemoryManager::get()->hwMemAlloc(
            bytes, "render::Font2DBitmap::renderNodeToBatcher", __LINE__));
        textBufferCapacity = bytes;
    }
    std::memcpy(textBuffer, units.data, bytes);

    item->texCoordScale = texelSize;

    const float xAxis[3] = {m[0], m[1], m[2]};
    const float yAxis[3] = {m[4], m[5], m[6]};
    // Cut to a whole fixed-point number before it meets the axis: height 8, scale 0.5 and a
    // fixed-point scale of 32 give 128.
    const float lineHeight =
        static_cast<float>(BatcherItem::toInt(static_cast<float>(glyphHeight) * scaleB * s));
    const Point lineStep{BatcherItem::toInt(yAxis[0] * lineHeight), BatcherItem::toInt(yAxis[1] * lineHeight),
                         BatcherItem::toInt(yAxis[2] * lineHeight)};

    Point cursor = origin;
    int lines = 0;
    int quads = 0;
    bool anyQuad = false;
    Point firstP0{0, 0, 0}, firstP3{0, 0, 0}, lastP2{0, 0, 0}, lastP1{0, 0, 0};

    // Starts at 1 to step over the mark, and ends before the terminator.
    for (int i = 1; i <= length; ++i) {
        unsigned short c = textBuffer[i];
        if (c == 10) {
            ++lines;
            // Each line is placed from the origin, which also brings the cursor back to the line's
            // start. The line feed then goes on to the glyph lookup and is skipped there unless
            // the font has a glyph for it.
            cursor = add(origin, times(lineStep, yDown ? lines : -lines));
        }
        short gx = 0, gy = 0, gw = 0;
        // A character without a glyph does not move the cursor, so it leaves no gap.
        if (!getGlyph(c, &gx, &gy, &gw, nullptr))
            continue;
        if (quads == capacity) {
            // The batch is full: draw it and go on in a new one. Without a batcher
            // to draw it, the rest of the text is left out.
            if (!item->owner)
                break;
            item->vertexCount = static_cast<unsigned short>(item->batchVertices());
            // A batch that has no appearance yet takes the text's here, ahead of the draw that
            // needs it.
            item->owner->setAppearance(text->appearance, texture);
            item->owner->drawAndRestart();
            // Counts the current character too: at i = 4 of 10, seven are left. At least one quad
            // is therefore reserved for the code below.
            int left = length - i + 1;
            capacity = left < maxQuads ? left : maxQuads;
            // The restart emptied the lists, so the old marks no longer hold. The cursor and the
            // outline carry on unchanged.
            marks = marksOf(item);
            sizeLists(item, marks, capacity, rgba, normal);
            quads = 0;
        }
        // The spacing is added after scaling: width 8, scale 2, spacing 1 and a fixed-point scale
        // of 32 give (16 + 1) x 32 = 544.
        const float advance = static_cast<float>(
            BatcherItem::toInt((static_cast<float>(gw) * scaleA + static_cast<float>(letterSpacing)) * s));
        const Point step{BatcherItem::toInt(advance * xAxis[0]), BatcherItem::toInt(advance * xAxis[1]),
                         BatcherItem::toInt(advance * xAxis[2])};
        short vA = static_cast<short>(BatcherItem::toInt(static_cast<float>(gy) * sheetAspect));
        short vB = static_cast<short>(BatcherItem::toInt(static_cast<float>(gy + glyphHeight) * sheetAspect));
        // With y down the cursor's side is the top of the glyph, so the two rows trade places to
        // keep it upright.
        if (yDown) {
            short swap = vA;
            vA = vB;
            vB = swap;
        }
        const Point quad[4] = {cursor, add(cursor, step), add(add(cursor, step), lineStep),
                               add(cursor, lineStep)};
        // vertexCount is not raised for the quads of this loop, so they are added here: 100
        // vertices before the text and two quads written give base 108. It has to match the
        // vertices in front of the marks.
        writeGlyphQuad(item, marks, quads, quad, gx, static_cast<short>(gx + gw), vA, vB,
                       item->vertexCount + 4 * quads);
        // Kept from the very first quad, even across a restart, so the outline spans the whole
        // text.
        if (!anyQuad) {
            firstP0 = quad[0];
            firstP3 = quad[3];
            anyQuad = true;
        }
        lastP2 = quad[2];
        lastP1 = quad[1];
        cursor = add(cursor, step);
        ++quads;
    }

    // Drops the reserved quads that were not written; left in, they would be drawn with unset
    // positions and indices.
    if (quads < capacity)
        sizeLists(item, marks, quads, rgba, normal);

    if (anyQuad) {
        // Joins the first quad's left side to the last quad's right side. For a single line this
        // is the text's rectangle; with no quad written corners keeps its old content.
        const Point outline[4] = {firstP0, firstP3, lastP2, lastP1};
        for (int k = 0; k < 4; ++k) {
            corners[3 * k] = outline[k].x;
            corners[3 * k + 1] = outline[k].y;
            corners[3 * k + 2] = outline[k].z;
        }
    }
    return true;
}

// Returns a new font that no reference holds yet. Its glyph table is filled even when there is no
// renderer or the sheet does not load as an image; just the texture is then missing.
Font2DBitmap* Font2DBitmap::createROMFont() {
    Font2DBitmap* font = new ("render::Font2DBitmap::createROMFont", __LINE__) Font2DBitmap();
    try {
        core::Ref<core::Stream> stream = new ("render::Font2DBitmap::createROMFont", __LINE__)
            core::MemoryStream(romFontPng, romFontPngSize, true);
        // The engine globals may not exist yet, in which case the sheet is loaded without a
        // renderer.
        Graphics3D* graphics = core::engineGlobals ? core::engineGlobals->graphics3D.ptr : nullptr;
        core::Vector<core::Ref<Object3D>> loaded;
        Loader::loadStream(stream, core::String(), graphics, loaded);
        Image2D* sheet = loaded.size > 0 ? dynamic_cast<Image2D*>(loaded[0].ptr) : nullptr;

        core::Vector<char> list;
        for (const char* row : ROM_FONT_ROWS)
            for (const char* c = row; *c; ++c)
                list.push_back(*c);
        // The row strings end at their zero byte, so character 0 is added by hand and gets the
        // cell after the last listed one.
        list.push_back(0);
        font->buildGlyphGrid(list, sheet);

        if (graphics && sheet) {
            font->texture = graphics->createNewTexture(true, Image2D::RGBA, 0, 0);
            if (font->texture)
                font->texture->setImage(sheet);
        }
    } catch (...) {
        // Nothing else holds the font at this point, so it has to be deleted before the exception
        // goes on.
        delete font;
        throw;
    }
    return font;
}

} // namespace render
