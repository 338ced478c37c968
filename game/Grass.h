#pragma once

#include "core/Object.h"
#include "core/TypeName.h"
#include "slm/mat4.h"

// One grass tuft of the level.
class Grass : public core::Object {
public:
    // Stores the matrix and draws the variant at random.
    explicit Grass(const slm::mat4& matrix);
    ~Grass() override;

    slm::mat4 matrix;
    // 0 to 3: which of the level's grass sprites is drawn.
    int variant;
};

MOVRA_TYPE_NAME(Grass, "class Grass")
