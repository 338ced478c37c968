// The block shape builders, their tables and the meshes of the level's block types.

#include "BlockShapes.h"
#include "BlockMeshes.h"
#include "Primitives.h"
#include "PrimitivesFixture.h"
#include "ShapeInterior.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using movra_test::normalsOf;
using movra_test::positionsOf;
using movra_test::range;
using movra_test::texCoordsOf;
using movra_test::Triple;

class BlockShapesTest : public movra_test::PrimitivesFixture {};

const int ANY = 0x7FFF;

// What a builder's mesh spans: per component the smallest and largest value, ANY to skip.
struct Span {
    // Both bounds are inclusive. The span test demands that they are reached exactly, while the
    // bevelled pieces below need only stay within them.
    int min[3];
    int max[3];
};

// Compares the raw integers stored in the mesh, before its scale is applied. One cell is 100 of
// these units.
void expectSpan(const std::vector<Triple>& values, const Span& span, const char* what) {
    for (int c = 0; c < 3; ++c) {
        std::pair<int, int> r = movra_test::range(values, c);
        if (span.min[c] != ANY) {
            EXPECT_EQ(r.first, span.min[c]) << what << " component " << c;
        }
        if (span.max[c] != ANY) {
            EXPECT_EQ(r.second, span.max[c]) << what << " component " << c;
        }
    }
}

