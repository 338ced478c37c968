#pragma once

#include "core/Ref.h"
#include "core/String.h"
#include "render/Group.h"
#include "render/Light.h"
#include "render/Mesh.h"
#include "render/World.h"

// Loading a scene file as a World and picking typed children out of a group by
// index. Each look-up answers null for a missing group, an index outside the
// group's children or a child of another class; a mesh found is moved to the origin.

// The first object the file holds, when it is a World; null otherwise.
core::Ref<render::World> LoadWorld(const core::String& name);
core::Ref<render::Mesh> GetChildMesh(render::Group* group, int index);
core::Ref<render::Light> GetChildLight(render::Group* group, int index);
// The first child of the group's child at index, when that child is a group.
core::Ref<render::Mesh> GetChildGroupMesh(render::Group* group, int index);
