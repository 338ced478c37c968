// One frame of the dog on small grids: the outcome of a front hit and its clip, the
// death and its fade, the finish with the win and its one save, speed, steering, the
// jump and the wall jump, the beam's throw, the obstacle bounce and falling out.

#include "Fade.h"
#include "LevelFixture.h"
#include "LevelInfoFixture.h"
#include "LevelMedia.h"
#include "PlayerFixture.h"
#include "core/FileSystem.h"
#include "slm/transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// One update at 60 frames a second. The expected values below are derived from it, so 60 updates
// make one second.
const float DT = 1.0f / 60.0f;

// Adds to the shared player what a whole frame touches: a level on a temporary directory, the
// fade, a catalogue with one level, and sounds and an archive that record their use. Tests drive
// it through update() or call a single step of the player directly.
class PlayerUpdateTest : public movra_test::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "movra-update-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        root = pattern + "/";
        level_media::writeSpriteSheet(root);
        // A win saves to Levels/level1.xml under this root, so the directory has to exist
        // beforehand.
        std::filesystem::create_directories(root + "Levels");
        archive = new level_test::RecordingArchive(root);
        core::FileSystem::get()->addArchive(archive, core::String());
        level = new Level();
        std::memset(level->grid, 0, sizeof level->grid);
        initialize();
        fade = new Fade();
        catalogue = new LevelInfo();
        addLevel();
        levelInfo = catalogue;
        // Index 0 is the catalogue's one entry. File names count from 1, so its file is
        // level1.xml.
        level->loadedLevel = 0;
        // These point at members of the fixture, which owns the sounds. TearDown sets them to null
        // so that they do not outlive it.
        winSound = &win;
        jumpSound = &jump;
    }

    // What SetUp attached from outside is detached first, then the objects are released, then the
    // base fixture is torn down, and the files go last, when the archive's reference held here is
    // gone.
    void TearDown() override {
        winSound = nullptr;
        jumpSound = nullptr;
        levelInfo = nullptr;
        catalogue = nullptr;
        fade = nullptr;
        level = nullptr;
        archive = nullptr;
        PlayerFixture::TearDown();
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    // One level in every list of the catalogue.
    void addLevel() {
        // The catalogue's lists run in parallel: the same index in each describes the same level.
        // A new list needs an entry here too, or index 0 would be out of its range.
        LevelTimes times;
        times.gold = 20000;
        times.silver = 25000;
        times.bronze = 30000;
        catalogue->times.push_back(times);
        LevelGoldenBones bones;
        bones.collected.push_back(false);
        catalogue->goldenBones.push_back(bones);
        catalogue->themes.push_back(1);
        catalogue->levelGroups.push_back(1);
        catalogue->names.push_back(core::String("Test"));
        catalogue->unlocked.push_back(true);
        const RGBColor white = {255, 255, 255};
        catalogue->primaryLightColors.push_back(white);
        catalogue->secondaryLightColors.push_back(white);
        catalogue->primaryLightDirections.push_back(slm::vec3(0.6f, -0.4f, 0.5f));
        catalogue->secondaryLightDirections.push_back(slm::vec3(-0.5f, -0.4f, 0.5f));
    }

    void setCell(int x, int y, int z, int code) {
        level->grid[(x * Level::HEIGHT + y) * Level::LENGTH + z] = static_cast<unsigned char>(code);
    }
    void place(float x, float y, float z) { player->transform = slm::translate(slm::vec3(x, y, z)); }
    void update(int levelTime = 0) {
        const float dt = DT;
        // The same interval counted in frames of 1/60 s. It has to change together with DT,
        // because the player receives both.
        const float frames = 1.0f;
        player->Update(*fade, level, dt, frames, levelTime);
    }
    // A key that is down holds its own code in the table, and one that is up holds 0.
    void key(int code, bool down) { input->keys[code] = down ? static_cast<unsigned char>(code) : 0; }

    float x() const { return player->transform.m[12]; }
    float y() const { return player->transform.m[13]; }
    float z() const { return player->transform.m[14]; }
    std::string clip() const { return player->animation.GetCurrentName().c_str(); }
    int activeSmokes() const {
        int n = 0;
        for (int i = 0; i < player->smokes.size; ++i)
            n += player->smokes[i]->active ? 1 : 0;
        return n;
    }

    // A front hit at cell (10, 2) with the dog at (10.1, y, 20.49), found by the last move.
    void frontHitAt(float dogY, bool obstacle) {
        // A z of 20.49 is where a forward move leaves the dog in front of cell 21: 21 - 0.5 -
        // 0.01. The hit is written by hand so that a test can choose its kind without building the
        // approach.
        place(10.1f, dogY, 20.49f);
        player->frontHit = true;
        player->frontHitObstacle = obstacle;
        player->hitX = 10;
        player->hitY = 2;
        player->speed = 6.0f;
    }

    std::string root;
    core::Ref<level_test::RecordingArchive> archive;
    core::Ref<Level> level;
    core::Ref<Fade> fade;
    core::Ref<LevelInfo> catalogue;
    level_test::RecordingSource win;
    level_test::RecordingSource jump;
};

