// The ramps: stretched over their extent, with the ramp's left edge textured by its width.

#include "SlopeShapes.h"
#include "Primitives.h"
#include "PrimitivesFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using movra_test::positionsOf;
using movra_test::range;
using movra_test::texCoordsOf;
using movra_test::Triple;

class SlopeShapesTest : public movra_test::PrimitivesFixture {};

// The ramp is vertices 0-5; its left edge is x = 20 (and its right edge the greatest x below the side).
TEST_F(SlopeShapesTest, SlopesStretchOverTheirExtentAndTextureTheLeftEdgeByTheWidth) {
    struct Case {
        const char* what;
        std::function<core::Ref<render::Mesh>()> build;
        int rampX[2];  // left and right edge of the ramp
        int sides[2];  // x of the outer sides
        int rampTop;   // y at the far end of the ramp
        int depth;     // z of the far end
        int skirt;     // lowest y
        int leftEdgeS; // s on the ramp's left edge
        int rampT[2];  // t range on the ramp
    };
    const Case cases[] = {
        {"Slope (1, 1, 1) keeps every x",
         [] { return Primitives::Slope(1, 1, 1); },
         {20, 80},
         {0, 100},
         100,
         100,
         -20,
         20,
         {0, 50}},
        {"Slope (3, 1, 1) widens to the right",
         [] { return Primitives::Slope(3, 1, 1); },
         {20, 280},
         {0, 300},
         100,
         100,
         -20,
         120,
         {0, 50}},
        {"Slope (1, 2, 3) rises to 200 over 300",
         [] { return Primitives::Slope(1, 2, 3); },
         {20, 80},
         {0, 100},
         200,
         300,
         -40,
         20,
         {0, 100}},
        {"GSlope (1, 1, 1) is two cells long",
         [] { return Primitives::GSlope(1, 1, 1); },
         {20, 80},
         {0, 100},
         100,
         200,
         -20,
         20,
         {0, 50}},
        {"GSlope (2, 1, 2)",
         [] { return Primitives::GSlope(2, 1, 2); },
         {20, 180},
         {0, 200},
         100,
         400,
         -20,
         70,
         {0, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Ref<render::Mesh> mesh = c.build();
        ASSERT_EQ(mesh->getVertexBuffer()->getVertexCount(), 24);
        EXPECT_FLOAT_EQ(mesh->getVertexBuffer()->positionScale, 0.1f);
        std::vector<Triple> p = positionsOf(mesh);
        std::vector<Triple> t = texCoordsOf(mesh);
        std::vector<Triple> ramp(p.begin(), p.begin() + 6);
        std::vector<Triple> rampUV(t.begin(), t.begin() + 6);
        EXPECT_EQ(range(ramp, 0), std::make_pair(c.rampX[0], c.rampX[1]));
        EXPECT_EQ(range(p, 0), std::make_pair(c.sides[0], c.sides[1]));
        EXPECT_EQ(range(ramp, 1), std::make_pair(0, c.rampTop));
        EXPECT_EQ(range(p, 2), std::make_pair(0, c.depth));
        EXPECT_EQ(range(p, 1).first, c.skirt);
        EXPECT_EQ(range(rampUV, 1), std::make_pair(c.rampT[0], c.rampT[1]));
        for (int i = 0; i < 6; ++i) {
            // The ramp rises evenly: y / height = z / depth.
            EXPECT_EQ(p[i][1] * c.depth, p[i][2] * c.rampTop) << i;
            if (p[i][0] == 20)
                EXPECT_EQ(t[i][0], c.leftEdgeS) << "left edge, vertex " << i;
            else
                EXPECT_EQ(t[i][0], 10) << "right edge, vertex " << i;
        }
    }
}

TEST_F(SlopeShapesTest, OnlyValuesRightOfXTwentyMoveWhenTheRampWidens) {
    // s = 40 marks exactly the ramp's left edge.
    for (int i = 0; i < SlopeShapes::SLOPE_VERTICES; ++i)
        EXPECT_EQ(SlopeShapes::SlopeUV[3 * i] == 40, SlopeShapes::SlopeTable[3 * i] == 20 && i < 6) << i;
    std::vector<Triple> one = positionsOf(Primitives::Slope(1, 1, 1));
    std::vector<Triple> four = positionsOf(Primitives::Slope(4, 1, 1));
    for (int i = 0; i < SlopeShapes::SLOPE_VERTICES; ++i) {
        int x = SlopeShapes::SlopeTable[3 * i];
        EXPECT_EQ(one[i][0], x) << i;
        EXPECT_EQ(four[i][0], x > 20 ? x + 300 : x) << i;
    }
}

TEST_F(SlopeShapesTest, FallingSlopesUseTheirTablesUnchanged) {
    struct Case {
        std::function<core::Ref<render::Mesh>()> build;
        const short* positions;
        const short* texCoords;
    };
    const Case cases[] = {
        {[] { return Primitives::BSlope(); }, SlopeShapes::BSlopeTable, SlopeShapes::BSlopeUV},
        {[] { return Primitives::GBSlope(); }, SlopeShapes::GBSlopeTable, SlopeShapes::GBSlopeUV},
    };
    for (const Case& c : cases) {
        core::Ref<render::Mesh> mesh = c.build();
        std::vector<Triple> p = positionsOf(mesh);
        std::vector<Triple> t = texCoordsOf(mesh);
        ASSERT_EQ(p.size(), 24u);
        for (int i = 0; i < 24; ++i) {
            EXPECT_EQ(p[i], (Triple{c.positions[3 * i], c.positions[3 * i + 1], c.positions[3 * i + 2]}));
            EXPECT_EQ(t[i], (Triple{c.texCoords[3 * i], c.texCoords[3 * i + 1], 0}));
        }
        EXPECT_EQ(range(p, 1), std::make_pair(0, 100)) << "the sides reach down to y 0 only";
    }
    // The long falling ramp ends two cells on, its left edge textured at s = 40.
    EXPECT_EQ(range(positionsOf(Primitives::GBSlope()), 2), std::make_pair(0, 200));
    for (int i : {2, 3, 5, 6, 15})
        EXPECT_EQ(SlopeShapes::GBSlopeUV[3 * i], 40);
}

} // namespace