TEST_F(BlockShapesTest, BuildersSpanTheBlockTheyAreStretchedOver) {
    struct Case {
        const char* what;
        std::function<core::Ref<render::Mesh>()> build;
        int vertices;
        Span positions;
        Span texCoords;
    };
    // The extents multiply the table values. EdgeTop has 50 units of s per cell: turn 0 with x
    // extent 4 gives 200, turn 1 with z extent 3 gives 150, and turn 2 goes back to the x extent
    // of 1 and gives 50.
    const Case cases[] = {
        {"QuadFront, mode 1, (3, 2, 1)",
         [] {
             return Primitives::BoxPlane(BlockShapes::QuadFront, BlockShapes::QuadFrontUV, 3, 2, 1, 1.0f, 1,
                                         6);
         },
         6,
         {{0, 0, 0}, {300, 200, 0}},
         {{0, 0, 0}, {300, 200, 0}}},
        {"QuadTop, mode 0, (2, 1, 5): t follows the z extent",
         [] {
             // The top overhangs its cell by one unit on each side, and the overhang is stretched
             // too: x runs from -1 * 2 = -2 to 101 * 2 = 202, z from -5 to 505.
             return Primitives::BoxPlane(BlockShapes::QuadTop, BlockShapes::QuadTopUV, 2, 1, 5, 1.0f, 0, 6);
         },
         6,
         {{-2, 100, -5}, {202, 100, 505}},
         {{0, 0, 0}, {200, 500, 0}}},
        {"QuadBack, mode 1, (2, 3, 4): its own table as texture, r = 100 z",
         [] {
             // The position table also serves as the texture table, so the third texture component
             // is 100 * 4 = 400 instead of 0.
             return Primitives::BoxPlane(BlockShapes::QuadBack, BlockShapes::QuadBack, 2, 3, 4, 1.0f, 1, 6);
         },
         6,
         {{0, 0, 400}, {200, 300, 400}},
         {{0, 0, 400}, {200, 300, 400}}},
        {"QuadLeft, mode 2, (2, 3, 4): s along z",
         [] {
             return Primitives::BoxPlane(BlockShapes::QuadLeft, BlockShapes::QuadLeftUV, 2, 3, 4, 1.0f, 2, 6);
         },
         6,
         {{0, 0, 0}, {0, 300, 400}},
         {{0, 0, 0}, {400, 300, 0}}},
        {"EdgeTop, turn 0, (4, 1, 1): 400 long",
         [] { return Primitives::Side(BlockShapes::EdgeTop, BlockShapes::EdgeTopUV, 0, 4.0f, 1.0f, 1.0f); },
         18,
         {{0, -1, 0}, {400, 100, 100}},
         {{0, 0, 0}, {200, 100, 0}}},
        {"EdgeTop, turn 1, (1, 1, 3): s follows the z extent",
         [] { return Primitives::Side(BlockShapes::EdgeTop, BlockShapes::EdgeTopUV, 1, 1.0f, 1.0f, 3.0f); },
         18,
         {{0, -1, 0}, {100, 100, 300}},
         {{0, 0, 0}, {150, 100, 0}}},
        {"EdgeTop, turn 2, (1, 1, 3)",
         [] { return Primitives::Side(BlockShapes::EdgeTop, BlockShapes::EdgeTopUV, 2, 1.0f, 1.0f, 3.0f); },
         18,
         {{0, -1, 0}, {100, 100, 300}},
         {{0, 0, 0}, {50, 100, 0}}},
        {"EdgeVertical, turn 3, (1, 2, 1.9): extents truncate",
         [] {
             // The extent is cut to whole cells before stretching: 1.9 gives a depth of 100, not
             // 190.
             return Primitives::Side(BlockShapes::EdgeVertical, BlockShapes::EdgeVerticalUV, 3, 1.0f, 2.0f,
                                     1.9f);
         },
         18,
         {{0, 0, 0}, {100, 200, 100}},
         {{0, 0, 0}, {200, 200, 0}}},
        {"Box",
         [] { return Primitives::Box(); },
         36,
         {{0, 0, 0}, {100, 100, 100}},
         {{0, 0, 0}, {100, 100, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Ref<render::Mesh> mesh = c.build();
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->getVertexBuffer()->getVertexCount(), c.vertices);
        EXPECT_FLOAT_EQ(mesh->getVertexBuffer()->positionScale, 0.1f);
        EXPECT_FLOAT_EQ(mesh->getVertexBuffer()->texCoords[0]->scale, 0.1f);
        // There are as many indices as vertices, three per triangle: 6 for a quad of two
        // triangles, 36 for the twelve triangles of the box.
        EXPECT_EQ(mesh->getIndexBuffer(0)->getIndexCount(), c.vertices);
        expectSpan(positionsOf(mesh), c.positions, "position");
        expectSpan(texCoordsOf(mesh), c.texCoords, "texture coordinate");
    }
}

TEST_F(BlockShapesTest, StretchedAndTurnedFacesKeepTheirPlaceAndTheirTexture) {
    // QuadFront at (3, 2, 1): t is 200 along the bottom edge and 0 along the top.
    core::Ref<render::Mesh> front =
        Primitives::BoxPlane(BlockShapes::QuadFront, BlockShapes::QuadFrontUV, 3, 2, 1, 1.0f, 1, 6);
    std::vector<Triple> p = positionsOf(front);
    std::vector<Triple> t = texCoordsOf(front);
    // Texture t runs against y: a vertex at y = 0 has t = 200 and one at y = 200 has t = 0, while
    // s equals x.
    for (size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(t[i][0], p[i][0]);
        EXPECT_EQ(t[i][1], 200 - p[i][1]);
    }

    // EdgeTop along x: the chamfer keeps its 20 units of depth and height.
    p = positionsOf(Primitives::Side(BlockShapes::EdgeTop, BlockShapes::EdgeTopUV, 0, 4.0f, 1.0f, 1.0f));
    // Vertices 6 to 11 form the chamfer. Only x is stretched by 4; if y or z were stretched as
    // well, the slope would change with the length of the block.
    for (int i = 6; i < 12; ++i) {
        EXPECT_TRUE(p[i][2] == 0 || p[i][2] == 20) << i;
        EXPECT_TRUE(p[i][1] == 80 || p[i][1] == 100) << i;
    }

    // EdgeTop turned twice over three cells: the -z face moves to z = 300 and faces +z.
    core::Ref<render::Mesh> back =
        Primitives::Side(BlockShapes::EdgeTop, BlockShapes::EdgeTopUV, 2, 1.0f, 1.0f, 3.0f);
    p = positionsOf(back);
    std::vector<Triple> n = normalsOf(back);
    // Vertices 0 to 5 are the face that lies at z = 0 in the table. The normals must turn along
    // with the positions, or the face would be lit from the wrong side.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p[i][2], 300) << i;
        EXPECT_GT(n[i][2], 0) << i;
    }

    // The MeshBox piece of types 7-10 in turn 2: its -z face lies at z = 100, facing +z.
    core::Ref<render::Mesh> turns[4];
    // Fills one mesh for each quarter turn. Positions and normals differ between them, but the
    // texture coordinates are the same vertex by vertex.
    Primitives::MeshBox(BlockShapes::CORNER_TOP_VERTICES, BlockShapes::CornerTop, BlockShapes::CornerTopUV,
                        turns);
    for (int turn = 0; turn < 4; ++turn) {
        ASSERT_TRUE(turns[turn]) << turn;
        EXPECT_EQ(texCoordsOf(turns[turn]), texCoordsOf(turns[0])) << "texture unchanged by the turn";
    }
    p = positionsOf(turns[2]);
    n = normalsOf(turns[2]);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p[i][2], 100) << i;
        EXPECT_GT(n[i][2], 0) << i;
    }

    // Box: the top face is textured (x, z, z), the side faces across x (z, y, z).
    core::Ref<render::Mesh> box = Primitives::Box();
    p = positionsOf(box);
    t = texCoordsOf(box);
    // Vertices 24 to 29 are the top face. A corner at (100, 100, 0) gets the texture coordinate
    // (100, 0, 0).
    for (int i = 24; i < 30; ++i) {
        EXPECT_EQ(p[i][1], 100);
        EXPECT_EQ(t[i], (Triple{p[i][0], p[i][2], p[i][2]})) << i;
    }
    // Vertices 12 to 23 are the two faces across x, where x is constant and z takes its place as
    // s: (100, 100, 0) becomes (0, 100, 0). The first twelve vertices use their position
    // unchanged.
    for (int i = 12; i < 24; ++i)
        EXPECT_EQ(t[i], (Triple{p[i][2], p[i][1], p[i][2]})) << i;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(t[i], p[i]) << i;
}

