#pragma once

#include "ContentModule.h"

#include <string>

class GlyphSheet;

// The game font: "Misc/font2.xml", which names the glyph sheet "Misc/font2.png" and its
// cell size, and the sheet itself, rasterised from DejaVu Sans Bold.
class FontModule : public ContentModule {
public:
    FontModule();
    void make(ContentOutput& out) override;

    static const char* const DESCRIPTION_NAME;
    static const char* const SHEET_NAME;
    static const char* const FONT_FILE;

    // The description's text for a sheet of the given cell size.
    static std::string description(int cellSize);
    // The sheet the game gets.
    static GlyphSheet drawSheet();
};
