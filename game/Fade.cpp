/*
 * Covers the screen with a tiny sprite stretched to its size and changes the sprite's alpha over
 * time. The constructor reads the screen size once for scale and matrix. After that Update moves
 * alpha, while direction, hold and peak carry the phase from one call to the next.
 */
#include "Fade.h"

#include "GameSettings.h"
#include "core/EngineGlobals.h"
#include "render/Graphics3D.h"
#include "render/Image2D.h"
#include "render/Texture2D.h"
#include "slm/transform.h"

Fade::Fade() : alpha(0.0f), speed(0), direction(1), hold(0.0f), active(false), peak(false) {
    core::Ref<render::Image2D> image =
        new ("Fade::Fade", __LINE__) render::Image2D(render::Image2D::RGBA, 1, 1);
    image->fillFirstPixel();
    core::Ref<render::Texture2D> texture =
        core::engineGlobals->graphics3D->createNewTexture(false, render::Image2D::RGBA, 0, 0);
    texture->setImage(image);
    sprite = new ("Fade::Fade", __LINE__) render::Sprite3D(nullptr, texture);
    sprite->setScale(static_cast<float>(GameSettings::screenWidth) / sprite->cropWidth,
                     static_cast<float>(GameSettings::screenHeight) / sprite->cropHeight, 1.0f);
    matrix = slm::translate(
        slm::vec3(GameSettings::screenWidth * 0.5f, -GameSettings::screenHeight * 0.5f, -1.0f));
}

Fade::~Fade() {
    sprite = nullptr;
}

void Fade::Update(float dt) {
    if (!active)
        return;
    alpha += dt * speed * direction;
    if (alpha > 255.0f) {
        alpha = 255.0f;
        if (hold > 0.0f) {
            // Direction is still +1 here, so the next step passes 255 again and goes on counting
            // the hold down.
            hold -= dt;
        } else {
            direction = direction == -1 ? 1 : -1;
            peak = true;
        }
    } else if (alpha < 0.0f) {
        alpha = 0.0f;
        active = false;
        peak = false;
    }
    // Alpha is clamped to 0..255 by now, so it fills the low byte without a carry into the colour.
    sprite->setColor(0xFFFFFF00u + static_cast<unsigned int>(static_cast<int>(alpha)));
}
