#pragma once

#include "core/Ref.h"
#include "render/Mesh.h"

// The meshes of the level map's block types, built by the Primitives shape builders
// from the tables of BlockShapes and SlopeShapes: the sized mesh of one block, and the
// one-cell prototypes that every block of a type shares.
class BlockMeshes {
public:
    // Type codes 0x00 to 0x73.
    enum { TYPE_COUNT = 0x74 };

    // The mesh of a block of the type stretched over its extent in cells; null for a
    // type that is drawn with a prototype or not at all.
    static core::Ref<render::Mesh> Sized(int type, int sx, int sy, int sz);
    // Fills prototypes[type] for every type built from the shape tables. The other
    // entries, the obstacle types among them, are left as they are.
    static void Prototypes(core::Ref<render::Mesh>* prototypes);
};