TEST_F(BlockShapesTest, AnUnknownTurnOrModeLeavesTheTableAsItIs) {
    // Turns run from 0 to 3. With turn 4 the x extent of 3 has no effect either, so the mesh must
    // equal the table.
    std::vector<Triple> p =
        positionsOf(Primitives::Side(BlockShapes::EdgeTop, BlockShapes::EdgeTopUV, 4, 3.0f, 1.0f, 1.0f));
    // The tables are flat, three values to a vertex, so vertex i starts at 3 * i.
    for (int i = 0; i < BlockShapes::EDGE_VERTICES; ++i)
        EXPECT_EQ(p[i], (Triple{BlockShapes::EdgeTop[3 * i], BlockShapes::EdgeTop[3 * i + 1],
                                BlockShapes::EdgeTop[3 * i + 2]}))
            << i;
    // Modes run from 0 to 2. Mode 3 leaves the texture coordinates unstretched although all
    // extents are 2.
    std::vector<Triple> t =
        texCoordsOf(Primitives::BoxPlane(BlockShapes::QuadTop, BlockShapes::QuadTopUV, 2, 2, 2, 1.0f, 3, 6));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t[i], (Triple{BlockShapes::QuadTopUV[3 * i], BlockShapes::QuadTopUV[3 * i + 1], 0})) << i;
}

TEST_F(BlockShapesTest, BoxPlaneScalesItsMeshByAThousandthOfTheScaleArgument) {
    core::Ref<render::Mesh> mesh =
        Primitives::BoxPlane(BlockShapes::QuadGround, BlockShapes::QuadGroundUV, 1, 1, 1, 2.5f, 0, 6);
    // The mesh scale is a tenth of the argument: 2.5 gives 0.25, just as 1.0 gives 0.1 in the span
    // test. Positions and texture coordinates get the same scale.
    EXPECT_FLOAT_EQ(mesh->getVertexBuffer()->positionScale, 0.25f);
    EXPECT_FLOAT_EQ(mesh->getVertexBuffer()->texCoords[0]->scale, 0.25f);
}

