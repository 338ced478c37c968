/*
 * Turns raw 8-bit pixels into PNG bytes with libpng and can put them on disk. encodePng checks the
 * arguments, owns the libpng structures and builds the row table, while encodeRows makes the calls
 * that may fail and appendBytes collects their output in the vector. writePng opens its file only
 * after the encoding has succeeded, so a refused image leaves an existing file as it was.
 */
#include "PngWriter.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <iostream>

namespace tools {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    std::vector<unsigned char>* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// The setjmp frame holds no object with a destructor.
bool encodeRows(png_structp png, png_infop info, int width, int height, int channels, png_bytep* rows,
                std::vector<unsigned char>* out) {
    // libpng reports an error by jumping back to here, where setjmp then returns non-zero. It has
    // to stand before the first call that can fail; the caller frees the structures in both cases.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, out, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, info);
    return true;
}

} // namespace

bool encodePng(int width, int height, int channels, const unsigned char* pixels,
               std::vector<unsigned char>& out) {
    out.clear();
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || !pixels)
        return false;
    const std::int64_t rowBytes = static_cast<std::int64_t>(width) * channels;
    // The first test keeps a row within a 31-bit int, so the 64-bit product in the second cannot
    // overflow. The image may have at most 2^31 bytes: with 4 channels, 23170 x 23170 gives
    // 2147395600 and passes, 23171 x 23171 does not.
    if (width > 0x7FFFFFFF / channels ||
        static_cast<std::int64_t>(height) * rowBytes > (std::int64_t(1) << 31))
        return false;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failures: png may be null here, which the destroy call accepts.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * rowBytes);
    bool encoded = encodeRows(png, info, width, height, channels, rows.data(), &out);
    png_destroy_write_struct(&png, &info);
    // Drops the bytes that were appended before the error.
    if (!encoded)
        out.clear();
    return encoded;
}

bool writePng(const std::string& path, int width, int height, int channels, const unsigned char* pixels) {
    std::vector<unsigned char> bytes;
    if (!encodePng(width, height, channels, pixels, bytes)) {
        std::cerr << "cannot encode the PNG image " << path << "\n";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::cerr << "cannot write " << path << "\n";
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes the buffered bytes, so a full disk may show up only here.
    if (std::fclose(file) != 0)
        written = false;
    if (!written)
        std::cerr << "writing " << path << " failed\n";
    return written;
}

} // namespace tools
