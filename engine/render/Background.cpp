/*
 * Copies a background, reports its image as a reference and fits the crop to a new image; setImage
 * must return on null before reading the size.
 */
#include "render/Background.h"

namespace render {

Object3D* Background::duplicate() const {
    return new ("render::Background::duplicate", __LINE__) Background(*this);
}

int Background::getClassReferences(core::Vector<Object3D*>* list) {
    return addReference(list, image);
}

void Background::setImage(Image2D* newImage) {
    image = newImage;
    if (!newImage)
        return;
    cropX = 0;
    cropY = 0;
    cropWidth = newImage->width;
    cropHeight = newImage->height;
}

} // namespace render
