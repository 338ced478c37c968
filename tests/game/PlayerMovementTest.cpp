// The dog's movement against small grids: blocks on each axis, wall runs, slopes,
// obstacles, the beam, the grid's edges, the shadow's ground and the reset.

#include "Level.h"
#include "LevelMedia.h"
#include "PlayerFixture.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "core/String.h"
#include "slm/transform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// A player on an empty level whose cells the tests write.
class PlayerMovementTest : public movra_test::PlayerFixture {
protected:
    // The order matters. The sprite sheet is on disk and its archive is registered before the
    // Level is constructed, so a lookup made while it is built can find the sheet. The grid is
    // cleared after that, which leaves a test with nothing but the cells it writes itself.
    void SetUp() override {
        PlayerFixture::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "movra-player-XXXXXX").string();
        // mkdtemp replaces the six X characters in place and creates the directory, so it needs
        // the string's own writable buffer. If it fails it returns null, and the assertion leaves
        // SetUp before the path is used.
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        root = pattern + "/";
        level_media::writeSpriteSheet(root);
        core::FileSystem::get()->addArchive(new core::FileArchive(core::String(root.c_str()), false),
                                            core::String());
        level = new Level();
        clearGrid();
        initialize();
    }

    // The level is released before the base fixture is torn down, and the directory goes last. The
    // error_code overload of remove_all reports a failure through its argument instead of
    // throwing, so a leftover file cannot fail the test.
    void TearDown() override {
        level = nullptr;
        PlayerFixture::TearDown();
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    // Code 0 is the empty cell, so zeroing the array empties the whole level.
    void clearGrid() { std::memset(level->grid, 0, sizeof level->grid); }
    void setCell(int x, int y, int z, int code) {
        // Cells are stored with z running fastest, then y, then x. There is no range check: with
        // 20 rows, (5, 20, 10) has the same index as (6, 0, 10), so a y one too high lands in the
        // next column. The cast keeps one byte, so a code must fit in 0 to 255.
        level->grid[(x * Level::HEIGHT + y) * Level::LENGTH + z] = static_cast<unsigned char>(code);
    }

    // Puts the dog at p with this frame's displacement and moves it once.
    void moveFrom(float x, float y, float z, float lateral, float vertical, float forward,
                  float dt = 1.0f / 60) {
        // The transform is replaced by a pure translation, so no rotation is carried over from an
        // earlier move. Other state, such as speed, jumping or frontHit, stays as it was, which is
        // why the looping tests set it again for each row.
        player->transform = slm::translate(slm::vec3(x, y, z));
        // The displacement is written straight into frameStep, in units for this one move. It is
        // not scaled by dt: a lateral value of 0.3 takes the dog from 3.3 to 3.6 whatever the
        // frame time is.
        player->frameStep = slm::vec3(lateral, vertical, forward);
        player->Move(level, dt);
    }

    // The matrix is column-major, so elements 12, 13 and 14 hold the translation. It is the low
    // corner of the dog's box, which reaches 0.5 further along each axis.
    float x() const { return player->transform.m[12]; }
    float y() const { return player->transform.m[13]; }
    float z() const { return player->transform.m[14]; }
    // Building a std::string makes EXPECT_EQ compare the text of the clip name with a literal and
    // not two pointers.
    std::string clip() const { return player->animation.GetCurrentName().c_str(); }

    std::string root;
    core::Ref<Level> level;
};

