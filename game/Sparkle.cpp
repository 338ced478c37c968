/*
 * Life drives everything drawn here: it falls by 0.05 per frame, so a fresh sparkle lasts about 20
 * frames.
 */
#include "Sparkle.h"

#include "core/EngineGlobals.h"
#include "render/Graphics3D.h"

Sparkle::Sparkle() : matrix(1.0f), active(false), life(1.0f) {}

Sparkle::~Sparkle() {}

void Sparkle::Render(render::Sprite3D* sprite, float frames) {
    life -= frames * 0.05f;
    if (life < 0.0f) {
        active = false;
        return;
    }
    // Life 1.0 gives alpha 255 and 0.5 gives 127, filling just the low byte.
    const int k = static_cast<int>(life * 255.0f);
    const float s = life * 0.01f;
    sprite->setScale(s, s, s);
    sprite->setColor(0xFFFFFF00u + static_cast<unsigned int>(k));
    render::Graphics3D* graphics = core::engineGlobals->graphics3D;
    graphics->currentScope = 0xFFFF;
    sprite->render(graphics, &matrix, 0xFFFF);
}
