/*
 * Keeps a reference to its mesh until the box is destroyed.
 */
#include "Box.h"

Box::Box(core::Ref<render::Mesh> boxMesh, const slm::mat4& boxMatrix, int boxAppearanceIndex)
    : matrix(boxMatrix), mesh(boxMesh), appearanceIndex(boxAppearanceIndex) {}

Box::~Box() {
    mesh = nullptr;
}