// Each row writes a single cell and moves the dog along x alone. A blocked move must clear both
// the velocity and this frame's step, and a free one must leave both alone.
TEST_F(PlayerMovementTest, LateralMovesStopAgainstTheCellTheyReach) {
    struct Case {
        const char* name;
        float x, y, z, lateral;
        int cellX, cellY, cellZ, code;
        float beamCooldown;
        float expectedX;
        bool blocked;
    };
    // This is 3.49, the resting place against cell 4 when moving towards +x. The gap is needed on
    // this side because a far edge at exactly 4.0 would already belong to cell 4. Moving towards
    // -x needs none: a low edge at 4.0 lies outside cell 3, so that row expects 4.0 itself.
    const float against = 4.0f - 0.5f - 0.01f;
    // In the first row the box would end at 3.6 with its far edge at 4.1, inside cell 4, and is
    // put back to 3.49. In the last row the box spans x 5.1 to 5.6 and reaches y 20.1. Row 20 of
    // column 5 would share its index with the block at (6, 0, 10), so a lookup without a range
    // check would report a hit.
    const Case cases[] = {
        {"solid towards +x", 3.3f, 1.0f, 10.2f, 0.3f, 4, 1, 10, 1, 0.0f, against, true},
        {"solid towards -x", 4.2f, 1.0f, 10.2f, -0.3f, 3, 1, 10, 1, 0.0f, 4.0f, true},
        {"beam in cooldown", 3.3f, 1.0f, 10.2f, 0.3f, 4, 1, 10, 'r', 5.0f, 3.6f, false},
        {"beam after cooldown", 3.3f, 1.0f, 10.2f, 0.3f, 4, 1, 10, 'r', -1.0f, against, true},
        // Under the box's front edge (z + 0.5 = 10.9) the slope is 0.9 high: a wall.
        {"steep slope side", 3.3f, 1.0f, 10.4f, 0.3f, 4, 1, 10, ';', 0.0f, against, true},
        // At 10.05 + 0.5 it is 0.55 high, under 0.6 above the feet at 1.5: walked onto.
        {"low slope side", 3.3f, 1.5f, 10.05f, 0.3f, 4, 1, 10, ';', 0.0f, 3.6f, false},
        {"finish beside", 3.3f, 1.0f, 10.2f, 0.3f, 4, 1, 10, 's', 0.0f, 3.6f, false},
        // The box's front beyond the grid on a side axis: nothing is hit.
        {"box beyond the grid's end", 3.3f, 1.0f, 999.6f, 0.3f, 4, 1, 999, 1, 0.0f, 3.6f, false},
        {"box beyond the grid's top", 3.3f, 19.6f, 10.2f, 0.3f, 4, 19, 10, 1, 0.0f, 3.6f, false},
        // Upper samples that reach row 20 read as empty, never as another column.
        {"upper samples above the grid", 5.3f, 19.6f, 10.2f, -0.2f, 6, 0, 10, 1, 0.0f, 5.1f, false},
    };
    for (const Case& c : cases) {
        clearGrid();
        setCell(c.cellX, c.cellY, c.cellZ, c.code);
        player->beamCooldown = c.beamCooldown;
        // The velocity starts at a value other than 0 (0.3 x 60 = 18), so finding 0 afterwards
        // proves that the move cleared it.
        player->sideVelocity = c.lateral * 60.0f;
        moveFrom(c.x, c.y, c.z, c.lateral, 0.0f, 0.0f);
        EXPECT_NEAR(x(), c.expectedX, 1e-5f) << c.name;
        // Comparing two booleans tests both directions at once: a free move that loses its
        // velocity fails just as a blocked one that keeps it does.
        EXPECT_EQ(player->sideVelocity == 0.0f, c.blocked) << c.name;
        EXPECT_EQ(player->frameStep.x == 0.0f, c.blocked) << c.name;
        // A lateral move leaves the height alone even on the low slope, where the surface under
        // the front edge is at 1.55 and the feet stay at 1.5.
        EXPECT_FLOAT_EQ(y(), c.y) << c.name;
        EXPECT_FLOAT_EQ(z(), c.z) << c.name;
    }
}

