/*
 * Ages, drops and draws one confetti piece per call; the owner launches it by setting active, life
 * and transform.
 */
#include "Particle.h"

#include "core/EngineGlobals.h"
#include "render/Graphics3D.h"
#include "slm/transform.h"

#include <cmath>

Particle::Particle() : transform(1.0f), active(false), life(8.0f) {}

Particle::~Particle() {}

void Particle::Render(core::Ref<render::Sprite3D> sprite, float frames) {
    // A life of 8.0 lasts about 160 frames, a fall of 3.2 units.
    life -= 0.05f * frames;
    if (life < 0.0f)
        active = false;
    if (!active)
        return;
    transform = transform * slm::translate(slm::vec3(0.0f, -0.02f * frames, 0.0f));
    const float swing = std::cos(life);
    // The flutter goes into a copy; kept in transform it would add up from frame to frame.
    const slm::mat4 drawn = transform * slm::translate(slm::vec3(0.5f * swing, 0.0f, 0.0f)) *
                            slm::rotateZ(-0.3f * std::cos(2.0f * life)) * slm::rotateY(0.5f * swing);
    render::Graphics3D* graphics = core::engineGlobals->graphics3D;
    graphics->currentScope = 0xFFFF;
    sprite->render(graphics, &drawn, 0xFFFF);
}