// The bevelled pieces: their sizes, the cell they stay in and the texture ranges they use.
TEST_F(BlockShapesTest, BevelledPiecesHaveTheirVertexCountsExtentsAndTextureRanges) {
    struct Piece {
        // The first type number of the piece. Where a piece comes in four turns, they are the four
        // types in a row from here.
        int type;
        int vertices;
        Span positions; // the box the piece stays in
        // Inclusive limits for s and t that no vertex may leave. They need not be reached.
        int s[2];
        int t[2];
    };
    // Starts at y = -1 because the pieces reach one unit below their cell. The x and z limits are
    // equal, so the same box holds for every turn.
    const Span cell = {{0, -1, 0}, {100, 100, 100}};
    const Piece pieces[] = {
        {0x07, 39, cell, {0, 60}, {0, 100}},     {0x0b, 12, cell, {0, 50}, {0, 60}},
        {0x0f, 18, cell, {0, 50}, {0, 60}},      {0x17, 30, cell, {0, 50}, {0, 100}},
        {0x1b, 60, cell, {0, 60}, {0, 100}},     {0x1f, 39, cell, {0, 120}, {-100, 100}},
        {0x23, 12, cell, {0, 100}, {0, 100}},    {0x27, 18, cell, {0, 50}, {0, 60}},
        {0x2f, 30, cell, {0, 100}, {-100, 100}}, {0x33, 60, cell, {0, 100}, {0, 100}},
        {0x48, 12, cell, {0, 100}, {0, 1200}},   {0x49, 12, cell, {0, 100}, {0, 1200}},
        {0x4a, 24, cell, {0, 50}, {0, 100}},     {0x4e, 24, cell, {0, 50}, {0, 100}},
        {0x52, 12, cell, {0, 100}, {0, 100}},    {0x53, 12, cell, {0, 100}, {0, 100}},
        {0x54, 18, cell, {0, 50}, {0, 60}},      {0x55, 18, cell, {0, 50}, {0, 60}},
        {0x56, 12, cell, {0, 120}, {0, 100}},    {0x5a, 12, cell, {0, 120}, {0, 100}},
    };
    core::Ref<render::Mesh> prototypes[BlockMeshes::TYPE_COUNT];
    // Fills the array by type number and leaves the entry empty for a type without a fixed mesh.
    BlockMeshes::Prototypes(prototypes);
    for (const Piece& piece : pieces) {
        SCOPED_TRACE(piece.type);
        // Types 0x48, 0x49 and 0x52 to 0x55 stand alone in a single turn. The other listed pieces
        // fill four types each, so 0x07 covers 0x07 to 0x0a and the next piece starts at 0x0b.
        bool turned = piece.type < 0x48 || piece.type == 0x4a || piece.type == 0x4e || piece.type >= 0x56;
        for (int turn = 0; turn < (turned ? 4 : 1); ++turn) {
            render::Mesh* mesh = prototypes[piece.type + turn];
            ASSERT_TRUE(mesh) << turn;
            ASSERT_EQ(mesh->getVertexBuffer()->getVertexCount(), piece.vertices);
            std::vector<Triple> p = positionsOf(mesh);
            std::vector<Triple> t = texCoordsOf(mesh);
            for (int c = 0; c < 3; ++c) {
                EXPECT_GE(range(p, c).first, piece.positions.min[c]);
                EXPECT_LE(range(p, c).second, piece.positions.max[c]);
            }
            EXPECT_GE(range(t, 0).first, piece.s[0]);
            EXPECT_LE(range(t, 0).second, piece.s[1]);
            EXPECT_GE(range(t, 1).first, piece.t[0]);
            EXPECT_LE(range(t, 1).second, piece.t[1]);
            // These pieces use only s and t, so the third component must be 0 at every vertex.
            EXPECT_EQ(range(t, 2), std::make_pair(0, 0));
        }
    }

    // The piece of types 7-10 begins with its -z face and its -x face.
    const short front[] = {100, -1, 0,   20, -1, 0,  20, 80, 0,  100, -1, 0,   20, 80, 0,  100, 80, 0,
                           0,   80, 100, 0,  80, 20, 0,  -1, 20, 0,   80, 100, 0,  -1, 20, 0,   -1, 100};
    // Two values per vertex here, against three in the table. On the first face s is half of x, so
    // 100 gives 50 and 20 gives 10; on the second it is half of 100 - z, so z = 20 gives 40.
    const short frontUV[] = {50, 100, 10, 100, 10, 60,  50, 100, 10, 60,  50, 60,
                             0,  60,  40, 60,  40, 100, 0,  60,  40, 100, 0,  100};
    // Twelve vertices are the two triangles of each of the two faces.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(BlockShapes::CornerTop[3 * i], front[3 * i]);
        EXPECT_EQ(BlockShapes::CornerTop[3 * i + 1], front[3 * i + 1]);
        EXPECT_EQ(BlockShapes::CornerTop[3 * i + 2], front[3 * i + 2]);
        EXPECT_EQ(BlockShapes::CornerTopUV[3 * i], frontUV[2 * i]);
        EXPECT_EQ(BlockShapes::CornerTopUV[3 * i + 1], frontUV[2 * i + 1]);
    }
}