// An obstacle is tested near the middle of the box and not at its edges, so the dog may overlap it
// before it is stopped.
TEST_F(PlayerMovementTest, LateralObstacleBlocksOnlyAtItsProbePoints) {
    struct Case {
        const char* name;
        float x, lateral;
        int cellX, cellZ;
        float expectedX;
    };
    // The probes sit 0.012 either side of the moved box's middle: x 4.138 or 3.962
    // here, and z 10.138 and 10.162 for a box at z 9.9, whose back reaches cell 9.
    const float b = 0.5f;
    // With b / 2.3 = 0.217 the stops are 3.707 towards +x and 3.783 towards -x. The box's middle
    // is then at 3.957 or 4.033, which leaves the probes, 0.012 to either side, just outside the
    // obstacle's cell. In the third row the middle is at 3.85 while the edge reaches 4.1, so
    // nothing stops the dog.
    const Case cases[] = {
        {"probe cell towards +x", 3.6f, 0.3f, 4, 10, 4.0f - b - 0.01f + b / 2.3f},
        {"probe cell towards -x", 4.0f, -0.3f, 3, 10, 4.0f - b / 2.3f},
        {"box edge in the cell, middle not", 3.3f, 0.3f, 4, 10, 3.6f},
        {"box corner in the cell only", 3.6f, 0.3f, 4, 9, 3.9f},
    };
    for (const Case& c : cases) {
        clearGrid();
        setCell(c.cellX, 1, c.cellZ, 0x5E);
        moveFrom(c.x, 1.0f, 9.9f, c.lateral, 0.0f, 0.0f);
        EXPECT_NEAR(x(), c.expectedX, 1e-5f) << c.name;
    }
}

// Hitting a wall sideways starts a run along it if the dog is in a jump and the row under its feet
// is empty. The wall stops the sideways move in either case.
TEST_F(PlayerMovementTest, WallRunStartsOnlyWhenJumpingWithNothingUnderTheBox) {
    struct Case {
        const char* name;
        float lateral;
        bool jumping;
        bool ground;
        const char* clip;
        int wallSide;
    };
    // wallSide has the opposite sign to the direction of the wall: -1 for a wall on the +x side, 1
    // for one on the -x side. The +x side is the dog's left, hence WALLRUN_LEFT.
    const Case cases[] = {
        {"towards +x in the air", 0.3f, true, false, "WALLRUN_LEFT", -1},
        {"towards -x in the air", -0.3f, true, false, "WALLRUN_RIGHT", 1},
        {"ground under the box", 0.3f, true, true, "IDLE", 0},
        {"not jumping", 0.3f, false, false, "IDLE", 0},
    };
    for (const Case& c : cases) {
        clearGrid();
        // Both starts leave the box clear of the wall and let a step of 0.3 carry it in: 3.3 moves
        // the far edge from 3.8 to 4.1, and 4.2 moves the low edge to 3.9.
        const float startX = c.lateral > 0 ? 3.3f : 4.2f;
        setCell(c.lateral > 0 ? 4 : 3, 2, 10, 1);
        // The ground lies in the dog's own column with its top at 2.0, which is 0.2 below the
        // feet. A solid cell in the row below is enough to prevent the run, even without contact.
        if (c.ground)
            setCell(c.lateral > 0 ? 3 : 4, 1, 10, 1);
        // All rows share one player, so the clip, the run, its side and its timer are put back.
        // Otherwise a run started by one row would still be seen in the next.
        player->animation.Play("IDLE");
        player->wallRunning = false;
        player->wallSide = 0;
        player->wallJumpTimer = 0.0f;
        player->jumping = c.jumping;
        moveFrom(startX, 2.2f, 10.2f, c.lateral, 0.0f, 0.0f);
        EXPECT_EQ(clip(), c.clip) << c.name;
        EXPECT_EQ(player->wallRunning, c.wallSide != 0) << c.name;
        EXPECT_EQ(player->wallSide, c.wallSide) << c.name;
        // A new run starts its timer at 2.0. UpdateJump counts it down, and the wall jump has to
        // wait for it.
        EXPECT_EQ(player->wallJumpTimer, c.wallSide != 0 ? 2.0f : 0.0f) << c.name;
        EXPECT_EQ(player->sideVelocity, 0.0f) << c.name;
    }
}

