#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/Vector.h"

#include <png.h>

namespace core {
class Stream;
class String;
} // namespace core

namespace render {

class Image2D;
class Object3D;

// PNG images through libpng. Every image comes out as 8-bit RGB (format 99)
// or RGBA (format 100): palettes and grey are expanded, 16-bit channels
// stripped to 8 bits, and alpha kept only when the file has an alpha channel.
// Sides above MAX_SIDE are refused before anything is allocated.
class PNG_Loader : public core::Object {
public:
    enum { MAX_SIDE = 16384 };

    // Decodes the whole image now and appends it as a new mutable image.
    void load(core::Stream* stream, core::Vector<core::Ref<Object3D>>& objects);
    // Opens the file through the file system, reads only its header and
    // appends an image without pixels that decodes the file when needed.
    void load(const core::String& fileName, core::Vector<core::Ref<Object3D>>& objects);

    // Decodes the file into the image's buffer (allocated first when it has
    // none). A file whose size or format no longer matches the image fails
    // with core::IOException and nothing is written. After any failure a
    // restorable image is left without a buffer.
    static void reloadPixels(const core::String& fileName, Image2D* image);

    // libpng's read callback; a short read is a libpng error.
    static void readData(png_structp png, png_bytep buffer, png_size_t length);
    // libpng's error callback: keeps the message and returns to the decode
    // step that called libpng, which fails with it.
    static void onPngError(png_structp png, png_const_charp message);
    // libpng's warning callback: a parse warning.
    static void onPngWarning(png_structp png, png_const_charp message);
};

} // namespace render
