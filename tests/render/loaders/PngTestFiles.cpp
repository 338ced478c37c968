/*
 * Builds PNG files in memory together with the pixels a loader should return for them, so that
 * both sides of a test come from one PngImage. patternImage fills the samples, encodePng packs
 * them into rows and has libpng write them into a Bytes, and expectedPixels converts the same
 * samples to 8-bit RGB or RGBA. Files can also be put together by hand from pngSignature, ihdrData
 * and pngChunk; findChunk and fixChunkCrc serve to alter a finished file. TempFolder puts such
 * bytes on disk.
 */
#include "PngTestFiles.h"

#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace png_test {

namespace {

// The io pointer is the vector that encodePng registers with png_set_write_fn, so that vector must
// live as long as libpng may still write.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Memory needs no flush, but a null callback would make libpng fall back to its own, which takes
// the io pointer for a FILE.
void flushNothing(png_structp) {}

// libpng jumps back here on an error; nothing in between has a destructor.
bool writeAll(png_structp png, png_infop info, const PngImage* image, png_bytepp rows) {
    // setjmp returns 0 on the first pass and non-zero when libpng jumps back. The jump skips
    // destructors, so the vectors stay in encodePng and only pointers come in here.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, image->width, image->height, image->bitDepth, image->colorType,
                 image->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // libpng raises an error for a palette image without a palette, which ends in the false return
    // above.
    if (!image->palette.empty())
        png_set_PLTE(png, info, image->palette.data(), static_cast<int>(image->palette.size()));
    if (!image->paletteAlpha.empty())
        png_set_tRNS(png, info, image->paletteAlpha.data(), static_cast<int>(image->paletteAlpha.size()),
                     nullptr);
    // Writes the chunks set so far, so the header, palette and transparency must be set before it.
    png_write_info(png, info);
    // Runs the Adam7 passes itself when interlacing is set; the rows are full-width either way.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// Turns one sample per unsigned into PNG's row layout: 16-bit samples high byte first, smaller
// ones packed from the top bits of each byte, with zero bits filling up the last byte.
Bytes packRow(const PngImage& image, int y) {
    int samplesPerRow = image.width * fileChannels(image.colorType);
    const unsigned* row = image.samples.data() + static_cast<size_t>(y) * samplesPerRow;
    Bytes packed;
    if (image.bitDepth == 16) {
        for (int i = 0; i < samplesPerRow; ++i) {
            packed.push_back(static_cast<unsigned char>(row[i] >> 8));
            packed.push_back(static_cast<unsigned char>(row[i]));
        }
        return packed;
    }
    int perByte = 8 / image.bitDepth;
    // Rounds up to whole bytes: 5 samples of 2 bits go 4 to a byte, and (5 + 3) / 4 gives 2 bytes.
    packed.assign(static_cast<size_t>((samplesPerRow + perByte - 1) / perByte), 0);
    for (int i = 0; i < samplesPerRow; ++i) {
        // At 2 bits, sample 5 is the second in byte 1: 8 - 2 * (1 + 1) shifts it by 4. A sample
        // too large for the bit depth would spill into its left neighbour.
        int shift = 8 - image.bitDepth * (i % perByte + 1);
        packed[static_cast<size_t>(i / perByte)] |= static_cast<unsigned char>(row[i] << shift);
    }
    return packed;
}

// Keeps the high byte of 16-bit samples and stretches those under 8 bits so that their maximum
// becomes 255: at 4 bits, 7 gives 7 * 255 / 15 = 119.
unsigned char to8(unsigned sample, int bitDepth) {
    switch (bitDepth) {
    case 16:
        return static_cast<unsigned char>(sample >> 8);
    case 8:
        return static_cast<unsigned char>(sample);
    default:
        return static_cast<unsigned char>(sample * 255 / ((1u << bitDepth) - 1));
    }
}

// Most significant byte first, as PNG stores its integers: 258 becomes 0, 0, 1, 2.
void putBig32(Bytes& out, unsigned value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

} // namespace

int fileChannels(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGBA:
        return 4;
    default:
        return 1;
    }
}

// Equal arguments give equal samples, so no random seed is involved. The transparency flag has an
// effect on palette images only.
PngImage patternImage(int colorType, int bitDepth, int width, int height, bool interlaced,
                      bool transparency) {
    PngImage image;
    image.width = width;
    image.height = height;
    image.colorType = colorType;
    image.bitDepth = bitDepth;
    image.interlaced = interlaced;
    int channels = fileChannels(colorType);
    unsigned range = 1u << bitDepth;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // An index must fit the bit depth, so 1 bit gets 2 entries, 2 bits get 4, and deeper
        // images get 7.
        int entries = static_cast<int>(range < 7 ? range : 7);
        for (int i = 0; i < entries; ++i)
            image.palette.push_back(png_color{static_cast<png_byte>(30 * i + 5),
                                              static_cast<png_byte>(200 - 20 * i),
                                              static_cast<png_byte>(17 * i * i)});
        if (transparency)
            image.paletteAlpha = {0, 128, 255, 64};
        // Each row starts 3 entries further on, so rows differ as well as columns: with 7 entries,
        // row 0 begins 0, 1, 2 and row 1 begins 3, 4, 5.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.samples.push_back(static_cast<unsigned>((x + 3 * y) % entries));
        return image;
    }
    // The sums are unsigned, so overflow simply wraps, and the remainder keeps each sample within
    // the bit depth: at 8 bits the first sample is 12345 % 256 = 57.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                image.samples.push_back((x * 7919u + y * 104729u + c * 15485863u + 12345u) % range);
    return image;
}