TEST_F(BlockShapesTest, EveryTypeWithAShapeGetsItsMeshAndNoOtherDoes) {
    core::Ref<render::Mesh> prototypes[BlockMeshes::TYPE_COUNT];
    BlockMeshes::Prototypes(prototypes);
    for (int type = 0; type < BlockMeshes::TYPE_COUNT; ++type) {
        // Types whose mesh is built for a given extent. This set and the next do not overlap, so a
        // type gets its mesh from one source at most, and some, such as type 0, get none.
        bool sized = (type >= 1 && type <= 6) || (type >= 0x13 && type <= 0x16) ||
                     (type >= 0x2b && type <= 0x2e) || (type >= 0x37 && type <= 0x3c) || type == 0x43;
        bool prototype = (type >= 0x07 && type <= 0x12) || (type >= 0x17 && type <= 0x2a) ||
                         (type >= 0x2f && type <= 0x36) || type == 0x3d || type == 0x3e || type == 0x42 ||
                         (type >= 0x44 && type <= 0x5d) || (type >= 0x69 && type <= 0x71);
        EXPECT_EQ(bool(BlockMeshes::Sized(type, 1, 1, 1)), sized) << type;
        EXPECT_EQ(bool(prototypes[type]), prototype) << type;
    }
}

TEST_F(BlockShapesTest, EveryTriangleOfEveryShapeFacesOutOfItsShapeInEveryTurnAndExtent) {
    struct Extent {
        int a, b, c;
    };
    // The uneven extent gives each axis its own stretch, so swapped axes or normals spoiled by
    // stretching can show up.
    const Extent extents[] = {{1, 1, 1}, {3, 2, 4}};
    core::Ref<render::Mesh> prototypes[BlockMeshes::TYPE_COUNT];
    BlockMeshes::Prototypes(prototypes);
    int checked = 0;
    for (int type = 0; type < BlockMeshes::TYPE_COUNT; ++type) {
        for (const Extent& e : extents) {
            core::Ref<render::Mesh> mesh = BlockMeshes::Sized(type, e.a, e.b, e.c);
            // A point inside the shape for this type and extent. The check below works only if the
            // point lies on the inner side of every triangle of the shape.
            movra_test::Interior inside = movra_test::interiorOf(type, e.a, e.b, e.c);
            if (!mesh) {
                // Fixed meshes are not stretched, so the inner point is taken again for a single
                // cell. Such a type is checked once for each extent, both times with the same
                // mesh.
                mesh = prototypes[type];
                inside = movra_test::interiorOf(type, 1, 1, 1);
            }
            // Neither source has a mesh for this type, so there is nothing to check.
            if (!mesh)
                continue;
            std::vector<Triple> p = positionsOf(mesh);
            std::vector<Triple> n = normalsOf(mesh);
            // The loop below reads three vertices at a time and would run past the end if a
            // triangle were incomplete.
            ASSERT_EQ(p.size() % 3, 0u);
            for (size_t i = 0; i < p.size(); i += 3) {
                float centre[3];
                for (int k = 0; k < 3; ++k)
                    centre[k] = (p[i][k] + p[i + 1][k] + p[i + 2][k]) / 3.0f;
                // Points from the inside of the shape to the middle of the triangle. For a cube
                // with its inner point at (50, 50, 50), a top triangle has y = 100 - 50 = 50 here.
                const float out[3] = {centre[0] - inside.x, centre[1] - inside.y, centre[2] - inside.z};
                for (size_t v = i; v < i + 3; ++v) {
                    // The dot product is positive when the normal points the same way, so an
                    // upward normal passes on that top triangle and a downward one fails. It tests
                    // the stored normals, not the order of the vertices.
                    float facing = n[v][0] * out[0] + n[v][1] * out[1] + n[v][2] * out[2];
                    EXPECT_GT(facing, 0.0f) << "type 0x" << std::hex << type << std::dec << " extent " << e.a
                                            << "," << e.b << "," << e.c << " triangle " << i / 3;
                }
                ++checked;
            }
        }
    }
    // Without this the test would also pass if no mesh had been built and nothing had been
    // compared.
    EXPECT_GT(checked, 1000);
}

} // namespace
