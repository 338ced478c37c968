/*
 * Turns numeric block types into meshes, using tables that pair each type with its shape data and
 * the builder's parameters. There are two routes: Sized builds one mesh stretched to a given
 * extent, and Prototypes fills an array, indexed by type, with pieces of fixed size. No type is
 * served by both, so a caller needs the route that fits the type. A new shape usually means one
 * more table row, with a type number that no other row or run of four covers.
 */
#include "BlockMeshes.h"

#include "BlockShapes.h"
#include "Primitives.h"

namespace {

// A sized face: BoxPlane over the block's extent.
struct SizedPlane {
    int type;
    const short* positions;
    const short* texCoords;
    // Passed on to BoxPlane: 0 in the rows for top, bottom and ground, 1 for front and back, 2 for
    // left and right.
    int mode;
};

const SizedPlane SIZED_PLANES[] = {
    {0x01, BlockShapes::QuadTop, BlockShapes::QuadTopUV, 0},
    {0x02, BlockShapes::QuadFront, BlockShapes::QuadFrontUV, 1},
    {0x03, BlockShapes::QuadLeft, BlockShapes::QuadLeftUV, 2},
    {0x04, BlockShapes::QuadRight, BlockShapes::QuadRightUV, 2},
    {0x05, BlockShapes::QuadBottom, BlockShapes::QuadBottomUV, 0},
    {0x06, BlockShapes::QuadBack, BlockShapes::QuadBack, 1},
    {0x43, BlockShapes::QuadGround, BlockShapes::QuadGroundUV, 0},
};

// A sized edge: Side, turned by type - first.
struct SizedEdge {
    // First of four consecutive types that share the shape; 0x15 in the row starting at 0x13 is
    // turn 2.
    int first;
    const short* positions;
    const short* texCoords;
};

// The runs are 0x13 to 0x16, 0x2b to 0x2e and 0x37 to 0x3a. They do not overlap, so the order of
// the rows does not matter.
const SizedEdge SIZED_EDGES[] = {
    {0x13, BlockShapes::EdgeTop, BlockShapes::EdgeTopUV},
    {0x2b, BlockShapes::EdgeBottom, BlockShapes::EdgeBottomUV},
    {0x37, BlockShapes::EdgeVertical, BlockShapes::EdgeVerticalUV},
};

// A piece in four turns, for the types first to first + 3.
struct TurnedPiece {
    // Also the index of the first of the four array slots that the piece takes.
    int first;
    const short* positions;
    const short* texCoords;
    // These pieces differ in size, so each row carries its own count; the sized faces are all
    // quads and need none.
    unsigned int vertices;
};

// Each row takes up four type numbers, so two values of first must lie at least 4 apart. The gaps
// belong to other tables: 0x13 to 0x16, for example, are sized edges.
const TurnedPiece TURNED_PIECES[] = {
    {0x07, BlockShapes::CornerTop, BlockShapes::CornerTopUV, BlockShapes::CORNER_TOP_VERTICES},
    {0x0b, BlockShapes::InnerCornerTop, BlockShapes::InnerCornerTopUV,
     BlockShapes::INNER_CORNER_TOP_VERTICES},
    {0x0f, BlockShapes::InnerCornersTop, BlockShapes::InnerCornersTopUV,
     BlockShapes::INNER_CORNERS_TOP_VERTICES},
    {0x17, BlockShapes::RidgeTop, BlockShapes::RidgeTopUV, BlockShapes::RIDGE_TOP_VERTICES},
    {0x1b, BlockShapes::RidgeEndTop, BlockShapes::RidgeEndTopUV, BlockShapes::RIDGE_END_TOP_VERTICES},
    {0x1f, BlockShapes::CornerBottom, BlockShapes::CornerBottomUV, BlockShapes::CORNER_BOTTOM_VERTICES},
    {0x23, BlockShapes::InnerCornerBottom, BlockShapes::InnerCornerBottomUV,
     BlockShapes::INNER_CORNER_BOTTOM_VERTICES},
    {0x27, BlockShapes::NotchBottom, BlockShapes::NotchBottomUV, BlockShapes::NOTCH_BOTTOM_VERTICES},
    {0x2f, BlockShapes::RidgeBottom, BlockShapes::RidgeBottomUV, BlockShapes::RIDGE_BOTTOM_VERTICES},
    {0x33, BlockShapes::RidgeEndBottom, BlockShapes::RidgeEndBottomUV,
     BlockShapes::RIDGE_END_BOTTOM_VERTICES},
    {0x4a, BlockShapes::EdgeTopInnerLeft, BlockShapes::EdgeTopInnerLeftUV,
     BlockShapes::EDGE_TOP_INNER_LEFT_VERTICES},
    {0x4e, BlockShapes::EdgeTopInnerRight, BlockShapes::EdgeTopInnerRightUV,
     BlockShapes::EDGE_TOP_INNER_RIGHT_VERTICES},
    {0x56, BlockShapes::WallInnerCornerBack, BlockShapes::WallInnerCornerBackUV,
     BlockShapes::WALL_INNER_CORNER_BACK_VERTICES},
    {0x5a, BlockShapes::WallInnerCornerFront, BlockShapes::WallInnerCornerFrontUV,
     BlockShapes::WALL_INNER_CORNER_FRONT_VERTICES},
};

// A one-cell piece: BoxPlane with multipliers 1, 1, 1 and mode 0.
struct PlanePiece {
    // One row is one type and one slot, without turns.
    int type;
    const short* positions;
    const short* texCoords;
    unsigned int vertices;
};

// Rows may share positions and differ only in texture coordinates: 0x44 to 0x47 are the ground
// quad with four different decals. The count has to belong to the positions in the same row.
const PlanePiece PLANE_PIECES[] = {
    {0x44, BlockShapes::QuadGround, BlockShapes::GroundDecal0UV, BlockShapes::QUAD_VERTICES},
    {0x45, BlockShapes::QuadGround, BlockShapes::GroundDecal1UV, BlockShapes::QUAD_VERTICES},
    {0x46, BlockShapes::QuadGround, BlockShapes::GroundDecal2UV, BlockShapes::QUAD_VERTICES},
    {0x47, BlockShapes::QuadGround, BlockShapes::GroundDecal3UV, BlockShapes::QUAD_VERTICES},
    {0x48, BlockShapes::FrontCutLeft, BlockShapes::FrontCutLeftUV, BlockShapes::FRONT_CUT_LEFT_VERTICES},
    {0x49, BlockShapes::FrontCutRight, BlockShapes::FrontCutRightUV, BlockShapes::FRONT_CUT_RIGHT_VERTICES},
    {0x52, BlockShapes::SideWalls, BlockShapes::SideWallsUV, BlockShapes::SIDE_WALLS_VERTICES},
    {0x53, BlockShapes::SideWallsLow, BlockShapes::SideWallsLowUV, BlockShapes::SIDE_WALLS_LOW_VERTICES},
    {0x54, BlockShapes::TopCutDiagonal, BlockShapes::TopCutDiagonalUV,
     BlockShapes::TOP_CUT_DIAGONAL_VERTICES},
    {0x55, BlockShapes::TopCutAntiDiagonal, BlockShapes::TopCutAntiDiagonalUV,
     BlockShapes::TOP_CUT_ANTI_DIAGONAL_VERTICES},
    {0x69, BlockShapes::QuadBackInset, BlockShapes::BackInsetUV, BlockShapes::QUAD_VERTICES},
    {0x6a, BlockShapes::QuadBackInset, BlockShapes::BackInsetLowerUV, BlockShapes::QUAD_VERTICES},
    {0x6b, BlockShapes::QuadBackInsetTall, BlockShapes::BackInsetTallUV, BlockShapes::QUAD_VERTICES},
    {0x6c, BlockShapes::QuadRightInset, BlockShapes::RightInsetUV, BlockShapes::QUAD_VERTICES},
    {0x6d, BlockShapes::QuadRightInset, BlockShapes::RightInsetLowerUV, BlockShapes::QUAD_VERTICES},
    {0x6e, BlockShapes::QuadRightInsetTall, BlockShapes::RightInsetTallUV, BlockShapes::QUAD_VERTICES},
    {0x6f, BlockShapes::QuadLeftInset, BlockShapes::LeftInsetUV, BlockShapes::QUAD_VERTICES},
    {0x70, BlockShapes::QuadLeftInset, BlockShapes::LeftInsetLowerUV, BlockShapes::QUAD_VERTICES},
    {0x71, BlockShapes::QuadLeftInsetTall, BlockShapes::LeftInsetTallUV, BlockShapes::QUAD_VERTICES},
};

} // namespace

