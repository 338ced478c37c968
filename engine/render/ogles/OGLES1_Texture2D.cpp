/*
 * Keeps one OpenGL ES 1 texture object in step with an engine texture's image, size, format and
 * sampling settings. An upload drops the old GL name, generates another, sends wrapping, filtering
 * and mipmap generation, and then the pixels; region updates later write into that same object.
 * While the name is 0, the setters and region updates return without touching the device, and the
 * next upload sends the settings then in force. Binding and texturing go through the renderer's
 * cache when there is one, so that cache and device stay in agreement.
 */
#include "render/ogles/OGLES1_Texture2D.h"

#include "core/Debug.h"
#include "core/Movra3DException.h"
#include "hal/GLExtensions.h"
#include "render/Graphics3D.h"
#include "render/ogles/OGLES1_Graphics3D.h"

namespace render {

using HAL::gl;

namespace {

// Being noreturn lets the default branches of filtersOf and glFormat end without a return value.
[[noreturn]] void fail(const char* message) {
    Movra3DException e;
    e.set("UNKNOWN", "UNKNOWN", 0, message);
    throw e;
}

// Rows are packed tightly: an RGB row of one or two pixels is 3 or 6 bytes,
// not padded to 4.
void setPixelAlignment(int alignment) {
    // GL_UNPACK_ALIGNMENT governs the uploads made here, GL_PACK_ALIGNMENT reads back from the
    // device. At 4, an RGB row of 5 pixels would be taken as 16 bytes although the image holds 15.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

struct Filters {
    GLint min;
    GLint mag;
};

// Only the minifying filter may name mipmap modes in GL, so mag stays a plain one: nearest for
// both settings gives GL_NEAREST_MIPMAP_NEAREST for min and GL_NEAREST for mag.
Filters filtersOf(int levelFilter, int imageFilter) {
    bool nearest = imageFilter == Texture2D::FILTER_NEAREST;
    switch (levelFilter) {
    case Texture2D::FILTER_BASE_LEVEL:
        return nearest ? Filters{GL_NEAREST, GL_NEAREST} : Filters{GL_LINEAR, GL_LINEAR};
    case Texture2D::FILTER_LINEAR:
        return {nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR};
    case Texture2D::FILTER_NEAREST:
        return {nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST, GL_NEAREST};
    default:
        fail("You sure have some weird Filtering modes...");
    }
}

} // namespace

unsigned int OGLES1_Texture2D::glFormat(int imageFormat) {
    switch (imageFormat) {
    case Image2D::ALPHA:
        return GL_ALPHA;
    case Image2D::LUMINANCE:
        return GL_LUMINANCE;
    case Image2D::LUMINANCE_ALPHA:
        return GL_LUMINANCE_ALPHA;
    case Image2D::RGB:
        return GL_RGB;
    case Image2D::RGBA:
        return GL_RGBA;
    default:
        fail("Image2D format is not supported in OGLES1_Texture2D!");
    }
}

OGLES1_Texture2D::OGLES1_Texture2D(Graphics3D* owner, bool withoutMipmaps)
    : Texture2D(owner, withoutMipmaps), glGraphics(dynamic_cast<OGLES1_Graphics3D*>(owner)) {}

// The sizes and the format are set before upload, which reads them when it gets no image. A
// virtual call in a constructor resolves to this class's own upload.
OGLES1_Texture2D::OGLES1_Texture2D(Graphics3D* owner, int newWidth, int newHeight, int newFormat,
                                   bool withoutMipmaps)
    : Texture2D(owner, withoutMipmaps), glGraphics(dynamic_cast<OGLES1_Graphics3D*>(owner)) {
    width = allocatedWidth = newWidth;
    height = allocatedHeight = newHeight;
    format = newFormat;
    upload(nullptr);
}

OGLES1_Texture2D::~OGLES1_Texture2D() {
    deleteName(true);
    if (graphics) {
        core::Vector<Texture2D*>& registry = graphics->textures;
        for (int i = 0; i < registry.size; ++i)
            if (registry[i] == this) {
                // The registry holds plain pointers, so an entry left behind would dangle after
                // the destructor.
                registry.erase(i);
                break;
            }
    }
}

Object3D* OGLES1_Texture2D::duplicate() const {
    if (!graphics)
        return nullptr;
    Texture2D* copy = graphics->createNewTexture(noMipmaps, format, width, height);
    if (!copy || !image)
        return copy;
    try {
        copy->setImage(static_cast<Image2D*>(image->duplicate()));
    } catch (...) {
        // The caller has not received the copy yet, so it is deleted here before the exception
        // goes on.
        delete copy;
        throw;
    }
    return copy;
}

unsigned int OGLES1_Texture2D::getGLName() {
    return glName;
}

void OGLES1_Texture2D::deleteName(bool onDevice) {
    if (glName == 0)
        return;
    if (onDevice)
        gl.glDeleteTextures(1, &glName);
    // The cache is cleared even when the device call is skipped. Otherwise a later texture given
    // the same number would look bound already and its bind could be left out.
    if (graphics)
        for (unsigned int& bound : graphics->boundTextures)
            if (bound == glName)
                bound = 0xFFFFFFFFu;
    glName = 0;
}

void OGLES1_Texture2D::releaseGLName(bool deleteIt) {
    deleteName(deleteIt);
}

void OGLES1_Texture2D::restore() {
    setImage(image);
}

void OGLES1_Texture2D::bindName(unsigned int name) {
    // The parameter and upload calls that follow act on unit 0.
    if (glGraphics) {
        glGraphics->selectTextureUnit(0);
        glGraphics->bindTexture(this, 0, name);
    } else
        gl.glBindTexture(GL_TEXTURE_2D, name);
}

void OGLES1_Texture2D::enableTexturing() {
    // Through the renderer's cache, so that its next untextured draw switches
    // texturing off again.
    if (glGraphics)
        glGraphics->setTexturing(0, true);
    else
        gl.glEnable(GL_TEXTURE_2D);
}

void OGLES1_Texture2D::bind() {
    if (glName == 0)
        return;
    enableTexturing();
    bindName(glName);
}

void OGLES1_Texture2D::applyWrapping() {
    if (glName == 0)
        return;
    bind();
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                       wrappingS == WRAP_REPEAT ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                       wrappingT == WRAP_REPEAT ? GL_REPEAT : GL_CLAMP_TO_EDGE);
}

void OGLES1_Texture2D::applyFiltering() {
    // Worked out before the name is checked, so an unsupported level filter throws even when there
    // is no device texture.
    Filters filters = filtersOf(levelFilter, imageFilter);
    if (glName == 0)
        return;
    bind();
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filters.min);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filters.mag);
}

