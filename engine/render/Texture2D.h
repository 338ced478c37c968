#pragma once

#include "core/Ref.h"
#include "render/Image2D.h"
#include "render/Transformable.h"

namespace render {

class Graphics3D;

// An image bound to the renderer with its sampling settings. The
// transformable part is the texture matrix. Only the renderer's back end
// creates textures; it implements the device operations.
class Texture2D : public Transformable {
public:
    enum {
        FILTER_BASE_LEVEL = 208,
        FILTER_LINEAR = 209,
        FILTER_NEAREST = 210,
        FUNC_ADD = 224,
        FUNC_BLEND = 225,
        FUNC_DECAL = 226,
        FUNC_MODULATE = 227,
        FUNC_REPLACE = 228,
        WRAP_CLAMP = 240,
        WRAP_REPEAT = 241
    };

    Texture2D(Graphics3D* graphics, bool noMipmaps);
    ~Texture2D() override;

    // Textures are duplicated by the back end; the base has no device to ask.
    Object3D* duplicate() const override;
    // Sends the image's pixels into the device texture at (x, y).
    virtual void updateRegion(Image2D* image, int x, int y) = 0;
    virtual unsigned int getGLName();
    virtual void applyWrapping();
    virtual void applyFiltering();
    // Takes the image, creates the device texture at the allocated size.
    virtual void upload(Image2D* image) = 0;
    virtual void reserved8();
    virtual void releaseGLName(bool deleteIt) = 0;
    virtual void restore();

    // Sizes the device texture to powers of two (scaling the texture matrix
    // when they differ from the image) and uploads the image. With the
    // engine's release setting, a restorable image then drops its buffer, and
    // a null image drops the texture's image.
    void setImage(Image2D* newImage);

    // The smallest power of two not below size; 1 for 0 and below, 0 above 2^30.
    static int allocatedSize(int size);

    Graphics3D* graphics;
    core::Ref<Image2D> image;
    unsigned int blendColor = 0; // 0x00RRGGBB
    int width = -1;
    int height = -1;
    int format = Image2D::RGBA;
    int allocatedWidth = -1;
    int allocatedHeight = -1;
    int blending = FUNC_MODULATE;
    int wrappingS = WRAP_REPEAT;
    int wrappingT = WRAP_REPEAT;
    int levelFilter;
    int imageFilter;
    const bool noMipmaps;

protected:
    int getClassReferences(core::Vector<Object3D*>* list) override;

private:
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;
};

} // namespace render
