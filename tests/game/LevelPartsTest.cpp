/*
 * Checks how Level::CreateParts groups boxes into overlapping windows and merges each window into
 * a Part, and when a Part hides its meshes and gives way to the next. Tests queue boxes with
 * chosen vertex counts and z positions, call CreateParts, then read back the parts' transforms,
 * vertex counts and switch values. One test drives a Part directly, without a level.
 */
#include "LevelFixture.h"
#include "Primitives.h"
#include "core/Debug.h"
#include "render/Appearance.h"
#include "render/VertexArray.h"
#include "slm/transform.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using level_test::LevelFixture;

// Fills the level with one distinct Appearance per slot, so a box can name any slot below
// APPEARANCE_COUNT. The base SetUp runs first and the base TearDown last, around this class's own
// work.
class LevelPartsTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        for (int a = 0; a < Level::APPEARANCE_COUNT; ++a) {
            looks.push_back(new render::Appearance());
            level().appearances.push_back(looks.back());
        }
    }
    void TearDown() override {
        looks.clear();
        LevelFixture::TearDown();
    }

    // A Primitives mesh of n vertices within one cell, raised by z hundredths.
    static core::Ref<render::Mesh> meshOf(int n, int z = 0) {
        core::Ref<Primitives> builder = new Primitives();
        // Vertices cycle through three corners: (0, 0, z), (100, 0, z + 100) and (0, 100, z +
        // 100). The lowest z is therefore exactly z, and any n of at least 2 reaches up to z +
        // 100.
        for (int v = 0; v < n; ++v) {
            builder->positions.push_back(static_cast<short>(v % 3 == 1 ? 100 : 0));
            builder->positions.push_back(static_cast<short>(v % 3 == 2 ? 100 : 0));
            builder->positions.push_back(static_cast<short>(z + (v % 3 == 0 ? 0 : 100)));
            for (int c = 0; c < 3; ++c)
                builder->texCoords.push_back(0);
        }
        return builder->GetMesh(0.01f, false);
    }
    // Boxes may share one mesh, since the position lies in each box's own matrix. The order of the
    // calls is the order in which CreateParts windows them.
    void addBox(core::Ref<render::Mesh> mesh, float z, int appearance = 0) {
        level().boxes.push_back(new Box(mesh, slm::translate(slm::vec3(0.0f, 0.0f, z)), appearance));
    }
    // The z translation of each Part's first mesh.
    std::vector<float> partStarts() {
        std::vector<float> starts;
        // Element 14 is the z translation of the column-major matrix. Reading meshes[0] relies on
        // each Part having at least one mesh.
        for (int p = 0; p < level().parts.size; ++p)
            starts.push_back(level().parts[p]->meshes[0]->mesh->transform.m[14]);
        return starts;
    }

    // Second references to the level's appearances, kept so that a test can compare a merged
    // mesh's appearance by identity.
    std::vector<core::Ref<render::Appearance>> looks;
};

int vertexCount(render::Mesh* mesh) {
    return mesh->getVertexBuffer()->getVertexCount();
}

// At 100 vertices a box, 60 boxes reach 6000. The next window starts an eighth of 60 further on, 7
// after rounding down. The window from box 42 meets the end of the list after 58 boxes and is the
// last.
TEST_F(LevelPartsTest, WindowsOfSixThousandIndicesOverlapBySevenEighths) {
    core::Ref<render::Mesh> mesh = meshOf(100);
    for (int b = 0; b < 100; ++b)
        addBox(mesh, static_cast<float>(b));
    level().CreateParts();
    // Each Part's mesh sits at its window's last box.
    EXPECT_EQ((std::vector<float>{59, 66, 73, 80, 87, 94, 99}), partStarts());
    std::vector<int> sizes;
    for (int p = 0; p < level().parts.size; ++p)
        sizes.push_back(vertexCount(level().parts[p]->meshes[0]->mesh) / 100);
    EXPECT_EQ((std::vector<int>{60, 60, 60, 60, 60, 60, 58}), sizes) << "windows from boxes 0, 7, ..., 42";
    EXPECT_EQ(0, level().boxes.size) << "the boxes are released";
}

TEST_F(LevelPartsTest, AFewSmallBoxesMakeOnePartAndNoBoxesNone) {
    core::Ref<render::Mesh> mesh = meshOf(12);
    level().CreateParts();
    EXPECT_EQ(0, level().parts.size);
    for (int b = 0; b < 3; ++b)
        addBox(mesh, static_cast<float>(b));
    level().CreateParts();
    ASSERT_EQ(1, level().parts.size);
    EXPECT_EQ(36, vertexCount(level().parts[0]->meshes[0]->mesh));
}

// Five boxes give 5010 and the sixth brings 6012, which closes the window. An eighth of six rounds
// down to 0, so the step has to be raised to 1 or the windows would not advance.
TEST_F(LevelPartsTest, AWindowOfHeavyBoxesStillMovesOnByOneBox) {
    core::Ref<render::Mesh> mesh = meshOf(1002);
    for (int b = 0; b < 20; ++b)
        addBox(mesh, static_cast<float>(b));
    level().CreateParts();
    // Windows of six boxes from boxes 0, 1, ..., 14; the last one ends with the list.
    ASSERT_EQ(15, level().parts.size);
    EXPECT_FLOAT_EQ(5.0f, partStarts().front());
    EXPECT_FLOAT_EQ(19.0f, partStarts().back());
}