TEST_F(PlayerMovementTest, WallRunEndsWhenTheWallIsGoneOrTheDogLands) {
    // A wall on the +x side, then none.
    setCell(4, 2, 10, 1);
    player->wallRunning = true;
    player->wallSide = -1;
    player->animation.Play("WALLRUN_LEFT");
    // At x 3.49 the box rests against the wall with the gap of 0.01 between them. The run has to
    // go on although there is no sideways step and the box does not reach into the wall's cell.
    moveFrom(3.49f, 2.2f, 10.2f, 0.0f, 0.0f, 0.01f);
    EXPECT_TRUE(player->wallRunning);
    setCell(4, 2, 10, 0);
    moveFrom(3.49f, 2.2f, 10.2f, 0.0f, 0.0f, 0.01f);
    EXPECT_FALSE(player->wallRunning);
    EXPECT_EQ(clip(), "RUN");

    // Landing on the ground ends it too.
    setCell(4, 2, 10, 1);
    // The block's top is at 2.0 and the step takes the feet from 2.05 to 1.95, so the dog lands.
    // The wall is back in place, which leaves the landing as the reason for the run to end.
    setCell(3, 1, 10, 1);
    player->wallRunning = true;
    player->animation.Play("WALLRUN_LEFT");
    moveFrom(3.49f, 2.05f, 10.2f, 0.0f, -0.1f, 0.0f);
    EXPECT_FALSE(player->wallRunning);
    EXPECT_EQ(clip(), "RUN");
    EXPECT_TRUE(player->grounded);
}

TEST_F(PlayerMovementTest, SolidAheadIsAFrontHitUnlessTheDogStandsInASlope) {
    setCell(3, 1, 11, 1);
    // The front edge moves from 10.9 to 11.05, into the solid cell, and the dog is set back to
    // 10.49. The box spans x 3.2 to 3.7 and so lies in column 3 alone, which makes hitX
    // unambiguous.
    moveFrom(3.2f, 1.0f, 10.4f, 0.0f, 0.0f, 0.15f);
    EXPECT_TRUE(player->frontHit);
    EXPECT_FALSE(player->frontHitObstacle);
    EXPECT_NEAR(z(), 11.0f - 0.5f - 0.01f, 1e-5f);
    EXPECT_EQ(player->frameStep.z, 0.0f);
    EXPECT_EQ(player->hitX, 3);
    EXPECT_EQ(player->hitY, 1);

    // A wall two rows high ahead of a dog whose box reaches the upper row.
    player->frontHit = false;
    // The box reaches from 1.6 to 2.1 and meets both solid rows. hitY must name the upper one,
    // because the outcome of the hit is chosen from the cells around it.
    setCell(3, 2, 11, 1);
    moveFrom(3.2f, 1.6f, 10.4f, 0.0f, 0.0f, 0.15f);
    EXPECT_TRUE(player->frontHit);
    EXPECT_EQ(player->hitY, 2);

    // The same wall with the dog's cell a slope: slopes end flush against walls.
    player->frontHit = false;
    // Only the cell the dog stands in has changed, yet the full step to 10.55 is now allowed.
    setCell(3, 1, 10, ';');
    moveFrom(3.2f, 1.6f, 10.4f, 0.0f, 0.0f, 0.15f);
    EXPECT_FALSE(player->frontHit);
    EXPECT_NEAR(z(), 10.55f, 1e-5f);

    // A block the back of the box stands in already does not count.
    clearGrid();
    setCell(3, 1, 10, 1);
    setCell(3, 1, 11, 1);
    moveFrom(3.2f, 1.0f, 10.4f, 0.0f, 0.0f, 0.15f);
    EXPECT_FALSE(player->frontHit);
    EXPECT_NEAR(z(), 10.55f, 1e-5f);
}