// Searches the faces, then the edges, then the two slopes, and returns null for any other type, so
// the caller has to check. Type 0x2d with extent 2, 1, 4 misses the faces, falls in the edge run
// starting at 0x2b and becomes turn 2 with the extent as floats.
core::Ref<render::Mesh> BlockMeshes::Sized(int type, int sx, int sy, int sz) {
    for (const SizedPlane& plane : SIZED_PLANES)
        if (plane.type == type)
            return Primitives::BoxPlane(plane.positions, plane.texCoords, sx, sy, sz, 1.0f, plane.mode,
                                        BlockShapes::QUAD_VERTICES);
    // The upper bound is exclusive, which keeps the turn passed to Side between 0 and 3.
    for (const SizedEdge& edge : SIZED_EDGES)
        if (type >= edge.first && type < edge.first + 4)
            return Primitives::Side(edge.positions, edge.texCoords, type - edge.first, static_cast<float>(sx),
                                    static_cast<float>(sy), static_cast<float>(sz));
    // The slopes have builders of their own that need nothing but the extent, so they have no
    // table row.
    if (type == 0x3b)
        return Primitives::Slope(sx, sy, sz);
    if (type == 0x3c)
        return Primitives::GSlope(sx, sy, sz);
    return nullptr;
}

// The array is indexed by type and the highest one written is 0x71, so it needs at least 0x72
// (114) entries. Slots of the types that Sized builds are left untouched.
void BlockMeshes::Prototypes(core::Ref<render::Mesh>* prototypes) {
    // MeshBox receives the address of the first slot and not a single mesh: the row for 0x07
    // covers slots 0x07 to 0x0a.
    for (const TurnedPiece& piece : TURNED_PIECES)
        Primitives::MeshBox(piece.vertices, piece.positions, piece.texCoords, prototypes + piece.first);
    // These three come from builders without parameters, so their types appear only here.
    prototypes[0x3d] = Primitives::BSlope();
    prototypes[0x3e] = Primitives::GBSlope();
    prototypes[0x42] = Primitives::Box();
    for (const PlanePiece& piece : PLANE_PIECES)
        prototypes[piece.type] =
            Primitives::BoxPlane(piece.positions, piece.texCoords, 1, 1, 1, 1.0f, 0, piece.vertices);
}
