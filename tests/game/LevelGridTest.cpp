/*
 * Checks what a level does without drawing a frame: reading cells, laying shadows on the ground
 * and the state right after construction. Tests write cell codes straight into the grid at index
 * (x * 20 + y) * 1000 + z, so no map is loaded. PlaceShadow is then judged by the matrix it leaves
 * in its argument.
 */
#include "LevelFixture.h"
#include "render/CompositingMode.h"
#include "slm/transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using level_test::LevelFixture;

class LevelGridTest : public LevelFixture {};

TEST_F(LevelGridTest, GetCellReadsInsideTheGridAndAnswersEmptyOutside) {
    Level& l = level();
    // Filling the grid with a code other than 0 exposes a missing range check: (0, 20, 0) would
    // give index 20000, which is cell (1, 0, 0), and return 1.
    for (unsigned char& cell : l.grid)
        cell = 0x01;
    l.grid[Level::GRID_SIZE - 1] = 0x73;
    l.grid[(3 * 20 + 4) * 1000 + 5] = 0x3B;
    EXPECT_EQ(0x73, l.GetCell(19, 19, 999));
    EXPECT_EQ(0x3B, l.GetCell(3, 4, 5));
    EXPECT_EQ(0x01, l.GetCell(0, 0, 0));
    const int outside[][3] = {{20, 0, 0}, {0, 20, 0}, {0, 0, 1000}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    for (const auto& c : outside)
        EXPECT_EQ(0, l.GetCell(c[0], c[1], c[2])) << c[0] << " " << c[1] << " " << c[2];
}

struct ShadowCase {
    const char* what;
    float x, y, z;
    int code; // placed at (3, cellY, 10), 0 for none
    int cellY;
    float height; // of the shadow
};

TEST_F(LevelGridTest, PlaceShadowLaysTheShadowFlatOnTheGroundBelow) {
    // A block's top is one above its cell and the shadow lies 0.05 higher, so cell 0 gives 1.05
    // and cell 19 gives 20.05. Where no ground is found the height is 0. Cutting to an integer
    // goes towards zero, so -0.5 still starts in cell 0, but -1.5 starts in cell -1 and finds
    // nothing.
    const ShadowCase cases[] = {
        {"over a block", 3.5f, 2.5f, 10.2f, 0x01, 0, 1.05f},
        {"over a ';' slope", 3.5f, 1.5f, 10.2f, 0x3B, 0, 0.25f},
        {"over the lower half of a long slope", 3.5f, 1.5f, 10.2f, 0x3C, 0, 0.5f * 0.7f + 0.05f},
        {"over the upper half of a long slope", 3.5f, 1.5f, 10.2f, 0x3F, 0, 0.5f + 0.5f * 0.7f + 0.05f},
        {"over a block high above the grid's top", 3.5f, 200.0f, 10.2f, 0x01, 19, 20.05f},
        {"over an obstacle, which is no ground", 3.5f, 2.5f, 10.2f, 0x5E, 0, 0.0f},
        {"over an empty column", 3.5f, 2.5f, 10.2f, 0, 0, 0.0f},
        {"from a height that truncates to 0", 3.5f, -0.5f, 10.2f, 0x01, 0, 1.05f},
        {"from below the grid", 3.5f, -1.5f, 10.2f, 0x01, 0, 0.0f},
        {"beside the grid", 25.0f, 2.5f, 10.2f, 0x01, 0, 0.0f},
        {"before the grid", 3.5f, 2.5f, -3.0f, 0x01, 0, 0.0f},
    };
    for (const ShadowCase& c : cases) {
        Level& l = level();
        // The same level object serves all cases, so the block of the last one has to be cleared.
        for (unsigned char& cell : l.grid)
            cell = 0;
        if (c.code)
            l.grid[(3 * 20 + c.cellY) * 1000 + 10] = static_cast<unsigned char>(c.code);
        // The turn about y must be gone afterwards: the expected matrix keeps x and z, takes the
        // new height and has just the tilt that lays the sprite flat.
        slm::mat4 m = slm::translate(slm::vec3(c.x, c.y, c.z)) * slm::rotateY(1.0f);
        l.PlaceShadow(m);
        const slm::mat4 flat = slm::translate(slm::vec3(c.x, c.height, c.z)) * slm::rotateX(-1.57f);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(flat.m[i], m.m[i], 1e-5f) << c.what << " element " << i;
    }
}

TEST_F(LevelGridTest, TheLevelStartsEmptyWithItsSpritesAndPrototypes) {
    Level& l = level();
    EXPECT_EQ(-1, l.loadedLevel);
    EXPECT_EQ(0, l.parts.size);
    EXPECT_EQ(0, l.bones.size);
    EXPECT_FLOAT_EQ(0.0f, l.startPosition.z);

    struct Crop {
        render::Sprite3D* sprite;
        int x, y, w, h;
    };
    const Crop crops[] = {{l.boneSprite, 0, 0, 64, 64},         {l.goldenBoneSprite, 0, 128, 96, 64},
                          {l.boneShadowSprite, 0, 64, 64, 32},  {l.dogShadowSprite, 64, 64, 64, 64},
                          {l.sparkleSprite, 0, 96, 32, 32},     {l.smokeSprite, 32, 96, 32, 32},
                          {l.grassSprites[0], 128, 32, 64, 32}, {l.grassSprites[1], 192, 32, 64, 32},
                          {l.grassSprites[2], 128, 64, 64, 32}, {l.grassSprites[3], 192, 64, 64, 32}};
    for (const Crop& c : crops) {
        ASSERT_TRUE(c.sprite);
        EXPECT_EQ(c.x, c.sprite->cropX);
        EXPECT_EQ(c.y, c.sprite->cropY);
        EXPECT_EQ(c.w, c.sprite->cropWidth);
        EXPECT_EQ(c.h, c.sprite->cropHeight);
        EXPECT_FLOAT_EQ(0.015f, c.sprite->scale.x);
        EXPECT_FLOAT_EQ(0.015f, c.sprite->scale.z);
        EXPECT_EQ(l.boneSprite->appearance.get(), c.sprite->appearance.get()) << "one shared appearance";
        EXPECT_EQ(l.boneSprite->texture.get(), c.sprite->texture.get()) << "one shared texture";
    }
    render::CompositingMode* compositing = l.boneSprite->appearance->compositingMode;
    ASSERT_TRUE(compositing);
    EXPECT_EQ(render::CompositingMode::ALPHA, compositing->blending);
    EXPECT_FLOAT_EQ(0.04f, compositing->alphaThreshold);

    for (int type = 0; type < Level::PROTOTYPE_COUNT; ++type) {
        // Both directions are checked: types in these ranges must have a prototype and the rest
        // must have none. For example 0x42 and 0x44 are built but 0x43 is not, and 0x2B to 0x2E
        // are a gap inside a longer range.
        const bool built = (type >= 0x07 && type <= 0x12) ||
                           (type >= 0x17 && type <= 0x36 && !(type >= 0x2B && type <= 0x2E)) ||
                           (type >= 0x3D && type <= 0x3E) || type == 0x42 || (type >= 0x44 && type <= 0x5D) ||
                           (type >= 0x69 && type <= 0x71);
        EXPECT_EQ(built, static_cast<bool>(l.prototypes[type])) << std::hex << type;
    }
}

} // namespace