Bytes encodePng(const PngImage& image) {
    std::vector<Bytes> packed;
    for (int y = 0; y < image.height; ++y)
        packed.push_back(packRow(image, y));
    // These pointers lead into packed, which must stay alive and unchanged until the image is
    // written.
    std::vector<png_bytep> rows;
    for (Bytes& row : packed)
        rows.push_back(row.data());

    Bytes out;
    // With null handlers libpng uses its default error function, which jumps to the setjmp in
    // writeAll.
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures: info is also null when png is, and the destroy call accepts a null
    // png.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("png writer not created");
    }
    png_set_write_fn(png, &out, &appendBytes, &flushNothing);
    bool written = writeAll(png, info, &image, rows.data());
    // Frees the writer before the result is looked at, so the throw below leaks nothing.
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw std::runtime_error("png writer failed");
    return out;
}

// Palette images come out as three bytes a pixel with format 99 even when paletteAlpha is filled;
// its values are not used here.
Bytes expectedPixels(const PngImage& image, int& format) {
    bool alpha = (image.colorType & PNG_COLOR_MASK_ALPHA) != 0;
    format = alpha ? 100 : 99;
    int channels = fileChannels(image.colorType);
    Bytes out;
    for (int p = 0; p < image.width * image.height; ++p) {
        const unsigned* s = image.samples.data() + static_cast<size_t>(p) * channels;
        if (image.colorType == PNG_COLOR_TYPE_PALETTE) {
            // The index is not checked, so samples must stay below the palette size, as
            // patternImage ensures.
            const png_color& entry = image.palette[s[0]];
            out.insert(out.end(), {entry.red, entry.green, entry.blue});
            continue;
        }
        if (channels <= 2) {
            unsigned char grey = to8(s[0], image.bitDepth);
            out.insert(out.end(), {grey, grey, grey});
        } else {
            for (int c = 0; c < 3; ++c)
                out.push_back(to8(s[c], image.bitDepth));
        }
        // Alpha is the last channel in both layouts: index 1 for grey-alpha, 3 for RGBA.
        if (alpha)
            out.push_back(to8(s[channels - 1], image.bitDepth));
    }
    return out;
}

Bytes pngSignature() {
    return Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
}

// The 12 extra bytes are length, type and CRC, 4 each; the length field counts the data alone. The
// CRC comes last because fixChunkCrc reads the length and type just stored.
Bytes pngChunk(const char* type, const Bytes& data) {
    Bytes chunk(data.size() + 12, 0);
    unsigned length = static_cast<unsigned>(data.size());
    for (int i = 0; i < 4; ++i) {
        chunk[static_cast<size_t>(i)] = static_cast<unsigned char>(length >> (24 - 8 * i));
        chunk[static_cast<size_t>(4 + i)] = static_cast<unsigned char>(type[i]);
    }
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    fixChunkCrc(chunk, 0);
    return chunk;
}

// Gives the 13 bytes of an IHDR chunk, with zero for compression, filter and interlace. Nothing is
// checked, so impossible sizes and depths can be written too.
Bytes ihdrData(unsigned width, unsigned height, int bitDepth, int colorType) {
    Bytes data;
    putBig32(data, width);
    putBig32(data, height);
    data.insert(data.end(),
                {static_cast<unsigned char>(bitDepth), static_cast<unsigned char>(colorType), 0, 0, 0});
    return data;
}

int findChunk(const Bytes& file, const char* type) {
    size_t offset = 8;
    while (offset + 8 <= file.size()) {
        unsigned length = (unsigned(file[offset]) << 24) | (unsigned(file[offset + 1]) << 16) |
                          (unsigned(file[offset + 2]) << 8) | unsigned(file[offset + 3]);
        if (std::memcmp(&file[offset + 4], type, 4) == 0)
            return static_cast<int>(offset);
        // Steps over length, type, data and CRC: an IHDR at 8 with 13 data bytes puts the next
        // chunk at 33.
        offset += 12 + length;
    }
    return -1;
}

void fixChunkCrc(Bytes& file, int offset) {
    size_t at = static_cast<size_t>(offset);
    unsigned length = (unsigned(file[at]) << 24) | (unsigned(file[at + 1]) << 16) |
                      (unsigned(file[at + 2]) << 8) | unsigned(file[at + 3]);
    // The CRC covers type and data but not the length field, hence the start at 4 and the 4 extra
    // bytes.
    unsigned long crc = crc32(0L, &file[at + 4], length + 4);
    size_t crcAt = at + 8 + length;
    for (int i = 0; i < 4; ++i)
        file[crcAt + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
}

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "movra-png-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a
    // zero.
    buffer.push_back(0);
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("no temporary folder");
    root = std::string(buffer.data()) + "/";
}

TempFolder::~TempFolder() {
    std::error_code error;
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::filesystem::remove_all(root, error);
}

void TempFolder::write(const std::string& name, const Bytes& bytes) const {
    std::ofstream out(root + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace png_test
