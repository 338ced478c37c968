/*
 * Starts a bone active and plain, with identity matrices and zeroed cell.
 */
#include "Bone.h"

Bone::Bone()
    : matrix(1.0f), shadowMatrix(1.0f), cellX(0), cellY(0), cellZ(0), golden(0), spinPhase(0.0f),
      active(true) {}

Bone::~Bone() {}
