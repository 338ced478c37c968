/*
 * Builds a drawable font from an XML description and a glyph sheet, then measures and draws
 * strings with it. LoadXML runs the whole chain: it reads the cell size, loads and checks the
 * sheet, cuts the cells, trims them to their ink, and only then makes the texture and sprite.
 * SetString stores a string and its measured size, which Draw later uses for centring. Both look
 * characters up through Glyph, so the character table has to be filled first.
 */
#include "Font.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/IOException.h"
#include "core/XmlFile.h"
#include "render/Graphics3D.h"
#include "render/Object3D.h"
#include "render/loaders/Loader.h"
#include "slm/transform.h"

#include <algorithm>
#include <cstdio>
#include <tinyxml.h>

namespace {

void logProblem(const core::String& fileName, const char* reason) {
    core::Debug::log(1, "Font \"%s\": %s\n", fileName.c_str(), reason);
}

// Logs the reason with the file's name and throws.
[[noreturn]] void fail(const core::String& fileName, const char* reason) {
    logProblem(fileName, reason);
    throw core::IOException(reason, fileName);
}

// A missing or non-numeric attribute leaves 0, which SheetProblem later rejects as a cell size
// that is not positive.
int readCellSize(const TiXmlElement* font, const char* name) {
    int value = 0;
    const char* text = font->Attribute(name);
    if (text)
        std::sscanf(text, "%d", &value);
    return value;
}

} // namespace

Font::Font()
    : measuredWidth(0.0f), measuredHeight(0.0f), scale(1.0f), cellWidth(0), cellHeight(0),
      letterSpacing(0.0f) {}

Font::Font(core::String descriptionFile) : Font() {
    LoadXML(descriptionFile);
}

Font::~Font() {
    sprite = nullptr;
    characters.clear();
    texture = nullptr;
    image = nullptr;
}

// The null test comes first because the later tests read the sheet's fields.
const char* Font::SheetProblem(render::Image2D* sheet, int cellW, int cellH) {
    if (!sheet)
        return "the sheet is not an image";
    if (sheet->format != render::Image2D::RGB && sheet->format != render::Image2D::RGBA)
        return "the sheet is neither RGB nor RGBA";
    if (cellW <= 0 || cellH <= 0)
        return "the cell size is not positive";
    // This limit leaves room for at least 16 cells in a row, so 255 cells need at most 16 rows and
    // each one starts on the sheet. A sheet 256 wide allows cells up to 16 wide.
    if (cellW > sheet->width / 16 || cellH > sheet->height / 16)
        return "the cells are larger than a sixteenth of the sheet";
    if (!sheet->getPixels())
        return "the sheet has no pixels";
    return nullptr;
}

void Font::LoadXML(core::String descriptionFile) {
    TiXmlDocument document;
    bool parsed = false;
    try {
        parsed = core::loadXmlDocument(document, descriptionFile.c_str());
    } catch (const core::IOException&) {
        logProblem(descriptionFile, "the description cannot be read");
        // Rethrows the original exception, so the caller gets the reader's own reason while the
        // log names the description.
        throw;
    }
    if (!parsed)
        fail(descriptionFile, "the description does not parse");
    const TiXmlElement* font = document.FirstChildElement("font");
    if (!font)
        fail(descriptionFile, "the description has no font element");
    cellWidth = readCellSize(font, "width");
    cellHeight = readCellSize(font, "height");
    const char* sheetName = font->Attribute("filename");
    if (!sheetName || !*sheetName)
        fail(descriptionFile, "the description names no sheet");

    render::Graphics3D* graphics = core::engineGlobals ? core::engineGlobals->graphics3D.get() : nullptr;
    if (!graphics)
        fail(descriptionFile, "there is no renderer for the sheet");
    core::Vector<core::Ref<render::Object3D>> objects;
    try {
        render::Loader::load(core::String(sheetName), graphics, objects);
    } catch (const core::IOException&) {
        logProblem(descriptionFile, "the sheet cannot be loaded");
        throw;
    }
    // An empty result or a first object of another type becomes null, which SheetProblem turns
    // into a message.
    image = objects.size > 0 ? dynamic_cast<render::Image2D*>(objects[0].get()) : nullptr;
    if (const char* problem = SheetProblem(image, cellWidth, cellHeight))
        fail(descriptionFile, problem);

    // Both steps use the image and its pixels unchecked, so they must follow SheetProblem, and
    // trimming needs the cells that parsing creates.
    ParseChars();
    TrimGlyphs();

    texture = graphics->createNewTexture(false, render::Image2D::RGBA, 0, 0);
    if (!texture)
        fail(descriptionFile, "the renderer makes no texture for the sheet");
    texture->setImage(image);
    texture->levelFilter = render::Texture2D::FILTER_BASE_LEVEL;
    texture->imageFilter = render::Texture2D::FILTER_LINEAR;
    texture->applyFiltering();
    sprite = new ("Font::LoadXML", __LINE__) render::Sprite3D(nullptr, texture);
}

