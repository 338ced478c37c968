/*
 * Each call ages the puff first, then writes size and alpha into the shared sprite and draws at
 * once, before another puff can overwrite them.
 */
#include "Smoke.h"

#include "core/EngineGlobals.h"
#include "render/Graphics3D.h"
#include "slm/transform.h"

Smoke::Smoke() : transform(1.0f), active(false), life(2.0f) {}

Smoke::~Smoke() {}

void Smoke::Render(core::Ref<render::Sprite3D> sprite, float frames) {
    life -= 0.05f * frames;
    if (life < 0.0f) {
        active = false;
        return;
    }
    // Life 2.0 gives 255 and 1.0 gives 127; a value above 255 would carry into the colour bytes.
    const unsigned int alpha = static_cast<unsigned int>(127.5f * life);
    const float size = 0.005f * life;
    sprite->setScale(size, size, size);
    sprite->setColor(0xFFFFFF00u + alpha);
    transform = transform * slm::rotateZ(5.0f * life) * slm::translate(slm::vec3(0.0f, 0.0f, 0.01f * frames));
    render::Graphics3D* graphics = core::engineGlobals->graphics3D;
    graphics->currentScope = 0xFFFF;
    sprite->render(graphics, &transform, 0xFFFF);
}
