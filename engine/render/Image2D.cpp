/*
 * Keeps an image's pixels, and for indexed images the expanded palette, in memory manager blocks
 * that the image owns. Raw and indexed images are filled at construction, while one built from a
 * name only has its size checked and stays without pixels until getPixels allocates a zeroed
 * buffer and passes the image to the shared decoder. A restorable image can drop that buffer and
 * decode it again at the next request, so pixel pointers must not be held across a release.
 */
#include "render/Image2D.h"

#include "core/Debug.h"
#include "core/MemoryManager.h"
#include "core/MemoryManagerException.h"

#include <cstring>

namespace render {

// Shared by all images; while it is null, a named image gets zeroed pixels and a log entry.
Image2D::PixelDecoder Image2D::pixelDecoder = nullptr;

namespace {

// One entry for each value of an index byte, so no index can read past the palette block.
const int PALETTE_ENTRIES = 256;

unsigned char* allocateBlock(int bytes, const char* tag, int line) {
    return static_cast<unsigned char*>(core::MemoryManager::get()->hwMemAlloc(bytes, tag, line));
}

// Clears the caller's pointer before the free, so a free that throws cannot leave a dangling
// pointer behind for a second free.
void freeBlock(unsigned char*& block, const char* tag, int line) {
    if (!block)
        return;
    void* pointer = block;
    block = nullptr;
    if (core::MemoryManager* memoryManager = core::MemoryManager::get())
        memoryManager->free(&pointer, tag, line);
}

// Destructors never throw: a failed free is logged.
void freeBlockQuietly(unsigned char*& block, const char* tag, int line) {
    try {
        freeBlock(block, tag, line);
    } catch (const core::MemoryManagerException& e) {
        core::Debug::log(core::Debug::LEVEL_ERROR, "Memory manager error (%s)\n", e.message ? e.message : "");
    }
}

} // namespace

// The single-channel formats also take four bytes a pixel; an unknown format gives 0, and so a
// data size of 0.
int Image2D::bytesPerPixel(int format) {
    switch (format) {
    case RGB:
        return 3;
    case ALPHA:
    case LUMINANCE:
    case LUMINANCE_ALPHA:
    case RGBA:
        return 4;
    default:
        return 0;
    }
}

int Image2D::pixelDataSize(int format, int width, int height) {
    if (width < 0 || height < 0)
        throw core::MemoryManagerException("Image2D: negative image size");
    // The cast widens the product beyond int: 30000 x 30000 RGBA is 3,600,000,000 bytes, which the
    // next check refuses.
    long long bytes = static_cast<long long>(width) * height * bytesPerPixel(format);
    if (bytes > 0x7fffffffLL)
        throw core::MemoryManagerException("Image2D: image too large");
    return static_cast<int>(bytes);
}

Image2D::Image2D(int newFormat, int newWidth, int newHeight) {
    allocNewRawImage(newFormat, newWidth, newHeight, nullptr);
}

Image2D::Image2D(int newFormat, int newWidth, int newHeight, const unsigned char* data) : isMutable(false) {
    allocNewRawImage(newFormat, newWidth, newHeight, data);
}

Image2D::Image2D(int newFormat, int newWidth, int newHeight, const unsigned char* indices,
                 const unsigned char* paletteData, int paletteBytes)
    : width(newWidth), height(newHeight), format(newFormat), isMutable(false) {
    int bpp = bytesPerPixel(format);
    int bytes = pixelDataSize(format, width, height);
    // Whole entries only: 10 palette bytes in RGB give 3 entries, and the last byte is ignored.
    // Entries not supplied stay zero.
    int entries = bpp > 0 && paletteData && paletteBytes > 0 ? paletteBytes / bpp : 0;
    if (entries > PALETTE_ENTRIES)
        entries = PALETTE_ENTRIES;
    palette = allocateBlock(PALETTE_ENTRIES * bpp, "render::Image2D::Image2D", __LINE__);
    std::memset(palette, 0, static_cast<size_t>(PALETTE_ENTRIES * bpp));
    if (entries > 0)
        std::memcpy(palette, paletteData, static_cast<size_t>(entries * bpp));
    // A constructor that throws gets no destructor call, so the palette must be released here.
    try {
        pixels = allocateBlock(bytes, "render::Image2D::Image2D", __LINE__);
    } catch (...) {
        freeBlockQuietly(palette, "render::Image2D::Image2D", __LINE__);
        throw;
    }
    int count = width * height;
    // Stores real colours, not indices: in RGB, index 5 copies palette bytes 15 to 17.
    for (int i = 0; indices && i < count; ++i)
        std::memcpy(pixels + i * bpp, palette + indices[i] * bpp, static_cast<size_t>(bpp));
    if (!indices)
        std::memset(pixels, 0, static_cast<size_t>(bytes));
}

Image2D::Image2D(int newFormat, int newWidth, int newHeight, const core::String& name)
    : sourceName(name), width(newWidth), height(newHeight), format(newFormat) {
    // Refuse a size that could never be decoded, before anything needs it.
    pixelDataSize(format, width, height);
}

Image2D::Image2D(const Image2D& other)
    : Object3D(other), sourceName(other.sourceName), width(other.width), height(other.height),
      format(other.format) {
    try {
        // A restorable copy decodes its own pixels from the name. Otherwise pixels is still null
        // here and the other image's are copied, or zeros if it has none.
        getPixels();
        if (!pixels)
            allocNewRawImage(format, width, height, other.pixels);
        if (other.palette) {
            int bytes = PALETTE_ENTRIES * bytesPerPixel(format);
            palette = allocateBlock(bytes, "render::Image2D::Image2D", __LINE__);
            std::memcpy(palette, other.palette, static_cast<size_t>(bytes));
        }
    } catch (...) {
        freeBlockQuietly(pixels, "render::Image2D::Image2D", __LINE__);
        throw;
    }
}

Image2D::~Image2D() {
    freeBlockQuietly(pixels, "render::Image2D::~Image2D", __LINE__);
    freeBlockQuietly(palette, "render::Image2D::~Image2D", __LINE__);
}

Object3D* Image2D::duplicate() const {
    return new ("render::Image2D::duplicate", __LINE__) Image2D(*this);
}

unsigned char* Image2D::getPixels() {
    if (pixels || !isRestorable())
        return pixels;
    allocNewRawImage(format, width, height, nullptr);
    if (pixelDecoder) {
        try {
            pixelDecoder(sourceName, this);
        } catch (...) {
            // A half-decoded buffer is no picture: the next request decodes again.
            freeBlockQuietly(pixels, "render::Image2D::getPixels", __LINE__);
            throw;
        }
    } else
        core::Debug::log(core::Debug::LEVEL_ERROR, "Image2D: no decoder for \"%s\"\n", sourceName.c_str());
    return pixels;
}

// The new block is filled before the old one is freed, so data may point into the current pixels,
// and a failed allocation leaves the image unchanged.
void Image2D::allocNewRawImage(int newFormat, int newWidth, int newHeight, const unsigned char* data) {
    int bytes = pixelDataSize(newFormat, newWidth, newHeight);
    unsigned char* block = allocateBlock(bytes, "render::Image2D::allocNewRawImage", __LINE__);
    if (data)
        std::memcpy(block, data, static_cast<size_t>(bytes));
    else
        std::memset(block, 0, static_cast<size_t>(bytes));
    freeBlockQuietly(pixels, "render::Image2D::allocNewRawImage", __LINE__);
    format = newFormat;
    width = newWidth;
    height = newHeight;
    pixels = block;
}

// Other images keep their pixels, since nothing could bring them back. Unlike the destructor, this
// lets a failed free throw.
void Image2D::freeAllocatadBufferIfRestorable() {
    if (isRestorable() && pixels)
        freeBlock(pixels, "render::Image2D::freeAllocatadBufferIfRestorable", __LINE__);
}

void Image2D::fillFirstPixel() {
    unsigned char* first = getPixels();
    int bpp = bytesPerPixel(format);
    if (!first || bpp == 0 || width <= 0 || height <= 0)
        return;
    std::memset(first, 0, static_cast<size_t>(bpp));
    // The last byte is alpha in RGBA, giving 0, 0, 0, 255; in RGB the result is 0, 0, 255.
    first[bpp - 1] = 255;
}

} // namespace render
