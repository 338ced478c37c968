#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/TypeName.h"
#include "render/Mesh.h"
#include "slm/mat4.h"

// One placed block of a level map, kept from loading until it is merged into a Part.
class Box : public core::Object {
public:
    Box(core::Ref<render::Mesh> mesh, const slm::mat4& matrix, int appearanceIndex);
    ~Box() override;

    // The translation to the block's cell.
    slm::mat4 matrix;
    // Built for this block, or a prototype shared with other boxes.
    core::Ref<render::Mesh> mesh;
    // 0 to 5: the level appearance; blocks are merged per appearance.
    int appearanceIndex;
};

MOVRA_TYPE_NAME(Box, "class Box")
