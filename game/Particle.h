#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/TypeName.h"
#include "render/Sprite3D.h"
#include "slm/mat4.h"

// One piece of the confetti shown after the finish. The player keeps a pool of
// them; a piece ages and falls in the same call that draws it, through the sprite
// all pieces share.
class Particle : public core::Object {
public:
    // Identity transform, life 8.0, inactive.
    Particle();
    ~Particle() override;

    // Ages the piece by frames (it goes inactive when its life runs out); an active
    // piece falls 0.02 a frame and is drawn with a flutter that follows its life.
    void Render(core::Ref<render::Sprite3D> sprite, float frames);

    slm::mat4 transform;
    bool active;
    float life;
};

MOVRA_TYPE_NAME(Particle, "class Particle")
