#include "font/FontModule.h"

#include "ContentOutput.h"
#include "common/PngWriter.h"
#include "font/GlyphSheet.h"

#include <stdexcept>
#include <vector>

namespace {

FontModule instance;

} // namespace

const char* const FontModule::DESCRIPTION_NAME = "Misc/font2.xml";
const char* const FontModule::SHEET_NAME = "Misc/font2.png";
const char* const FontModule::FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

FontModule::FontModule() : ContentModule("font") {}

std::string FontModule::description(int cellSize) {
    std::string size = std::to_string(cellSize);
    return "<?xml version=\"1.0\" ?>\n<font width=\"" + size + "\" height=\"" + size + "\" filename=\"" +
           SHEET_NAME + "\" />\n";
}

GlyphSheet FontModule::drawSheet() {
    // 64-pixel cells keep the glyphs sharp at the sizes the screens draw them (up to
    // about 150 pixels high); the outline is a tenth of the letters' height.
    GlyphSheet::Style style;
    style.cellSize = 64;
    style.roundRadius = 1.0;
    style.outlineWidth = 4.0;
    return GlyphSheet(FONT_FILE, style);
}

void FontModule::make(ContentOutput& out) {
    GlyphSheet sheet = drawSheet();
    std::vector<unsigned char> png;
    if (!tools::encodePng(sheet.side(), sheet.side(), 4, sheet.rgba().data(), png))
        throw std::runtime_error("cannot encode the glyph sheet");
    out.writeMedia(SHEET_NAME, png);
    out.writeMedia(DESCRIPTION_NAME, description(sheet.cellSize()));
}
