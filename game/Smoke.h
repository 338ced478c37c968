#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/TypeName.h"
#include "render/Sprite3D.h"
#include "slm/mat4.h"

// One puff of dust. The player keeps a pool of them; a puff ages, spins and drifts
// in the same call that draws it, through the sprite all puffs share.
class Smoke : public core::Object {
public:
    // Identity transform, life 2.0, inactive.
    Smoke();
    ~Smoke() override;

    // Ages the puff by frames; a puff whose life has run out goes inactive and is not
    // drawn. Otherwise sets the shared sprite's scale and alpha from the life, spins
    // the puff about its z axis, drifts it along that axis and draws it.
    void Render(core::Ref<render::Sprite3D> sprite, float frames);

    slm::mat4 transform;
    bool active;
    float life;
};

MOVRA_TYPE_NAME(Smoke, "class Smoke")
