/*
 * Holds the part of a texture that needs no device: the default sampling choices, empty hooks for
 * the back end, and the path an image takes on its way to the device. setImage derives the
 * power-of-two allocation and the texture matrix scale, then passes the image to the back end's
 * upload. The size fields are filled before that call, because upload creates the device texture
 * at the allocated size.
 */
#include "render/Texture2D.h"

#include "core/EngineGlobals.h"

namespace render {

namespace {

bool releaseUploadedData() {
    return core::engineGlobals && core::engineGlobals->system.releaseUploadedData;
}

} // namespace

Texture2D::Texture2D(Graphics3D* owner, bool withoutMipmaps)
    : graphics(owner), levelFilter(withoutMipmaps ? FILTER_BASE_LEVEL : FILTER_LINEAR),
      imageFilter(withoutMipmaps ? FILTER_NEAREST : FILTER_LINEAR), noMipmaps(withoutMipmaps) {}

Texture2D::~Texture2D() {}

Object3D* Texture2D::duplicate() const {
    return nullptr;
}

unsigned int Texture2D::getGLName() {
    return 0;
}

void Texture2D::applyWrapping() {}

void Texture2D::applyFiltering() {}

void Texture2D::reserved8() {}

void Texture2D::restore() {}

int Texture2D::getClassReferences(core::Vector<Object3D*>* list) {
    return addReference(list, image);
}

// 300 gives 512 and 256 stays 256. The shifts stop at 1 << 30, the largest power of two an int can
// hold.
int Texture2D::allocatedSize(int size) {
    if (size <= 0)
        return 1;
    for (int i = 0; i < 31; ++i) {
        int power = 1 << i;
        if (power >= size)
            return power;
    }
    return 0;
}

void Texture2D::setImage(Image2D* newImage) {
    bool release = releaseUploadedData();
    if (!newImage) {
        if (release)
            image = nullptr;
        return;
    }
    width = newImage->width;
    height = newImage->height;
    allocatedWidth = allocatedSize(width);
    allocatedHeight = allocatedSize(height);
    // A 300 x 200 image in a 512 x 256 texture gets the scale 0.586 x 0.781, so coordinates from 0
    // to 1 span just the image. The tests against 0 keep a side too large to allocate out of the
    // division.
    if ((allocatedWidth != width || allocatedHeight != height) && allocatedWidth > 0 && allocatedHeight > 0)
        setScale(static_cast<float>(width) / static_cast<float>(allocatedWidth),
                 static_cast<float>(height) / static_cast<float>(allocatedHeight), 1.0f);
    upload(newImage);
    // Has to follow upload, which still needs the pixels.
    if (release)
        newImage->freeAllocatadBufferIfRestorable();
}

} // namespace render
