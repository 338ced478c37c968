#pragma once

#include "PartMesh.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/TypeName.h"
#include "core/Vector.h"
#include "render/Mesh.h"
#include "slm/vec3.h"

// The merged meshes of one window of consecutive blocks, one per appearance in
// increasing order. One Part is drawn at a time; it hands over to the next one once
// the dog passes switchZ.
class Part : public core::Object {
public:
    // Not active, switchZ 1000, no meshes.
    Part();
    ~Part() override;

    // Appends the mesh as a visible PartMesh and lowers switchZ to 8 beyond the
    // mesh's lowest z.
    void New(core::Ref<render::Mesh> mesh);
    // Hides the meshes the dog has passed; true, and no longer active, once the dog's
    // z is beyond switchZ.
    bool Update(const slm::vec3& position);
    // Draws the visible meshes at their own transforms.
    void Render();

    bool active;
    int switchZ;
    core::Vector<core::Ref<PartMesh>> meshes;

private:
    Part(const Part&) = delete;
    Part& operator=(const Part&) = delete;
};

MOVRA_TYPE_NAME(Part, "class Part")