// The forward check also goes by the box's middle. Both rows overlap the obstacle's cell after the
// move, but only the one whose cell holds the middle stops the dog and marks the hit as an
// obstacle.
TEST_F(PlayerMovementTest, ForwardObstacleStopsOnlyAtTheBoxMiddle) {
    struct Case {
        const char* name;
        int cellX;
        bool stops;
    };
    // The moved box spans x 3.8 to 4.3 and z 10.85 to 11.35; its middle (4.05 +- 0.012,
    // 11.1) lies in cell (4, 11).
    const Case cases[] = {{"middle cell", 4, true}, {"corner cell", 3, false}};
    for (const Case& c : cases) {
        clearGrid();
        player->frontHit = false;
        player->frontHitObstacle = false;
        setCell(c.cellX, 1, 11, 0x60);
        moveFrom(3.8f, 1.0f, 10.7f, 0.0f, 0.0f, 0.15f);
        EXPECT_EQ(player->frontHit, c.stops) << c.name;
        EXPECT_EQ(player->frontHitObstacle, c.stops) << c.name;
        // The stop is at 10.74, half a box further than at a solid wall. The middle of the box
        // then lies at 10.99, just short of cell 11. The dog still gains 0.04 on its start at
        // 10.7.
        EXPECT_NEAR(z(), c.stops ? 11.0f - 0.5f - 0.01f + 0.25f : 10.85f, 1e-5f) << c.name;
    }
}

TEST_F(PlayerMovementTest, SlopeAheadLiftsTheDogAndCostsSpeed) {
    struct Case {
        int code;
        float surface; // under the front edge after the step, z 10.1
        float cost;    // share of lowSpeedAcceleration x dt
    };
    // At 0.1 into the cell, ';' has risen 0.1, a full unit per cell. '<' has risen half as much,
    // and '?' has the same gentle rise but starts from 0.5.
    const Case cases[] = {{';', 0.1f, 0.3f}, {'<', 0.05f, 0.1f}, {'?', 0.55f, 0.1f}};
    const float dt = 1.0f / 60;
    for (const Case& c : cases) {
        clearGrid();
        setCell(3, 1, 10, c.code);
        player->speed = 5.0f;
        // A downward velocity is set so that clearing it can be seen. Being lifted by a slope
        // counts as landing.
        player->verticalVelocity = -1.0f;
        player->jumping = false;
        moveFrom(3.2f, 1.0f, 9.5f, 0.0f, -0.01f, 0.1f, dt);
        EXPECT_TRUE(player->grounded) << c.code;
        EXPECT_NEAR(y(), 1.0f + c.surface + 0.01f, 1e-4f) << c.code;
        EXPECT_EQ(player->verticalVelocity, 0.0f) << c.code;
        // The cost is a rate multiplied by dt. For ';' it is 0.3 of lowSpeedAcceleration, three
        // times the share of the two gentler slopes.
        EXPECT_FLOAT_EQ(player->speed, 5.0f - player->lowSpeedAcceleration * dt * c.cost) << c.code;
        EXPECT_FALSE(player->frontHit) << c.code;
    }
}

TEST_F(PlayerMovementTest, BackingIntoASolidCellStopsTheDog) {
    setCell(3, 1, 9, 1);
    player->speed = 3.0f;
    // The step would put the back edge at 9.95, inside cell 9. The dog is set to that cell's
    // boundary at 10.0, without a gap, and loses its whole speed and not just this frame's step.
    moveFrom(3.2f, 1.0f, 10.05f, 0.0f, 0.0f, -0.1f);
    EXPECT_EQ(player->speed, 0.0f);
    EXPECT_EQ(player->frameStep.z, 0.0f);
    EXPECT_FLOAT_EQ(z(), 10.0f);
}