TEST_F(PlayerUpdateTest, AFrontHitPlaysTheOutcomeOfTheCellsAroundIt) {
    // The hit cell is (10, 2) in column z 20: below is (10, 1, 20), above-ahead
    // (10, 3, 21), two ahead (10, 2, 22).
    struct Case {
        const char* name;
        bool below, aboveAhead, obstacle, twoAhead, columnAhead;
        const char* clip;
        bool followUp, burst, placed, sinkThrough;
    };
    // The cell below decides first. If it is solid, a wall above and ahead means death, and
    // otherwise the dog climbs, or vaults if it hit an obstacle. A vault needs a free cell two
    // ahead, or it ends in death as well. If the cell below is empty, a wall above and ahead means
    // a deadly fall, and a free cell there a ledge to grab.
    const Case cases[] = {
        {"wall above", true, true, false, false, false, "DIE", false, false, false, false},
        {"a block to climb", true, false, false, false, false, "COLLISION_BLOCK", true, true, true, false},
        {"an obstacle before a wall", true, false, true, true, false, "DIE", false, true, true, false},
        {"an obstacle to vault", true, false, true, false, false, "COLLISION_OBSTACLE", true, true, true,
         false},
        {"a wall over a drop", false, true, false, false, false, "DIE_FALL", false, false, false, false},
        {"a wall over an empty column", false, true, false, false, true, "DIE_FALL", false, false, false,
         true},
        {"a ledge to grab", false, false, false, false, false, "GRAB", true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(level->grid, 0, sizeof level->grid);
        // The reset comes before the hit is set up because it clears frontHit. It also puts out
        // the smoke of the row before, so smoke found later belongs to this one.
        player->Reset(level);
        setCell(10, 1, 20, c.below ? 1 : 0);
        setCell(10, 3, 21, c.aboveAhead ? 1 : 0);
        setCell(10, 2, 22, c.twoAhead ? 1 : 0);
        setCell(10, 1, 21, c.columnAhead ? 1 : 0);
        frontHitAt(2.3f, c.obstacle);
        update();

        EXPECT_EQ(clip(), c.clip);
        // This stops the test on a wrong size, since the next check reads entry 0 of the queue.
        ASSERT_EQ(player->animation.queue.size, c.followUp ? 1 : 0);
        if (c.followUp) {
            EXPECT_STREQ(player->animation.queue[0].name.c_str(), "RUN");
        }
        EXPECT_EQ(activeSmokes() > 0, c.burst);
        EXPECT_EQ(player->sinkThrough, c.sinkThrough);
        // At a speed of 6 a normal frame would move the dog by 0.1 along z. The frame of a hit
        // must leave it where the move stopped it.
        EXPECT_FLOAT_EQ(x(), 10.1f);
        EXPECT_FLOAT_EQ(z(), 20.49f);
        float expectedY = 2.3f;
        // A placed dog has its feet set to the bottom of the hit row, 2.0. A fall sinks at 2 units
        // a second, so one frame takes it from 2.3 to about 2.267. With sinkThrough set, the
        // height is still 2.3 after this first frame.
        if (c.placed)
            expectedY = 2.0f;
        else if (std::string(c.clip) == "DIE_FALL" && !c.sinkThrough)
            expectedY = 2.3f - 2.0f * DT; // sinks while the cell below is empty
        EXPECT_FLOAT_EQ(y(), expectedY);
        // The hit costs half of the speed, 6 down to 3.
        EXPECT_FLOAT_EQ(player->speed, 3.0f);
        // The cleared flag marks the outcome as chosen, while frontHit stays set for as long as
        // the clip plays. The flag returns when the clip gives way to RUN.
        EXPECT_FALSE(player->collisionPending);
        EXPECT_TRUE(player->frontHit);
        EXPECT_EQ(player->verticalVelocity, 0.0f);
    }
}

TEST_F(PlayerUpdateTest, AClimbOrVaultEndsHigherAndFurtherOnWhenTheClipReachesRun) {
    struct Case {
        const char* name;
        bool below, obstacle;
        const char* clip;
        float endY, endZ, maxOffsetY, maxOffsetZ;
    };
    // The two offsets grow while the clip plays and end up in the position. A climb and a grab
    // gain one cell up and one forward, and a vault gains two cells forward and no height.
    const Case cases[] = {
        {"block", true, false, "COLLISION_BLOCK", 1.0f, 1.0f, 1.0f, 1.0f},
        {"obstacle", true, true, "COLLISION_OBSTACLE", 0.0f, 2.0f, 0.0f, 2.0f},
        {"grab", false, false, "GRAB", 1.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(level->grid, 0, sizeof level->grid);
        player->Reset(level);
        setCell(10, 1, 20, c.below ? 1 : 0);
        frontHitAt(2.0f, c.obstacle);
        float highestY = 0.0f, furthestZ = 0.0f;
        int frames = 0;
        // The clip's length is not known here, so the loop waits for the hit to be over. The limit
        // of 1000 frames keeps a clip that never ends from hanging the test.
        while (player->frontHit && frames < 1000) {
            update();
            highestY = std::max(highestY, player->collisionOffsetY);
            furthestZ = std::max(furthestZ, player->collisionOffsetZ);
            ++frames;
            // In the frame that ends the hit the clip is already RUN, so the name is checked only
            // while the hit lasts.
            if (player->frontHit) {
                EXPECT_EQ(clip(), c.clip);
            }
        }
        EXPECT_EQ(clip(), "RUN");
        // The peaks are sampled once a frame and the last bit of the movement may fall between two
        // samples, hence the wide tolerances. The final position below is compared exactly.
        EXPECT_NEAR(highestY, c.maxOffsetY, 0.05f);
        EXPECT_NEAR(furthestZ, c.maxOffsetZ, 0.1f);
        EXPECT_EQ(player->collisionOffsetY, 0.0f);
        EXPECT_EQ(player->collisionOffsetZ, 0.0f);
        EXPECT_TRUE(player->collisionPending);
        // The whole offset has gone into the position and both offsets are back at 0. The last
        // frame adds no running step of its own, or z would be beyond 20.49 + endZ.
        EXPECT_FLOAT_EQ(y(), 2.0f + c.endY);
        EXPECT_FLOAT_EQ(z(), 20.49f + c.endZ);
    }
}

TEST_F(PlayerUpdateTest, ADeathStartsTheFadeAfterOneSecondAndAsksForTheRestartAtItsPeak) {
    // A solid cell below together with a wall above and ahead gives the plain DIE outcome.
    setCell(10, 1, 20, 1);
    setCell(10, 3, 21, 1);
    frontHitAt(2.0f, false);
    int fadeFrame = -1, peakFrame = -1, restartFrame = -1;
    for (int frame = 1; frame <= 300 && restartFrame < 0; ++frame) {
        update();
        if (player->restartRequested)
            restartFrame = frame;
        // The fade is advanced after the player. A peak reached here is therefore seen by the
        // player in the next update, which is why the restart is expected one frame later.
        fade->Update(DT);
        if (fade->active && fadeFrame < 0)
            fadeFrame = frame;
        if (fade->peak && peakFrame < 0)
            peakFrame = frame;
        EXPECT_EQ(clip(), "DIE") << "a death clip loops until the restart";
    }
    // Adding up 1/60 sixty times need not give exactly 1.0, so one frame either way is accepted.
    EXPECT_NEAR(fadeFrame, 60, 1) << "a delay of 1.0 s at 1/60 s an update";
    ASSERT_GT(peakFrame, fadeFrame);
    EXPECT_EQ(restartFrame, peakFrame + 1) << "the first update that sees the peak";
}

TEST_F(PlayerUpdateTest, TheWinPlaysOnceAndSavesTheRecordOnceAtRestOnTheGround) {
    struct Case {
        int stored, levelTime, record;
    };
    // A lower time is better: 65000 replaces 70000 but not 60000. A stored 0 means that there is
    // no record yet and must not count as an unbeatable time.
    const Case cases[] = {{70000, 65000, 65000}, {60000, 65000, 60000}, {0, 65000, 65000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        std::memset(level->grid, 0, sizeof level->grid);
        // The floor's top is at 2.0, level with the dog's feet. The finish cells are in the dog's
        // own row from z 25 on, so it runs into them and does not stand on them.
        for (int z = 0; z < 60; ++z)
            setCell(10, 1, z, 1);
        for (int z = 25; z < 60; ++z)
            setCell(10, 2, z, 's');
        player->Reset(level);
        // The dog is placed after the reset, which would move it to the level's start. From a
        // speed of 6, slowing by 10 a second takes about 0.6 s and 1.8 units, so it comes to rest
        // long before the floor ends at z 60.
        place(10.1f, 2.0f, 23.0f);
        player->speed = 6.0f;
        catalogue->times[0].record = c.stored;
        archive->saved.clear();
        win.plays = 0;

        int winFrame = -1;
        for (int frame = 0; frame < 300; ++frame) {
            // Comparing the panel before and after the update picks out the one frame in which the
            // win happens, so the state can be checked right then.
            const bool before = player->finishPanel;
            update(c.levelTime);
            if (!before && player->finishPanel) {
                winFrame = frame;
                EXPECT_EQ(player->speed, 0.0f);
                EXPECT_TRUE(player->grounded);
                EXPECT_EQ(clip(), "WIN");
                EXPECT_EQ(archive->saved.size(), 1u) << "saved in the frame of the win";
            }
        }
        ASSERT_GE(winFrame, 0);
        EXPECT_TRUE(player->finished);
        EXPECT_EQ(win.plays, 1);
        // The loop goes on well after the win. A save or a sound repeated in later frames would
        // show in these counts.
        ASSERT_EQ(archive->saved.size(), 1u) << "one save for one finish";
        EXPECT_EQ(archive->saved[0], "Levels/level1.xml");
        EXPECT_EQ(catalogue->times[0].record, c.record);
        EXPECT_EQ(clip(), "WIN");
        int confetti = 0;
        for (int i = 0; i < player->particles.size; ++i)
            confetti += player->particles[i]->active ? 1 : 0;
        EXPECT_EQ(confetti, 20) << "every piece in turn while finished";
    }
}

TEST_F(PlayerUpdateTest, InTheFinishTheDogSlowsAtTenUnitsPerSecondSquared) {
    for (int z = 0; z < 60; ++z) {
        setCell(10, 1, z, 1);
        setCell(10, 2, z, 's');
    }
    place(10.1f, 2.0f, 23.0f);
    player->speed = 6.0f;
    // The first update only notices the finish. The slowing starts with the second, so a single
    // step of 10 / 60 is expected after two updates, about 5.833.
    update();
    ASSERT_TRUE(player->finished);
    update();
    EXPECT_NEAR(player->speed, 6.0f - 10.0f * DT, 1e-4f);
    EXPECT_EQ(player->sideVelocity, 0.0f);
}

TEST_F(PlayerUpdateTest, SpeedReachesFourInAFifthOfASecondThenCreepsTowardsTheCap) {
    for (int z = 0; z < 100; ++z)
        setCell(10, 1, z, 1);
    place(10.1f, 2.0f, 2.0f);
    // Twelve updates are 0.2 s, so the speed grows by 20 a second up to the threshold of 4.
    for (int i = 0; i < 12; ++i)
        update();
    EXPECT_NEAR(player->speed, 4.0f, 1e-4f);
    // Rounding can leave the speed on either side of 4. Running until it is above makes sure that
    // the second measured next lies wholly in the slow range.
    while (player->speed <= 4.0f)
        update();
    const float fast = player->speed;
    for (int i = 0; i < 60; ++i)
        update();
    EXPECT_NEAR(player->speed, fast + 0.05f, 1e-4f) << "0.05 a second above the threshold";
    EXPECT_GT(z(), 2.0f + 4.0f);
    EXPECT_FLOAT_EQ(x(), 10.1f) << "no steering, no drift";
}

TEST_F(PlayerUpdateTest, TheSpeedCapSinksBackToItsBase) {
    player->speed = 7.0f;
    player->speedCap = 7.0f;
    player->UpdateSpeed(1.0f);
    // The cap sinks by 0.55 a second, from 7.0 to 6.45, and pulls the speed down with it. The
    // forward step is speed times dt, and dt is a full second here.
    EXPECT_FLOAT_EQ(player->speedCap, 6.45f);
    EXPECT_FLOAT_EQ(player->speed, 6.45f);
    EXPECT_FLOAT_EQ(player->frameStep.z, 6.45f);
    // Two more seconds would take the cap to 5.35, so this checks that it stops at the base of
    // 6.0.
    player->UpdateSpeed(2.0f);
    EXPECT_FLOAT_EQ(player->speedCap, GameSettings::baseSpeedCap);
}

TEST_F(PlayerUpdateTest, SteeringFollowsTheKeysTheSchemeAndFriction) {
    struct Case {
        const char* name;
        int key;
        int scheme;
        bool balancing;
        float before, after;
    };
    // The change of speed in one frame, 40 / 60 or about 0.667. In the third row 4.9 would become
    // 5.567 and is held at 5. In the fifth, friction would carry -0.2 past zero to 0.467 and stops
    // at 0.
    const float a = 40.0f * DT;
    const Case cases[] = {
        {"A adds", 'A', 0, false, 1.0f, 1.0f + a},
        {"D subtracts", 'D', 0, false, 1.0f, 1.0f - a},
        {"A up to the limit", 'A', 0, false, 4.9f, 5.0f},
        {"friction towards 0", 0, 0, false, 1.0f, 1.0f - a},
        {"friction stops at 0", 0, 0, false, -0.2f, 0.0f},
        {"no friction without the knob", 0, 1, false, 1.0f, 1.0f},
        {"no friction on a beam", 0, 0, true, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both keys are written for each row, which also releases the one held in the row before.
        key('A', c.key == 'A');
        key('D', c.key == 'D');
        GameSettings::controlScheme = c.scheme;
        player->balancing = c.balancing;
        player->sideVelocity = c.before;
        player->UpdateSteering(DT);
        EXPECT_FLOAT_EQ(player->sideVelocity, c.after);
        // The step uses the velocity after the change plus half the acceleration times dt squared.
        // For the first row that is 1.667 / 60 + 0.0056, about 0.0333. At the limit the second
        // term is left out, and a dog at rest does not move at all.
        const float expectedStep = c.after == 0.0f   ? 0.0f
                                   : c.after == 5.0f ? 5.0f * DT
                                                     : c.after * DT + 0.5f * 40.0f * DT * DT;
        EXPECT_FLOAT_EQ(player->frameStep.x, expectedStep);
    }
}

TEST_F(PlayerUpdateTest, AJumpLeavesTheGroundAndAWallJumpNeedsTheTimerAndARelease) {
    player->grounded = true;
    key('N', true);
    player->UpdateJump(DT);
    EXPECT_TRUE(player->jumping);
    EXPECT_FLOAT_EQ(player->verticalVelocity, 7.5f);
    EXPECT_EQ(jump.plays, 1);
    EXPECT_GT(activeSmokes(), 0);

    // On a wall (on its +x side) with the control still held from the jump.
    player->grounded = false;
    // The run is set up by hand with the timer at 2.0, as it is when a run begins.
    player->wallRunning = true;
    player->wallSide = -1;
    player->wallJumpTimer = 2.0f;
    player->verticalVelocity = 0.0f;
    // The control has not been let go since the jump from the ground and the timer is still
    // running. The press is heard, but no velocity changes.
    player->UpdateJump(DT);
    EXPECT_EQ(jump.plays, 2) << "the sound only";
    EXPECT_EQ(player->sideVelocity, 0.0f);
    key('N', false);
    // The timer runs down while the control is up. Both conditions for the wall jump hold after
    // that: the timer is below 0 and the release has been noticed.
    while (player->wallJumpTimer >= 0.0f)
        player->UpdateJump(DT);
    EXPECT_TRUE(player->jumpReleased);
    key('N', true);
    player->UpdateJump(DT);
    // A wall jump rises at half the speed of one from the ground. It pushes towards -x because the
    // wall is on the +x side.
    EXPECT_FLOAT_EQ(player->verticalVelocity, 3.75f);
    EXPECT_FLOAT_EQ(player->sideVelocity, -20.0f);
    player->wallRunning = false;
    key('N', false);
    // The push of -20 lies far beyond the steering limit, so the next steering step holds it at -5
    // and the dog leaves at the full sideways speed.
    player->UpdateSteering(DT);
    EXPECT_FLOAT_EQ(player->frameStep.x, -5.0f * DT) << "away from the wall at the full sideways speed";
}

TEST_F(PlayerUpdateTest, ALeanBeyondFiftyDegreesThrowsTheDogOffTheBeam) {
    // A lean of 0.9 radians is about 51.6 degrees, just over the limit. Both signs are tried
    // because the throw goes to the side opposite in sign to the roll.
    for (float lean : {0.9f, -0.9f}) {
        player->balancing = true;
        player->roll = lean;
        player->beamCooldown = -1.0f;
        player->UpdateOrientation(1.0f);
        EXPECT_FALSE(player->balancing);
        EXPECT_FLOAT_EQ(player->sideVelocity, lean > 0 ? -5.0f : 5.0f);
        // The cooldown is positive after the throw. In that state a beam does not hold the dog, so
        // it falls past instead of being caught again at once.
        EXPECT_FLOAT_EQ(player->beamCooldown, 59.0f);
    }
}

TEST_F(PlayerUpdateTest, LandingOnAnObstacleThrowsTheDogUpWithoutMovingIt) {
    place(10.1f, 2.0f, 20.0f);
    // A landing from above sets this flag during the move, and the next update answers it. Setting
    // it directly leaves the move out of the test.
    player->landedOnObstacle = true;
    player->speed = 4.0f;
    update();
    EXPECT_FALSE(player->landedOnObstacle);
    EXPECT_FLOAT_EQ(player->verticalVelocity, 6.25f);
    EXPECT_FLOAT_EQ(player->speed, 3.0f);
    EXPECT_EQ(clip(), "OBSTACLE_Y_COLLISION");
    ASSERT_EQ(player->animation.queue.size, 1);
    // At a speed of 4 a normal frame would move the dog along z. The frame of the bounce sets the
    // velocities and the clip but leaves the position alone.
    EXPECT_FLOAT_EQ(y(), 2.0f);
    EXPECT_FLOAT_EQ(z(), 20.0f);
}

TEST_F(PlayerUpdateTest, FallenOutTheDogFallsThroughBlocksAndCannotJump) {
    // The floor fills row 0 and the dog's feet are inside it at 0.3. A dog that still collided
    // would be held there and not sink.
    for (int z = 0; z < 40; ++z)
        setCell(10, 0, z, 1);
    place(10.1f, 0.3f, 20.0f);
    player->fellOut = true;
    // Being grounded with the control held is what makes a jump in the ordinary case. With fellOut
    // set it must have no effect, neither a sound nor a jump.
    player->grounded = true;
    key('N', true);
    // Half a second of falling is enough to bring the feet below 0, under the lowest row of the
    // grid.
    for (int i = 0; i < 30; ++i)
        update();
    EXPECT_LT(y(), 0.0f);
    EXPECT_EQ(jump.plays, 0);
    EXPECT_FALSE(player->jumping);
}

} // namespace
