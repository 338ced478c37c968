#pragma once

#include "render/Texture2D.h"

namespace headless {

// A texture without a device: it keeps its image and counts its uploads. It is
// registered with its renderer by RecordingGraphics3D and leaves the registry
// when it goes.
class HeadlessTexture2D : public render::Texture2D {
public:
    HeadlessTexture2D(render::Graphics3D* owner, bool noMipmaps);
    // An empty texture of the size and format, as the device makes one.
    HeadlessTexture2D(render::Graphics3D* owner, int width, int height, int format, bool noMipmaps);
    ~HeadlessTexture2D() override;

    // A new texture of the renderer holding a duplicate of the image.
    render::Object3D* duplicate() const override;
    void updateRegion(render::Image2D* image, int x, int y) override;
    void upload(render::Image2D* image) override;
    void releaseGLName(bool deleteIt) override;
    void restore() override;

    int uploads = 0;
};

} // namespace headless
