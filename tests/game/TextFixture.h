#pragma once

// A headless renderer with device-free textures, a font put together by hand whose
// sprite records its draws, and a temporary folder mounted at the file system's root.

#include "Font.h"
#include "Globals.h"
#include "core/EngineGlobals.h"
#include "core/StringPoolElement.h"
#include "headless/RecordingGraphics3D.h"
#include "render/Image2D.h"
#include "render/Sprite3D.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace movra_test {

// A font without a description: the tests give it a sheet and characters.
class HandMadeFont : public Font {
public:
    HandMadeFont() {}
};

// Records every glyph the font draws instead of batching it.
class RecordingSprite : public render::Sprite3D {
public:
    struct Draw {
        int cropX, cropY, cropWidth, cropHeight;
        unsigned int color;
        slm::mat4 transform;
    };

    explicit RecordingSprite(render::Texture2D* texture) : render::Sprite3D(nullptr, texture) {}

    void render(render::Graphics3D*, const slm::mat4* transform, int) override {
        draws.push_back({cropX, cropY, cropWidth, cropHeight, color, *transform});
    }

    std::vector<Draw> draws;
};

class TextFixture : public EngineFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A blank RGBA image.
    static core::Ref<render::Image2D> sheet(int width, int height, int format = render::Image2D::RGBA);
    // Makes a pixel of the sheet inked (its last byte 255).
    static void ink(render::Image2D* image, int x, int y);

    // A font of 32 x 32 cells on a blank 512 x 512 sheet, every character the cell's
    // width unless given: code -> width. It draws through a RecordingSprite and is the
    // game font.
    HandMadeFont* useFont(const std::vector<std::pair<int, int>>& widths, float letterSpacing = -2.5f);

    // A string of 16-bit units.
    static core::String units(const std::vector<unsigned short>& codes);
    static std::vector<unsigned short> codesOf(const core::String& s);

    core::Ref<render::Texture2D> texture(int width, int height);

    // Writes a file into the mounted folder.
    void writeFile(const std::string& name, const std::string& bytes);
    void writePng(const std::string& name, int width, int height, int channels,
                  const std::vector<unsigned char>& pixels);

    core::Ref<headless::RecordingGraphics3D> graphics;
    core::Ref<HandMadeFont> font;
    RecordingSprite* recorder = nullptr;
    std::string folder;
};

} // namespace movra_test
