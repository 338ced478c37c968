/*
 * Builds the surroundings for text tests: a recording renderer, a font with chosen character
 * widths whose glyph draws are logged, and a temporary folder mounted for files. SetUp has to run
 * before any helper, since textures come from its renderer and files go into its folder. TearDown
 * drops the fonts and renderer before the base fixture ends, then deletes the folder.
 */
#include "TextFixture.h"

#include "common/PngWriter.h"
#include "headless/HeadlessEngine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace movra_test {

void TextFixture::SetUp() {
    EngineFixture::SetUp();
    graphics = new headless::RecordingGraphics3D();
    graphics->settings.setDefaults();
    graphics->useHeadlessTextures();
    std::string pattern = (std::filesystem::temp_directory_path() / "movra-font-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer. On failure
    // SetUp returns here with folder still empty, and TearDown then has nothing to delete.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    folder = pattern;
    headless::HeadlessEngine::mount(folder.c_str(), true);
}

void TextFixture::TearDown() {
    gameFont = nullptr;
    recorder = nullptr;
    font = nullptr;
    graphics = nullptr;
    EngineFixture::TearDown();
    if (!folder.empty())
        std::filesystem::remove_all(folder);
}

core::Ref<render::Image2D> TextFixture::sheet(int width, int height, int format) {
    return new render::Image2D(format, width, height);
}

void TextFixture::ink(render::Image2D* image, int x, int y) {
    int bytes = render::Image2D::bytesPerPixel(image->format);
    // Sets the last byte of the pixel. For x 2, y 1 on a 512-wide RGBA sheet that is (512 + 2) * 4
    // + 3 = 2059.
    image->pixels[(y * image->width + x) * bytes + bytes - 1] = 255;
}

HandMadeFont* TextFixture::useFont(const std::vector<std::pair<int, int>>& widths, float letterSpacing) {
    font = new HandMadeFont();
    font->cellWidth = 32;
    font->cellHeight = 32;
    font->letterSpacing = letterSpacing;
    font->image = sheet(512, 512);
    // Runs after the cell size and sheet are set, because it works from them, and before the
    // widths are overridden, because the loop below writes into the characters it makes.
    font->ParseChars();
    for (const auto& w : widths)
        font->characters[w.first]->width = w.second;
    font->texture = texture(512, 512);
    // The font's sprite reference keeps the recorder alive; the recorder member is a plain
    // pointer, valid only as long as that reference.
    recorder = new RecordingSprite(font->texture);
    font->sprite = recorder;
    gameFont = font;
    return font;
}

core::String TextFixture::units(const std::vector<unsigned short>& codes) {
    core::String s("x");
    // Works on a copy of the element, so the one belonging to the string above keeps its contents.
    core::Ref<core::StringPoolElement> element = new core::StringPoolElement(*s.element);
    element->units.resize(static_cast<int>(codes.size()) + 2, 0);
    // The codes start at index 1 and a zero follows the last one: three codes take five units.
    // Zeros among the codes are kept, which a string built from a C literal could not do.
    for (size_t i = 0; i < codes.size(); ++i)
        element->units[static_cast<int>(i) + 1] = codes[i];
    element->units[static_cast<int>(codes.size()) + 1] = 0;
    element->valid = 0;
    return core::String(element.get());
}

std::vector<unsigned short> TextFixture::codesOf(const core::String& s) {
    std::vector<unsigned short> codes;
    for (int i = 0; i < s.length(); ++i)
        codes.push_back(s[i]);
    return codes;
}

core::Ref<render::Texture2D> TextFixture::texture(int width, int height) {
    core::Ref<render::Texture2D> made = graphics->createNewTexture(false, render::Image2D::RGBA, 0, 0);
    made->setImage(sheet(width, height));
    return made;
}

void TextFixture::writeFile(const std::string& name, const std::string& bytes) {
    std::filesystem::path path = std::filesystem::path(folder) / name;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

void TextFixture::writePng(const std::string& name, int width, int height, int channels,
                           const std::vector<unsigned char>& pixels) {
    std::vector<unsigned char> png;
    ASSERT_TRUE(tools::encodePng(width, height, channels, pixels.data(), png));
    writeFile(name, std::string(png.begin(), png.end()));
}

} // namespace movra_test