TEST_F(PlayerMovementTest, VerticalMovesLandRiseAndBalance) {
    struct Case {
        const char* name;
        int code;
        float y, vertical;
        float beamCooldown;
        float expectedY;
        bool stopped, grounded, balancing, onObstacle;
    };
    // A step from 1.05 to 0.95 enters row 0 and is put back to its top at 1.0. Rising from 0.4
    // brings the head to 1.1, so the feet go to 0.49, with the gap. A beam holds the dog at the
    // same height as a block but sets balancing instead of grounded. The obstacle sets it at
    // 0.783, deeper than the step alone would go.
    const Case cases[] = {
        {"landing on a block", 1, 1.05f, -0.1f, 0.0f, 1.0f, true, true, false, false},
        {"rising into a block", 1, 0.4f, 0.2f, 0.0f, 1.0f - 0.5f - 0.01f, true, false, false, false},
        {"beam after cooldown", 'r', 1.05f, -0.1f, -1.0f, 1.0f, true, false, true, false},
        {"beam in cooldown", 'r', 1.05f, -0.1f, 3.0f, 0.95f, false, false, false, false},
        {"obstacle from above", 0x5E, 1.05f, -0.1f, 0.0f, 1.0f - 0.5f / 2.3f, true, false, false, true},
    };
    for (const Case& c : cases) {
        clearGrid();
        // A falling dog meets the row below its feet, a rising one the row its head enters.
        const int row = c.vertical > 0 ? 1 : 0;
        setCell(3, row, 10, c.code);
        player->grounded = false;
        player->balancing = false;
        player->landedOnObstacle = false;
        // Each row starts in a jump so that the beam row can show that catching the dog ends it.
        player->jumping = true;
        player->beamCooldown = c.beamCooldown;
        player->verticalVelocity = c.vertical * 60.0f;
        moveFrom(3.25f, c.y, 10.25f, 0.0f, c.vertical, 0.0f);
        EXPECT_NEAR(y(), c.expectedY, 1e-5f) << c.name;
        EXPECT_EQ(player->grounded, c.grounded) << c.name;
        EXPECT_EQ(player->balancing, c.balancing) << c.name;
        EXPECT_EQ(player->landedOnObstacle, c.onObstacle) << c.name;
        EXPECT_EQ(player->verticalVelocity == 0.0f, c.stopped) << c.name;
        if (c.balancing) {
            EXPECT_EQ(clip(), "BALANCING") << c.name;
            EXPECT_FALSE(player->jumping) << c.name;
        }
        if (c.grounded) {
            // Landing on solid ground ends the beam's cooldown. The value is negative, which is
            // the state in which a beam holds the dog again.
            EXPECT_EQ(player->beamCooldown, -0.1f) << c.name;
        }
    }
}

TEST_F(PlayerMovementTest, StepsOffTheBeamBackIntoTheRun) {
    // The beam lies in cell 10 and solid ground follows in cell 11, both with their top at 1.0, so
    // the dog can pass from one to the other by moving along z.
    setCell(3, 0, 10, 'r');
    setCell(3, 0, 11, 1);
    player->beamCooldown = -1.0f;
    player->jumping = true;
    // At x 3.25 the box is already centred in column 3 (3.25 to 3.75), so the pull to the middle
    // moves nothing. A result of 3.35 would mean that the lateral step had been applied.
    moveFrom(3.25f, 1.05f, 10.25f, 0.1f, -0.1f, 0.0f);
    ASSERT_TRUE(player->balancing);
    // While balancing the lateral step is not applied; the dog is drawn to the
    // middle of the beam instead.
    EXPECT_NEAR(x(), 3.25f, 1e-5f);

    // The box now spans z 10.6 to 11.1, over the beam and the block at once. The solid cell under
    // its front decides: the dog is grounded and stops balancing.
    moveFrom(3.25f, 1.0f, 10.6f, 0.0f, -0.05f, 0.0f);
    EXPECT_FALSE(player->balancing);
    EXPECT_EQ(clip(), "RUN");
    EXPECT_TRUE(player->grounded);
}