// Walks the sheet from left to right and top to bottom. With cells of 16 by 16 on a sheet 256
// wide, code 65 falls in column 1 of row 4, at x 16, y 64.
void Font::ParseChars() {
    characters.clear();
    int column = 0;
    int row = 0;
    for (int code = 0; code < CHARACTER_COUNT; ++code) {
        core::Ref<Character> character = new ("Font::ParseChars", __LINE__) Character(
            static_cast<unsigned char>(code), cellWidth * column, cellHeight * row, cellWidth, cellHeight);
        characters.push_back(character);
        ++column;
        // A row ends only when the next cell would start beyond the sheet, so its last cell may
        // stick out. On a sheet 250 wide with cells of 15, a 17th cell starts at 240 with just 10
        // pixels left.
        if (cellWidth * column >= image->width) {
            ++row;
            column = 0;
        }
    }
}

// Moves each x to the first inked column and shrinks the width to the last one; y and height stay
// as parsed. It must run once per ParseChars, since it shifts the positions it reads.
void Font::TrimGlyphs() {
    const unsigned char* pixels = image->getPixels();
    const int bytes = image->format == render::Image2D::RGBA ? 4 : 3;
    const int windowWidth = image->width / 16;
    const int windowHeight = image->height / 16;
    for (int i = 0; i < characters.size; ++i) {
        Character* c = characters[i];
        // Only the part of the window that lies on the sheet is read.
        int columns = std::min(windowWidth, image->width - c->x);
        int rows = std::min(windowHeight, image->height - c->y);
        auto inked = [&](int offset) {
            for (int r = 0; r < rows; ++r) {
                long long at = (static_cast<long long>(c->y + r) * image->width + c->x + offset) * bytes;
                // The last byte of a pixel decides: alpha in an RGBA sheet, the third colour
                // channel in an RGB one.
                if (pixels[at + bytes - 1] != 0)
                    return true;
            }
            return false;
        };
        int left = 0;
        for (int offset = 0; offset < columns; ++offset)
            if (inked(offset)) {
                left = offset;
                break;
            }
        // With no ink, left stays 0 and right 16, which makes a width of 17 before the clipping
        // below; a blank window of 16 columns thus ends up 16 wide.
        int right = 16;
        for (int offset = columns - 1; offset >= 0; --offset)
            if (inked(offset)) {
                right = offset;
                break;
            }
        int width = std::max(1, right - left + 1);
        width = std::min(width, columns - left);
        // Ink from column 3 to 9 moves x by 3 and gives a width of 7.
        c->x += left;
        c->width = width;
    }
}

// The comparison is unsigned, so a negative value converted on the way in also ends at the space.
const Character* Font::Glyph(unsigned int code) const {
    return characters[code < static_cast<unsigned int>(CHARACTER_COUNT) ? static_cast<int>(code)
                                                                        : int(FALLBACK_CODE)];
}

void Font::SetString(core::String s) {
    currentString = s;
    Measure();
}

// Has to run again after a change of letterSpacing, but not of scale, which Draw applies itself.
// An empty string measures 0 wide and keeps its height.
void Font::Measure() {
    measuredWidth = 0.0f;
    int length = currentString.length();
    for (int i = 0; i < length; ++i)
        measuredWidth += static_cast<float>(Glyph(currentString[i])->width) + letterSpacing + 1.0f;
    measuredHeight = characters.size > 0 ? static_cast<float>(characters[0]->height) : 0.0f;
}

void Font::Draw(bool leftAligned, slm::mat4 transform) {
    render::Graphics3D* graphics = core::engineGlobals->graphics3D;
    // Centring starts half the scaled width to the left: a measured width of 40 at scale 2 starts
    // at -40.
    float pen = leftAligned ? 0.0f : -measuredWidth * 0.5f * scale;
    int length = currentString.length();
    for (int i = 0; i < length; ++i) {
        const Character* c = Glyph(currentString[i]);
        sprite->cropX = c->x;
        sprite->cropY = c->y;
        sprite->cropWidth = c->width;
        sprite->cropHeight = c->height;
        // Half an advance goes before the glyph and half after it, which puts the glyph's centre
        // on the pen. A width of 7 without spacing gives 3 + 1 = 4, so the pen moves 8 in all.
        float half = (static_cast<float>(c->width / 2) + 1.0f + letterSpacing * 0.5f) * scale;
        pen += half;
        // The scale is applied innermost and enlarges the glyph alone; the pen already contains
        // it.
        slm::mat4 place = transform * slm::translate(slm::vec3(pen, 0.0f, 0.0f)) * slm::scale(scale);
        graphics->currentScope = 0xFFFF;
        sprite->render(graphics, &place, 0xFFFF);
        pen += half;
    }
}
