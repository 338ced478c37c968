/*
 * Holds one mesh, visible from the start; Part::New fills in endZ afterwards.
 */
#include "PartMesh.h"

PartMesh::PartMesh(core::Ref<render::Mesh> partMesh) : visible(true), mesh(partMesh), endZ(0) {}

PartMesh::~PartMesh() {
    mesh = nullptr;
}
