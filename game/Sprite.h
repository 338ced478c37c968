#pragma once

#include "core/Ref.h"
#include "core/String.h"
#include "render/Sprite3D.h"
#include "render/Texture2D.h"
#include "slm/mat4.h"

// A picture cut from a texture, placed by its centre in screen pixels (y downwards),
// scaled and hit-tested against touch points. Its drawn matrix eases a fifth of the
// way to the target matrix at each render, so scale changes animate.
class Sprite : public core::Object {
public:
    // The crop values are truncated to whole texels. Translucent sprites draw with
    // alpha 0x88, others opaque; both in white.
    Sprite(core::Ref<render::Texture2D> texture, bool translucent, float cropX, float cropY, float cropWidth,
           float cropHeight);
    ~Sprite() override;

    // Eases the drawn matrix, then draws the quad in scope 0xFFFF.
    void Render();
    // The hit box changes at once, the picture eases to the new scale.
    void SetScale(float s);
    // The picture jumps to the scale sx; sy applies to the hit box's height only.
    void SetScaleXY(float sx, float sy);
    // Jumps to the centre (x, y).
    void SetPosition(float x, float y);
    // Whether the point, in 0..1 of the screen, lies strictly inside the hit box.
    bool Contains(float nx, float ny) const;

    core::Ref<render::Sprite3D> sprite;
    slm::mat4 drawMatrix;
    slm::mat4 targetMatrix;
    float x;
    float y;
    float drawnWidth;
    float drawnHeight;
    float scale;
    float baseScale;
    int cropWidth;
    int cropHeight;

private:
    slm::mat4 Placement(float s) const;
};

// A texture from an image file, filtered linearly on its base level.
core::Ref<render::Texture2D> LoadSpriteTexture(core::String fileName);
// A texture from an image file, clamped on both axes, unfiltered on its base level.
core::Ref<render::Texture2D> LoadClampedTexture(core::String fileName);
