// The camera's height against the level's blocks: the eye drops while the cell three
// ahead of it is a block and rises back while that cell is free, reading the grid
// through its bounded look-up.

#include "Camera.h"

#include "LevelFixture.h"

#include "slm/transform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class CameraHeightTest : public level_test::LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        std::memset(level().grid, 0, sizeof(level().grid));
        camera = new Camera(slm::mat4(1.0f));
    }
    void TearDown() override {
        camera = nullptr;
        LevelFixture::TearDown();
    }

    void place(float x, float y, float z) { camera->currentMatrix = slm::translate(slm::vec3(x, y, z)); }
    void set(int x, int y, int z, unsigned char code) { level().grid[(x * 20 + y) * 1000 + z] = code; }
    // The height offsets after each of n updates.
    std::vector<float> offsets(int n) {
        std::vector<float> seen;
        for (int i = 0; i < n; ++i) {
            camera->UpdateHeight(level());
            seen.push_back(camera->heightOffset);
        }
        return seen;
    }

    core::Ref<Camera> camera;
};

TEST_F(CameraHeightTest, TheEyeDropsWhileTheCellAheadIsABlockDownToMinusTwo) {
    place(4.7f, 2.9f, 30.5f);
    set(4, 2, 33, Level::CELL_SOLID);
    EXPECT_EQ(offsets(6), (std::vector<float>{-0.5f, -1.0f, -1.5f, -2.0f, -2.0f, -2.0f}));
    // Any code but the finish counts: a slope or an obstacle too.
    camera->heightOffset = 0.0f;
    set(4, 2, 33, Level::CELL_SLOPE);
    EXPECT_EQ(offsets(1), std::vector<float>{-0.5f});
}

TEST_F(CameraHeightTest, TheEyeRisesBackWhileTheCellAheadIsFree) {
    place(4.7f, 2.9f, 30.5f);
    camera->heightOffset = -1.5f;
    EXPECT_EQ(offsets(4), (std::vector<float>{-1.0f, -0.5f, 0.0f, 0.0f}));

    // The finish zone does not push the eye down; it rises once the cell half a unit
    // higher is empty too.
    camera->heightOffset = -1.0f;
    set(4, 2, 33, Level::CELL_FINISH);
    EXPECT_EQ(offsets(1), std::vector<float>{-0.5f});
    // A block half a unit up holds it where it is.
    set(4, 3, 33, Level::CELL_SOLID);
    EXPECT_EQ(offsets(2), (std::vector<float>{-0.5f, -0.5f}));
}

TEST_F(CameraHeightTest, OutsideTheGridEveryCellIsFree) {
    // Every cell of the grid a block: only cells outside it are free.
    std::memset(level().grid, Level::CELL_SOLID, sizeof(level().grid));
    struct Case {
        const char* where;
        float x, y, z;
    } cases[] = {
        {"left of the grid, next to the start", -1.5f, 2.2f, 4.0f},
        {"far left", -30.0f, 19.5f, 0.0f},
        {"behind the start", 3.0f, 2.0f, -4.5f},
        {"past the end", 3.0f, 2.0f, 997.5f},
        {"above the top", 3.0f, 20.2f, 50.0f},
        {"below the floor", 3.0f, -1.5f, 50.0f},
        {"right of the grid", 20.5f, 2.0f, 50.0f},
    };
    for (const Case& c : cases) {
        place(c.x, c.y, c.z);
        camera->heightOffset = -1.0f;
        EXPECT_EQ(offsets(1), std::vector<float>{-0.5f}) << c.where;
    }
    // Just inside, the same grid pushes the eye down.
    place(0.2f, 2.2f, 4.0f);
    camera->heightOffset = 0.0f;
    EXPECT_EQ(offsets(1), std::vector<float>{-0.5f});
}

} // namespace
