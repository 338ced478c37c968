#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "render/Sprite3D.h"
#include "slm/mat4.h"

// A full-screen black sprite whose alpha rises, holds and falls again. Its owner
// starts it by writing the fields (alpha 0, speed 255, direction +1, hold 0.3,
// active, no peak) and draws the sprite at matrix while it is active.
class Fade : public core::Object {
public:
    Fade();
    ~Fade() override;

    // Advances an active fade by dt seconds; an inactive one is left untouched.
    void Update(float dt);

    core::Ref<render::Sprite3D> sprite;
    // 0 to 255.
    float alpha;
    // Alpha change per second.
    int speed;
    slm::mat4 matrix;
    // +1 rising, -1 falling.
    int direction;
    // Seconds to stay at full alpha before falling.
    float hold;
    bool active;
    // Set from the end of the hold until the fade ends.
    bool peak;

private:
    Fade(const Fade&) = delete;
    Fade& operator=(const Fade&) = delete;
};
