#pragma once

// PNG files made by the tests themselves, and what the loader should make of them.

#include <png.h>

#include <string>
#include <vector>

namespace png_test {

typedef std::vector<unsigned char> Bytes;

struct PngImage {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    // One value a sample at the file's bit depth, the file's channels a pixel
    // (the index for palette images), rows from the top.
    std::vector<unsigned> samples;
    std::vector<png_color> palette;
    // Alpha of the first palette entries (a tRNS chunk).
    std::vector<unsigned char> paletteAlpha;
};

// Samples of a recognisable pattern for every pixel and channel; palette
// images get a palette of `paletteSize` entries.
PngImage patternImage(int colorType, int bitDepth, int width, int height, bool interlaced = false,
                      bool transparency = false);

// The file's channels a pixel: 1 grey, 2 grey-alpha, 3 RGB, 4 RGBA, 1 palette.
int fileChannels(int colorType);

// The image as a PNG file written by libpng.
Bytes encodePng(const PngImage& image);

// The 8-bit RGB or RGBA bytes the loader should give, and their format.
Bytes expectedPixels(const PngImage& image, int& format);

// Pieces for files that libpng would not write.
Bytes pngSignature();
Bytes pngChunk(const char* type, const Bytes& data);
Bytes ihdrData(unsigned width, unsigned height, int bitDepth, int colorType);
// The offset of the first chunk of the type (its length field), or -1.
int findChunk(const Bytes& file, const char* type);
// Rewrites the CRC of the chunk at the offset after its data was changed.
void fixChunkCrc(Bytes& file, int offset);

// A folder under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return root; } // ends in "/"
    void write(const std::string& name, const Bytes& bytes) const;

private:
    std::string root;
};

} // namespace png_test