// Merged positions are 16-bit hundredths relative to the window's last box. A box 300 behind lies
// at -30000, which fits; one 400 behind would need -40000, below the limit of -32768, so the
// window is cut and each box gets its own Part.
TEST_F(LevelPartsTest, AWindowEndsBeforeABoxItsMergedValuesCouldNotReach) {
    struct Case {
        float farZ;
        int parts;
    };
    for (const Case& c : {Case{300.0f, 1}, Case{400.0f, 2}}) {
        // Both cases use the same level, so the parts of the first must go before the second is
        // counted.
        level().parts.clear();
        movra_test::LogCapture log;
        core::Ref<render::Mesh> mesh = meshOf(36);
        addBox(mesh, 0.0f);
        addBox(mesh, c.farZ);
        level().CreateParts();
        ASSERT_EQ(c.parts, level().parts.size) << c.farZ;
        int vertices = 0;
        for (int p = 0; p < level().parts.size; ++p)
            vertices += vertexCount(level().parts[p]->meshes[0]->mesh);
        EXPECT_EQ(72, vertices) << "no vertex is dropped or wrapped at " << c.farZ;
        EXPECT_FALSE(log.contains("16-bit")) << log.text();
        if (c.parts == 2) {
            EXPECT_EQ((std::vector<float>{0.0f, 400.0f}), partStarts());
        }
    }
}

TEST_F(LevelPartsTest, APartHoldsOneMeshPerAppearanceInOrderWithItsAppearance) {
    core::Ref<render::Mesh> mesh = meshOf(6);
    addBox(mesh, 0.0f, 2);
    addBox(mesh, 1.0f, 0);
    addBox(mesh, 2.0f, 2);
    level().CreateParts();
    ASSERT_EQ(1, level().parts.size);
    Part* part = level().parts[0];
    ASSERT_EQ(2, part->meshes.size);
    // Meshes follow the appearance index, not the order of the boxes: 0 comes before 2 although a
    // box with 2 was added first. The two boxes with appearance 2 merge into 12 vertices.
    EXPECT_EQ(looks[0].get(), part->meshes[0]->mesh->getAppearance(0));
    EXPECT_EQ(looks[2].get(), part->meshes[1]->mesh->getAppearance(0));
    EXPECT_EQ(6, vertexCount(part->meshes[0]->mesh));
    EXPECT_EQ(12, vertexCount(part->meshes[1]->mesh));
    // Offsets from the last box, at z 2: the first box's vertices lie 200 units lower.
    render::VertexArray* positions = part->meshes[1]->mesh->getVertexBuffer()->positions;
    EXPECT_EQ(-200, positions->shortData[2]);
    // Vertex 6 is the first one of the second box merged here, which is the window's last box, so
    // its offset is 0.
    EXPECT_EQ(0, positions->shortData[6 * 3 + 2]);
}

TEST_F(LevelPartsTest, APartTakesOverEightBeyondTheLowestZOfItsGeometry) {
    core::Ref<Part> part = new Part();
    EXPECT_EQ(1000, part->switchZ);
    core::Ref<render::Mesh> mesh = meshOf(6, 30); // z 0.3 to 1.3
    mesh->setTransform(slm::translate(slm::vec3(0.0f, 0.0f, 12.0f)));
    part->New(mesh);
    // The geometry starts at 12 + 0.3, and 12.3 + 8 = 20.3 is kept as the whole number 20.
    EXPECT_EQ(20, part->switchZ);
    EXPECT_EQ(16, part->meshes[0]->endZ);
    EXPECT_TRUE(part->meshes[0]->visible);

    part->active = true;
    // 19 is exactly endZ + 3, and the mesh is still shown; both limits must be passed, not just
    // reached. Update returns true only beyond switchZ, and that same call clears active.
    EXPECT_FALSE(part->Update(slm::vec3(0.0f, 0.0f, 19.0f)));
    EXPECT_TRUE(part->meshes[0]->visible);
    EXPECT_TRUE(part->meshes[0]->visible);
    EXPECT_FALSE(part->Update(slm::vec3(0.0f, 0.0f, 20.0f))) << "at switchZ itself";
    EXPECT_TRUE(part->active);
    EXPECT_FALSE(part->meshes[0]->visible) << "beyond endZ + 3";
    EXPECT_TRUE(part->Update(slm::vec3(0.0f, 0.0f, 20.001f)));
    EXPECT_FALSE(part->active);
}

// Four boxes of 1500 reach 6000, so windows start at boxes 0 to 4. Part 0 alone would switch at 8
// but takes 18 from part 1; part 4 has no successor and keeps 40 + 8.
TEST_F(LevelPartsTest, EachPartButTheLastTakesTheSwitchOfTheNext) {
    core::Ref<render::Mesh> mesh = meshOf(1500);
    for (int b = 0; b < 8; ++b)
        addBox(mesh, 10.0f * b);
    level().CreateParts();
    ASSERT_EQ(5, level().parts.size);
    for (int p = 0; p + 1 < level().parts.size; ++p) {
        // Part p + 1 starts at box p + 1, whose geometry begins at its z.
        EXPECT_EQ(10 * (p + 1) + 8, level().parts[p]->switchZ) << p;
    }
    EXPECT_EQ(48, level().parts[4]->switchZ) << "the last keeps its own";
}

} // namespace
