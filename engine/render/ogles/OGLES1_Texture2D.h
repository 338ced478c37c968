#pragma once

#include "render/Texture2D.h"

namespace render {

class Graphics3D;
class OGLES1_Graphics3D;

// The OpenGL 1.x side of a texture: owns one GL texture object of the allocated
// (power-of-two) size. An image of another size lands in its corner at texel (0, 0).
// Mipmaps are made by the device when level 0 changes.
class OGLES1_Texture2D : public Texture2D {
public:
    // A texture without image and without device texture; the first setImage
    // gives it both.
    OGLES1_Texture2D(Graphics3D* graphics, bool noMipmaps);
    // An empty device texture of exactly this size and format.
    OGLES1_Texture2D(Graphics3D* graphics, int width, int height, int format, bool noMipmaps);
    // Deletes the device texture and leaves the renderer's texture registry.
    ~OGLES1_Texture2D() override;

    // A new texture from the renderer with a duplicate of the image.
    Object3D* duplicate() const override;
    // Sends the image's pixels into the device texture at (x, y), decoding a
    // restorable image first when its buffer is gone.
    void updateRegion(Image2D* image, int x, int y) override;
    unsigned int getGLName() override;
    void applyWrapping() override;
    void applyFiltering() override;
    // Takes the image (null: keeps none) and replaces the device texture with a
    // new one of the allocated size holding its pixels.
    void upload(Image2D* image) override;
    // Drops the device texture, deleting it only when deleteIt is set (with
    // false the context is already gone).
    void releaseGLName(bool deleteIt) override;
    // Uploads the texture's own image again; without one it stays nameless.
    void restore() override;
    // Switches the device's mipmap generation of this texture by noMipmaps.
    virtual void applyMipmapGeneration();
    // Makes this texture current on unit 0; without device texture nothing happens.
    virtual void bind();

    // The GL format of an image format (96 to 100); throws Movra3DException
    // for any other.
    static unsigned int glFormat(int imageFormat);

    OGLES1_Graphics3D* glGraphics; // not counted; null when the renderer is another kind
    unsigned int glName = 0;       // 0: no device texture

private:
    OGLES1_Texture2D(const OGLES1_Texture2D&) = delete;
    OGLES1_Texture2D& operator=(const OGLES1_Texture2D&) = delete;

    // glDeleteTextures, and every unit of the renderer's bound-texture cache that
    // held the name forgets it (the device unbinds a deleted texture and may hand
    // the name out again).
    void deleteName(bool onDevice);
    void bindName(unsigned int name);
    // GL_TEXTURE_2D on unit 0.
    void enableTexturing();
};

} // namespace render
