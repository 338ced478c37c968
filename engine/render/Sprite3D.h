#pragma once

#include "core/Ref.h"
#include "render/Node.h"
#include "slm/mat4.h"

namespace render {

class Appearance;
class Texture2D;

// One textured rectangle, a crop of a texture centred on the node, drawn through
// the renderer's batchers. It can face the camera and keep one texel to a screen
// pixel.
class Sprite3D : public Node {
public:
    // Modes.
    enum { MODE_FACE_CAMERA = 0, MODE_PIXEL_SIZE = 1, MODE_PLAIN = 2 };

    // The texture must not be null.
    Sprite3D(Appearance* appearance, Texture2D* texture);
    // Duplicates the appearance and shares the texture.
    Sprite3D(const Sprite3D& other);
    ~Sprite3D() override;

    Object3D* duplicate() const override;
    // Adds the quad to a batcher that holds this appearance and texture.
    void render(Graphics3D* graphics, const slm::mat4* transform, int flags) override;
    // Against the corners of the last batching; a sprite never batched is never hit.
    bool pick(int scope, const float* origin, const float* direction, RayIntersection* result,
              const slm::mat4* transform, int flags, float* hit) override;
    // Appends the quad; the caller updates the vertex count.
    bool addToBatch(Graphics3D* graphics, BatcherItem* batch, const slm::mat4* transform) override;

    // Pixel scale 1, ratios 0, inverse width 1, crop 0, 0, 0, 0.
    void initDefaults();
    // The crop becomes the whole texture; the ratios follow it.
    void resetCrop();
    // 0xRRGGBBAA, given to every vertex as the bytes R, G, B, A.
    void setColor(unsigned int rgba);

    // The sprite matrix of the mode for the transform; sets the pixel scale.
    const slm::mat4& computeSpriteTransform(Graphics3D* graphics, const slm::mat4& transform);
    // Corners 0 bottom right, 1 bottom left, 2 top left, 3 top right of the crop
    // under the sprite matrix, into the corner cache; the normal is its z axis.
    void buildQuad(const slm::mat4& sprite, float normal[3]);

    core::Ref<Appearance> appearance;
    core::Ref<Texture2D> texture;
    slm::mat4 cameraTransform;
    slm::mat4 viewMatrix;
    slm::mat4 spriteMatrix;
    slm::mat4 cameraRotation;
    slm::mat4 spriteRotation;
    float corners[4][4];
    float pixelScale;
    float widthHeightRatio;
    float heightWidthRatio;
    float inverseWidth;
    int cropX;
    int cropY;
    int cropWidth;
    int cropHeight;
    unsigned int color;
    unsigned char colorBytes[4];
    int mode;

protected:
    // The appearance, then the texture.
    int getClassReferences(core::Vector<Object3D*>* list) override;

private:
    Sprite3D& operator=(const Sprite3D&) = delete;
};

} // namespace render
