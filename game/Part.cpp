/*
 * Collects the meshes of one stretch of the level and retires them as the dog runs towards larger
 * z. New derives two thresholds from a mesh's z extent, switchZ for the whole Part and endZ for
 * the single mesh; Update compares the dog's z with them, and Render draws what is still visible.
 */
#include "Part.h"

#include "core/EngineGlobals.h"
#include "render/Graphics3D.h"

namespace {

// Truncation toward zero of a value that may lie beyond the 32-bit range.
int truncate(float value) {
    // Casting a float beyond the int range is undefined, so it is clamped; NaN fails both
    // comparisons and ends as the lowest int.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return value > 0.0f ? 2147483647 : -2147483647 - 1;
    return static_cast<int>(value);
}

} // namespace

Part::Part() : active(false), switchZ(1000) {}

Part::~Part() {
    meshes.clear();
}

void Part::New(core::Ref<render::Mesh> mesh) {
    core::Ref<PartMesh> partMesh = new ("Part::New", __LINE__) PartMesh(mesh);
    float min[3], max[3];
    mesh->getBoundingBox(min, max, nullptr);
    const float mz = mesh->transform.m[14];
    // A lowest z of 40.5 at translation 0 gives 48; the smallest candidate wins, and switchZ never
    // rises above its initial 1000.
    const int candidate = truncate(min[2] + 8.0f + mz);
    if (candidate < switchZ)
        switchZ = candidate;
    partMesh->endZ = truncate(max[2] + 3.0f + mz);
    meshes.push_back(partMesh);
}

bool Part::Update(const slm::vec3& position) {
    for (int i = 0; i < meshes.size; ++i) {
        PartMesh* partMesh = meshes[i];
        // A second margin of 3 on top of the one in endZ: a largest z of 56.2 gives endZ 59,
        // hidden beyond 62.
        if (partMesh->visible && static_cast<float>(partMesh->endZ) + 3.0f < position.z)
            partMesh->visible = false;
    }
    if (static_cast<float>(switchZ) < position.z) {
        active = false;
        return true;
    }
    return false;
}

void Part::Render() {
    render::Graphics3D* graphics = core::engineGlobals->graphics3D;
    for (int i = 0; i < meshes.size; ++i) {
        PartMesh* partMesh = meshes[i];
        if (!partMesh->visible)
            continue;
        graphics->currentScope = 0xFFFF;
        partMesh->mesh->render(graphics, &partMesh->mesh->transform, 0xFFFF);
    }
}
