#pragma once

#include "core/Object.h"
#include "core/TypeName.h"
#include "render/Sprite3D.h"
#include "slm/mat4.h"

// One particle of the effect of a collected bone.
class Sparkle : public core::Object {
public:
    // Identity matrix, inactive, life 1.
    Sparkle();
    ~Sparkle() override;

    // Ages the sparkle by frames; one still alive is drawn with the sprite, shrinking
    // and fading with its life.
    void Render(render::Sprite3D* sprite, float frames);

    slm::mat4 matrix;
    bool active;
    // 1 at the start, falling below 0.
    float life;
};

MOVRA_TYPE_NAME(Sparkle, "class Sparkle")
