#include "render/loaders/PNG_Loader.h"

#include "core/FileSystem.h"
#include "core/Stream.h"
#include "core/String.h"
#include "render/Image2D.h"
#include "render/loaders/Loader.h"
#include "render/loaders/M3G_Loader.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace render {

namespace {

const char* const LOAD_TAG = "render::PNG_Loader::load";

// No block of libpng's own may be larger: its largest real need is a row of the
// widest image, 16384 pixels of 8 bytes.
const png_alloc_size_t LIBPNG_BLOCK_LIMIT = 1 << 20;
// Ancillary chunks libpng keeps in memory at most.
const png_uint_32 CHUNK_CACHE_LIMIT = 16;

png_voidp boundedMalloc(png_structp, png_alloc_size_t size) {
    return size > LIBPNG_BLOCK_LIMIT ? nullptr : std::malloc(size);
}

void libpngFree(png_structp, png_voidp block) {
    std::free(block);
}

// Restorable images decode their files through this loader.
struct InstallPixelDecoder {
    InstallPixelDecoder() { Image2D::pixelDecoder = &PNG_Loader::reloadPixels; }
} installPixelDecoder;

// One decode: the stream, libpng's structures, and what went wrong inside
// libpng. The structures go with the record on every path.
struct PngDecode {
    explicit PngDecode(core::Stream* source) : stream(source) {}
    ~PngDecode() {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
    PngDecode(const PngDecode&) = delete;
    PngDecode& operator=(const PngDecode&) = delete;

    core::Stream* stream;
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::exception_ptr streamError;
    char message[256] = {};

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    bool haveHeader = false;
    int channels = 0;
    png_size_t rowBytes = 0;
    int format = 0;
};

// The steps that call into libpng. libpng reports an error by jumping back
// to the setjmp of the step under way. Nothing with a destructor lives in
// these frames, in libpng's or in the callbacks', and after the jump a step
// only returns false.

bool readInfo(PngDecode* d) {
    if (setjmp(png_jmpbuf(d->png)))
        return false;
    png_set_sig_bytes(d->png, 8);
    png_read_info(d->png, d->info);
    d->haveHeader = png_get_IHDR(d->png, d->info, &d->width, &d->height, &d->bitDepth, &d->colorType, nullptr,
                                 nullptr, nullptr) != 0;
    return true;
}

bool readTransformedInfo(PngDecode* d) {
    if (setjmp(png_jmpbuf(d->png)))
        return false;
    if ((d->colorType & PNG_COLOR_MASK_ALPHA) == 0)
        png_set_strip_alpha(d->png);
    if (d->bitDepth > 8)
        png_set_strip_16(d->png);
    if (d->colorType == PNG_COLOR_TYPE_GRAY || d->colorType == PNG_COLOR_TYPE_GRAY_ALPHA ||
        d->colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_expand(d->png);
    if (d->colorType == PNG_COLOR_TYPE_GRAY || d->colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(d->png);
    png_set_interlace_handling(d->png);
    png_read_update_info(d->png, d->info);
    d->width = png_get_image_width(d->png, d->info);
    d->height = png_get_image_height(d->png, d->info);
    d->channels = png_get_channels(d->png, d->info);
    d->rowBytes = png_get_rowbytes(d->png, d->info);
    return true;
}

bool readRows(PngDecode* d, png_bytepp rows) {
    if (setjmp(png_jmpbuf(d->png)))
        return false;
    png_read_image(d->png, rows);
    return true;
}

// A stream's own exception passes on unchanged; libpng's errors become parse errors.
[[noreturn]] void failDecode(PngDecode& d) {
    if (d.streamError)
        std::rethrow_exception(d.streamError);
    M3G_Loader::parseError(d.message[0] ? d.message : "PNG decoding failed");
}

// Consumes the signature, reads the header and sets the transforms.
void beginDecode(PngDecode& d) {
    unsigned char signature[8];
    if (d.stream->getRemaining() < 8 || d.stream->read(signature, 8) < 8)
        M3G_Loader::parseError("Too small file!");
    d.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr,
                                     &boundedMalloc, &libpngFree);
    if (!d.png)
        M3G_Loader::parseError("Couldn't create PNG read struct.");
    // libpng takes a chunk's declared length as a warning only: the chunks the decode
    // does not use are skipped unread into memory, and the ones it reads are bounded.
    png_set_chunk_malloc_max(d.png, LIBPNG_BLOCK_LIMIT);
    png_set_chunk_cache_max(d.png, CHUNK_CACHE_LIMIT);
    png_set_keep_unknown_chunks(d.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    d.info = png_create_info_struct(d.png);
    if (!d.info)
        M3G_Loader::parseError("Couldn't create info struct");
    png_set_error_fn(d.png, &d, &PNG_Loader::onPngError, &PNG_Loader::onPngWarning);
    png_set_read_fn(d.png, &d, &PNG_Loader::readData);

    if (!readInfo(&d))
        failDecode(d);
    if (!d.haveHeader)
        M3G_Loader::parseError("Couldn't get IHDR.");
    if (d.width > PNG_Loader::MAX_SIDE || d.height > PNG_Loader::MAX_SIDE) {
        char text[128];
        std::snprintf(text, sizeof(text), "PNG image of %ux%u pixels is too large (at most %d a side)",
                      static_cast<unsigned>(d.width), static_cast<unsigned>(d.height),
                      static_cast<int>(PNG_Loader::MAX_SIDE));
        M3G_Loader::parseError(text);
    }
    if (!readTransformedInfo(&d))
        failDecode(d);
    if ((d.channels != 3 && d.channels != 4) || d.rowBytes != static_cast<png_size_t>(d.width) * d.channels)
        M3G_Loader::parseError("Unsupported PNG pixel layout");
    d.format = d.channels == 3 ? Image2D::RGB : Image2D::RGBA;
}

// Decodes every row into the buffer, one row after another.
void decodeRows(PngDecode& d, unsigned char* pixels) {
    core::Vector<unsigned char*> rows;
    rows.resize(static_cast<int>(d.height), nullptr);
    for (int i = 0; i < rows.size; ++i)
        rows[i] = pixels + static_cast<png_size_t>(i) * d.rowBytes;
    if (!readRows(&d, rows.data))
        failDecode(d);
}

} // namespace

void PNG_Loader::load(core::Stream* stream, core::Vector<core::Ref<Object3D>>& objects) {
    PngDecode d(stream);
    beginDecode(d);
    core::Ref<Image2D> image =
        new (LOAD_TAG, __LINE__) Image2D(d.format, static_cast<int>(d.width), static_cast<int>(d.height));
    decodeRows(d, image->getPixels());
    objects.push_back(core::Ref<Object3D>(image.get()));
}

void PNG_Loader::load(const core::String& fileName, core::Vector<core::Ref<Object3D>>& objects) {
    core::Ref<core::Stream> stream;
    core::FileSystem::get()->openFile(stream, fileName, core::Archive::READ);
    core::Ref<Image2D> image;
    {
        PngDecode d(stream);
        beginDecode(d);
        image = new (LOAD_TAG, __LINE__)
            Image2D(d.format, static_cast<int>(d.width), static_cast<int>(d.height), fileName);
    }
    stream->close();
    objects.push_back(core::Ref<Object3D>(image.get()));
}

void PNG_Loader::reloadPixels(const core::String& fileName, Image2D* image) {
    Loader::Naming naming(fileName);
    if (!image)
        M3G_Loader::parseError("No image to decode the PNG file into");
    try {
        core::Ref<core::Stream> stream;
        core::FileSystem::get()->openFile(stream, fileName, core::Archive::READ);
        {
            PngDecode d(stream);
            beginDecode(d);
            if (static_cast<int>(d.width) != image->width || static_cast<int>(d.height) != image->height ||
                d.format != image->format) {
                char text[256];
                std::snprintf(
                    text, sizeof(text),
                    "PNG file \"%s\" no longer matches its image: %dx%d with %d channels, image %dx%d of "
                    "format %d",
                    fileName.c_str(), static_cast<int>(d.width), static_cast<int>(d.height), d.channels,
                    image->width, image->height, image->format);
                M3G_Loader::parseError(text);
            }
            if (!image->pixels)
                image->allocNewRawImage(image->format, image->width, image->height, nullptr);
            decodeRows(d, image->pixels);
        }
        stream->close();
    } catch (...) {
        // No half-decoded or blank buffer may pass for the file's pixels: the
        // next request decodes again.
        try {
            image->freeAllocatadBufferIfRestorable();
        } catch (...) {
        }
        throw;
    }
}

void PNG_Loader::readData(png_structp png, png_bytep buffer, png_size_t length) {
    PngDecode* d = static_cast<PngDecode*>(png_get_io_ptr(png));
    bool complete = false;
    try {
        int remaining = d->stream->getRemaining();
        complete = remaining >= 0 && length <= static_cast<png_size_t>(remaining) &&
                   d->stream->read(buffer, static_cast<int>(length)) == static_cast<int>(length);
    } catch (...) {
        d->streamError = std::current_exception();
    }
    // Outside the handler: nothing of this frame is left to destroy when libpng jumps.
    if (!complete)
        png_error(png, "Could not read enought stream data");
}

void PNG_Loader::onPngError(png_structp png, png_const_charp message) {
    PngDecode* d = static_cast<PngDecode*>(png_get_error_ptr(png));
    if (d)
        std::snprintf(d->message, sizeof(d->message), "%s", message ? message : "");
    png_longjmp(png, 1);
}

void PNG_Loader::onPngWarning(png_structp, png_const_charp message) {
    try {
        M3G_Loader::parseWarning(message);
    } catch (...) {
        // Nothing may leave a libpng callback.
    }
}

} // namespace render
