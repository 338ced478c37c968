/*
 * Stands in for a device texture by storing the image and counting uploads, with the device
 * operations left empty. Copies are made through the renderer's createNewTexture, and the
 * destructor takes the texture out of the renderer's list, so the list keeps no pointer to a dead
 * texture.
 */
#include "headless/HeadlessTexture2D.h"

#include "render/Graphics3D.h"

namespace headless {

HeadlessTexture2D::HeadlessTexture2D(render::Graphics3D* owner, bool withoutMipmaps)
    : Texture2D(owner, withoutMipmaps) {}

HeadlessTexture2D::HeadlessTexture2D(render::Graphics3D* owner, int newWidth, int newHeight, int newFormat,
                                     bool withoutMipmaps)
    : Texture2D(owner, withoutMipmaps) {
    width = allocatedWidth = newWidth;
    height = allocatedHeight = newHeight;
    format = newFormat;
}

HeadlessTexture2D::~HeadlessTexture2D() {
    if (!graphics)
        return;
    core::Vector<Texture2D*>& registry = graphics->textures;
    for (int i = 0; i < registry.size; ++i)
        if (registry[i] == this) {
            registry.erase(i);
            break;
        }
}

render::Object3D* HeadlessTexture2D::duplicate() const {
    if (!graphics)
        return nullptr;
    Texture2D* copy = graphics->createNewTexture(noMipmaps, format, width, height);
    // Null here means the renderer has no texture factory; a texture without an image gives an
    // empty copy.
    if (!copy || !image)
        return copy;
    try {
        copy->setImage(static_cast<render::Image2D*>(image->duplicate()));
    } catch (...) {
        delete copy;
        throw;
    }
    return copy;
}

void HeadlessTexture2D::updateRegion(render::Image2D*, int, int) {}

void HeadlessTexture2D::upload(render::Image2D* newImage) {
    image = newImage;
    // A null image leaves the last format in place and still counts as an upload.
    if (newImage)
        format = newImage->format;
    ++uploads;
}

void HeadlessTexture2D::releaseGLName(bool) {}

void HeadlessTexture2D::restore() {
    setImage(image);
}

} // namespace headless
