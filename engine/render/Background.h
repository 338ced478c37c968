#pragma once

#include "core/Ref.h"
#include "render/Image2D.h"
#include "render/Object3D.h"

namespace render {

// How a world clears the frame: a colour, an optional image drawn over the
// viewport, and which buffers to clear.
class Background : public Object3D {
public:
    enum { BORDER = 32, REPEAT = 33 };

    Background() {}
    // Shares the image.
    Background(const Background& other) = default;

    Object3D* duplicate() const override;

    // Null drops the image and keeps the crop; otherwise the crop becomes
    // the whole image.
    void setImage(Image2D* image);

    unsigned int color = 0x00000000u; // 0xAARRGGBB
    core::Ref<Image2D> image;
    int imageModeX = BORDER;
    int imageModeY = BORDER;
    int cropX = 0;
    int cropY = 0;
    int cropWidth = 0;
    int cropHeight = 0;
    bool depthClearEnabled = true;
    bool colorClearEnabled = true;

protected:
    int getClassReferences(core::Vector<Object3D*>* list) override;

private:
    Background& operator=(const Background&) = delete;
};

} // namespace render
