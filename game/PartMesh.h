#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "core/TypeName.h"
#include "render/Mesh.h"

// One merged mesh of a Part.
class PartMesh : public core::Object {
public:
    PartMesh(core::Ref<render::Mesh> mesh);
    ~PartMesh() override;

    bool visible;
    core::Ref<render::Mesh> mesh;
    // trunc(largest z of the geometry + 3); hidden once the dog is beyond endZ + 3.
    int endZ;
};

MOVRA_TYPE_NAME(PartMesh, "class PartMesh")