void OGLES1_Texture2D::applyMipmapGeneration() {
    if (glName == 0)
        return;
    bind();
    gl.glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, noMipmaps ? GL_FALSE : GL_TRUE);
}

void OGLES1_Texture2D::upload(Image2D* newImage) {
    GLint maxSize = 0;
    gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    core::Debug::log(core::Debug::LEVEL_RENDERER, "OpenGLES1_Texture2D : max texture size  = %d\n", maxSize);

    image = newImage;
    if (newImage)
        format = newImage->format;
    // The format is checked before the old name is deleted, so an unsupported one throws while the
    // previous device texture still exists.
    GLenum pixelFormat = glFormat(format);

    deleteName(true);
    enableTexturing();
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    glName = name;

    // The parameters go in before the pixels: GL_GENERATE_MIPMAP acts when level 0 is specified,
    // so switching it on after the upload would leave the smaller levels unbuilt.
    bind();
    applyWrapping();
    applyFiltering();
    applyMipmapGeneration();

    unsigned char* pixels = newImage ? newImage->getPixels() : nullptr;
    // The pixels cover the image's own size; the device texture has the allocated one.
    int sourceWidth = newImage ? newImage->width : width;
    int sourceHeight = newImage ? newImage->height : height;
    if (allocatedWidth == sourceWidth && allocatedHeight == sourceHeight) {
        if (pixels)
            setPixelAlignment(1);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, pixelFormat, allocatedWidth, allocatedHeight, 0, pixelFormat,
                        GL_UNSIGNED_BYTE, pixels);
        if (pixels)
            setPixelAlignment(4);
    } else {
        // Storage of the full size comes first, because glTexSubImage2D can only write into an
        // existing level. A 100 x 50 image in a 128 x 64 texture fills columns 0 to 99 and rows 0
        // to 49; the remaining texels are undefined.
        gl.glTexImage2D(GL_TEXTURE_2D, 0, pixelFormat, allocatedWidth, allocatedHeight, 0, pixelFormat,
                        GL_UNSIGNED_BYTE, nullptr);
        if (pixels) {
            setPixelAlignment(1);
            gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, sourceWidth, sourceHeight, pixelFormat,
                               GL_UNSIGNED_BYTE, pixels);
            setPixelAlignment(4);
        }
    }
    // Leaves unit 0 without a texture, by way of the cache, so a later draw has to bind the name
    // it needs.
    bindName(0);
}

void OGLES1_Texture2D::updateRegion(Image2D* region, int x, int y) {
    if (!region || glName == 0)
        return;
    bind();
    // Called only for its check: it throws when the texture's own format has no GL counterpart.
    glFormat(format);
    // The device converts the image's pixels into the texture's format, reading
    // only as many bytes as the image's own format holds.
    GLenum pixelFormat = glFormat(region->format);
    unsigned char* pixels = region->getPixels();
    if (!pixels)
        return;
    setPixelAlignment(1);
    gl.glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, region->width, region->height, pixelFormat, GL_UNSIGNED_BYTE,
                       pixels);
    setPixelAlignment(4);
}

} // namespace render