TEST_F(PlayerMovementTest, ShadowFindsTheFirstGroundBelowTheDog) {
    struct Case {
        const char* name;
        float y;
        int cellY, code;
        float ground, height;
    };
    // The shadow lies 0.05 above the surface it finds, but the height counts from the top of the
    // cell's row. Over the slope that gives a shadow at 0.2 + 0.05 = 0.25 and a height of 1.5 -
    // 1.0 = 0.5. A beam does not count as ground.
    const Case cases[] = {
        {"block two rows down", 2.5f, 0, 1, 1.05f, 1.5f},
        {"block right under", 1.0f, 0, 1, 1.05f, 0.0f},
        // The shadow probes the slope at z 10.2: 0.2 up.
        {"slope", 1.5f, 0, ';', 0.25f, 0.5f},
        // Without ground the height counts from the top of row 0.
        {"nothing below", 2.5f, 0, 0, 0.0f, 1.5f},
        {"beam only", 1.5f, 0, 'r', 0.0f, 0.5f},
        // Standing inside the slope's cell puts the feet below the top of its row.
        {"inside a slope row", 0.3f, 0, ';', 0.25f, -0.7f},
    };
    for (const Case& c : cases) {
        clearGrid();
        setCell(3, c.cellY, 10, c.code);
        // The dog's corner is in cell (2, 9), while the ground is written to column 3 and z 10. It
        // is found because the probe lies further into the box, at z 10.2 for this position.
        player->transform = slm::translate(slm::vec3(2.8f, c.y, 9.7f));
        player->UpdateShadow(level);
        EXPECT_NEAR(player->shadowPosition.y, c.ground, 1e-5f) << c.name;
        // The shadow keeps the corner's x and z. The offset to the middle of the box is added when
        // it is drawn.
        EXPECT_FLOAT_EQ(player->shadowPosition.x, 2.8f) << c.name;
        EXPECT_FLOAT_EQ(player->shadowPosition.z, 9.7f) << c.name;
        EXPECT_NEAR(player->heightAboveGround, c.height, 1e-5f) << c.name;
        // The alpha is unsigned, so a negative height such as -0.7 could turn into a huge value.
        // The bound catches that.
        EXPECT_LE(Player::ShadowAlpha(player->heightAboveGround), 255u) << c.name;
    }
}

TEST_F(PlayerMovementTest, ResetPutsTheDogAtTheStartWaitingInIdle) {
    // The block under the start gives the shadow a surface at 1.0, from which the expected 1.05
    // follows.
    setCell(5, 0, 3, 1);
    level->startPosition = slm::vec3(5.0f, 1.0f, 3.0f);
    // The fields are given values that differ from those after a reset, so the checks below cannot
    // pass on what the player was constructed with.
    player->speed = 4.0f;
    player->speedCap = 9.0f;
    player->sideVelocity = 2.0f;
    player->frontHit = true;
    player->finished = true;
    player->finishPanel = true;
    player->winPending = false;
    player->deathDelay = -0.5f;
    player->yaw = 0.4f;
    player->animation.Play("DIE");
    // A clip left in the queue would follow the idle clip and set the dog running, so the reset
    // has to empty the queue as well.
    player->animation.Queue("RUN", 0);
    player->smokes[2]->active = true;
    player->particles[4]->active = true;
    GameSettings::levelTimerReset = 0;

    player->Reset(level);

    EXPECT_EQ(player->speed, 0.0f);
    EXPECT_EQ(player->speedCap, GameSettings::baseSpeedCap);
    // This pins the base itself. The line above would hold for any value of the setting.
    EXPECT_EQ(player->speedCap, 6.0f);
    EXPECT_EQ(player->sideVelocity, 0.0f);
    EXPECT_EQ(clip(), "IDLE");
    EXPECT_EQ(player->animation.queue.size, 0);
    EXPECT_FALSE(player->frontHit || player->finished || player->finishPanel);
    EXPECT_TRUE(player->winPending && player->collisionPending);
    EXPECT_EQ(player->deathDelay, 1.0f);
    EXPECT_EQ(player->yaw, 0.0f);
    EXPECT_EQ(GameSettings::levelTimerReset, 1);
    EXPECT_FLOAT_EQ(player->shadowPosition.y, 1.05f);
    // Smoke goes out at once; confetti keeps falling.
    EXPECT_FALSE(player->smokes[2]->active);
    EXPECT_TRUE(player->particles[4]->active);
    // The model stands at the start before anything is drawn.
    EXPECT_EQ(x(), 5.0f);
    EXPECT_EQ(y(), 1.0f);
    EXPECT_EQ(z(), 3.0f);
    // The model is moved half a box, 0.25, along x and not at all along z. The test does not call
    // UpdateTransform, so the reset must have placed the model itself.
    EXPECT_FLOAT_EQ(player->model->getCompositeTransform()->m[12], 5.25f);
    EXPECT_FLOAT_EQ(player->model->getCompositeTransform()->m[14], 3.0f);
}

} // namespace
