#pragma once

#include "core/String.h"
#include "render/Object3D.h"

namespace render {

// The pixels of one 2D image, rows top first, each row width x bytes per
// pixel. An image with a source name is restorable: it may drop its buffer
// once the pixels are on the device and decodes its file again when they
// are needed.
class Image2D : public Object3D {
public:
    enum { ALPHA = 96, LUMINANCE = 97, LUMINANCE_ALPHA = 98, RGB = 99, RGBA = 100 };

    // Fills the image's existing pixel buffer from the named file.
    typedef void (*PixelDecoder)(const core::String& fileName, Image2D* image);
    // The decoder of restorable images (the PNG loader's reloadPixels).
    static PixelDecoder pixelDecoder;

    // Blank mutable image, zero-filled.
    Image2D(int format, int width, int height);
    // Immutable image holding a copy of width x height x bytes-per-pixel bytes.
    Image2D(int format, int width, int height, const unsigned char* pixels);
    // Immutable palettised image: each index byte is expanded through the
    // palette into a pixel of the format. The palette holds paletteBytes
    // bytes of entries of bytes-per-pixel bytes each; it is kept padded with
    // zeros to 256 entries, and indices past the given entries give zeros.
    Image2D(int format, int width, int height, const unsigned char* indices, const unsigned char* palette,
            int paletteBytes);
    // Restorable mutable image without pixels.
    Image2D(int format, int width, int height, const core::String& sourceName);
    // Shares the source name; decodes a restorable image again, otherwise
    // copies the pixels.
    Image2D(const Image2D& other);
    ~Image2D() override;

    Object3D* duplicate() const override;

    // 3 for RGB, 4 for the other four formats, 0 for any other value.
    static int bytesPerPixel(int format);
    // width x height x bytes per pixel; throws core::MemoryManagerException
    // for a negative size or one beyond 32 bits.
    static int pixelDataSize(int format, int width, int height);

    bool isRestorable() const { return sourceName.length() != 0; }

    // The pixel buffer; a restorable image without one decodes its file into
    // a new buffer first. Null for other images without a buffer.
    unsigned char* getPixels();

    // Stores format and size and makes a new buffer with a copy of data, or
    // zeros without data. A previous buffer is freed.
    void allocNewRawImage(int newFormat, int newWidth, int newHeight, const unsigned char* data);

    // Drops the buffer of a restorable image; other images keep theirs.
    void freeAllocatadBufferIfRestorable();

    // Writes the first pixel as the value 255, most significant byte first.
    void fillFirstPixel();

    core::String sourceName;
    int width = 0;
    int height = 0;
    int format = 0;
    unsigned char* palette = nullptr; // 256 entries of bytes-per-pixel bytes
    unsigned char* pixels = nullptr;
    bool isMutable = true;

private:
    Image2D& operator=(const Image2D&) = delete;
};

} // namespace render
