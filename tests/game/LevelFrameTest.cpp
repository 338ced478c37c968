/*
 * Steps a level through single frames and checks what Render does with bones, sparkles, grass and
 * parts around the dog. The fixture replaces sprites by recorders, so their draws land in one list
 * in drawing order, while the meshes of the parts go to the recording renderer. A call of frame()
 * empties the list and clears the collected flag, but the speeds, the start indexes and the
 * sparkle pool carry over to the next frame. Tests that need a fresh state restore it by hand or
 * with Reset.
 */
#include "GameSettings.h"
#include "LevelFixture.h"
#include "Primitives.h"
#include "slm/transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using level_test::LevelFixture;

struct Draw {
    std::string sprite;
    unsigned int color;
    slm::mat4 matrix;
};

// Records every draw instead of batching it.
class RecordingSprite : public render::Sprite3D {
public:
    RecordingSprite(const char* name, render::Sprite3D* original, std::vector<Draw>& draws)
        : render::Sprite3D(original->appearance, original->texture), name(name), draws(draws) {}
    void render(render::Graphics3D*, const slm::mat4* transform, int) override {
        // Colour and matrix are copied at the moment of the draw, because the level may change the
        // sprite's colour back right after it.
        draws.push_back({name, color, *transform});
    }
    std::string name;
    std::vector<Draw>& draws;
};

class LevelFrameTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        Level& l = level();
        record(l.boneSprite, "bone");
        record(l.goldenBoneSprite, "golden");
        record(l.boneShadowSprite, "shadow");
        record(l.sparkleSprite, "sparkle");
        for (int v = 0; v < 4; ++v)
            record(l.grassSprites[v], "grass");
        // No map is loaded in these tests, so the sparkle pool is filled here to its largest size,
        // the minimum plus the random share.
        for (int s = 0; s < GameSettings::sparkleCountMin + GameSettings::sparkleCountRandom; ++s)
            l.sparkles.push_back(new Sparkle());
        setTheme(0, 1);
        // A new level has -1 here. It is set by hand to match catalogue entry 0, which setTheme
        // has just given one golden-bone flag.
        l.loadedLevel = 0;
    }

    void record(core::Ref<render::Sprite3D>& sprite, const char* name) {
        // The recorder takes appearance and texture from the old sprite before the assignment lets
        // go of it.
        sprite = new RecordingSprite(name, sprite, draws);
    }

    // One frame at the dog's position; the speeds start at 10 and 20.
    void frame(float x, float y, float z) {
        draws.clear();
        collected = false;
        level().Render(1.0f, slm::vec3(x, y, z), speed, speedCap, collected);
    }
    int drawsOf(const std::string& name) const {
        int n = 0;
        for (const Draw& d : draws)
            n += d.sprite == name;
        return n;
    }

    std::vector<Draw> draws;
    float speed = 10.0f;
    float speedCap = 20.0f;
    bool collected = false;
};

TEST_F(LevelFrameTest, TheDogCollectsTheBoneOfTheCellItsRoundedPositionIsIn) {
    // A position is raised by 0.4 and cut to a whole cell: 1.65 gives 2 and 30.65 gives 31, so y
    // and z fit in both frames and x decides. 2.7 + 0.4 is 3.1, which is cell 3.
    level().AddBone(slm::vec3(3, 2, 31), 0);
    frame(2.5f, 1.65f, 30.65f);
    EXPECT_FALSE(collected) << "2.5 + 0.4 is still cell 2";
    EXPECT_TRUE(level().bones[0]->active);
    EXPECT_EQ(1, drawsOf("bone"));
    EXPECT_EQ(1, drawsOf("shadow"));

    frame(2.7f, 1.65f, 30.65f);
    EXPECT_TRUE(collected);
    EXPECT_FALSE(level().bones[0]->active);
    EXPECT_EQ(1, level().boneStart);
    EXPECT_EQ(1, boneSource.plays);
    EXPECT_FALSE(boneSource.looping);
    EXPECT_EQ(0, goldenBoneSource.plays);
    EXPECT_EQ(0, drawsOf("bone")) << "a collected bone is not drawn";
    EXPECT_FLOAT_EQ(11.2f, speed);
    EXPECT_FLOAT_EQ(22.4f, speedCap);
}

TEST_F(LevelFrameTest, EachBoneRaisesTheSpeedByTwelvePercent) {
    level().AddBone(slm::vec3(0, 0, 0), 0);
    level().AddBone(slm::vec3(0, 0, 1), 0);
    frame(0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(11.2f, speed);
    // The speed is not set back between frames, so the rises compound: 10 * 1.12 = 11.2, then 11.2
    // * 1.12 = 12.544.
    frame(0.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(12.544f, speed);
}

TEST_F(LevelFrameTest, BonesAreHandledFromFourCellsBehindToSixtyAhead) {
    struct Case {
        int boneZ;
        bool drawn;
        bool active;
        int boneStart;
    };
    // The dog's cell z is 100.
    const Case cases[] = {
        {160, false, true, 0}, {159, true, true, 0}, {96, true, true, 0}, {95, false, false, 1}};
    for (const Case& c : cases) {
        level().bones.clear();
        level().boneStart = 0;
        level().AddBone(slm::vec3(10.0f, 2.0f, static_cast<float>(c.boneZ)), 0);
        frame(10.0f, 2.0f, 99.8f);
        EXPECT_EQ(c.drawn, drawsOf("bone") == 1) << c.boneZ;
        EXPECT_EQ(c.active, static_cast<bool>(level().bones[0]->active)) << c.boneZ;
        EXPECT_EQ(c.boneStart, level().boneStart) << c.boneZ;
        EXPECT_FALSE(collected) << c.boneZ;
    }
}

TEST_F(LevelFrameTest, ABoneBelowTheWindowIsNeitherDrawnNorCollected) {
    level().AddBone(slm::vec3(5, 2, 40), 0);
    level().AddBone(slm::vec3(10, 2, 40), 0);
    frame(10.0f, 2.0f, 40.0f);
    // Collecting the second bone moves boneStart from 0 to 1, which is past the first bone
    // although that one was not collected. From then on the first bone is out of reach, even with
    // the dog in its cell.
    EXPECT_EQ(1, level().boneStart);
    frame(5.0f, 2.0f, 40.0f);
    EXPECT_FALSE(collected);
    EXPECT_EQ(0, drawsOf("bone"));
    EXPECT_TRUE(level().bones[0]->active);
}

TEST_F(LevelFrameTest, ACollectionStartsTwoOrThreeSparklesFromTheStartOfThePool) {
    std::vector<int> seen;
    // The number of sparkles is random, so twenty seeds are tried and both counts must turn up at
    // the end. Bones, start index and sparkles are put back for each seed, or sparkles still alive
    // from the last round would be counted too.
    for (unsigned int seed = 1; seed <= 20; ++seed) {
        std::srand(seed);
        level().bones.clear();
        level().boneStart = 0;
        for (int s = 0; s < level().sparkles.size; ++s)
            level().sparkles[s]->active = false;
        level().AddBone(slm::vec3(4, 2, 10), 0);
        frame(4.0f, 2.0f, 10.0f);
        int n = 0;
        // This counts the unbroken run of active sparkles at the start of the pool. The loop after
        // it finds none active further on, so the new ones were taken from the front without gaps.
        while (n < level().sparkles.size && level().sparkles[n]->active)
            ++n;
        for (int s = n; s < level().sparkles.size; ++s)
            EXPECT_FALSE(level().sparkles[s]->active);
        EXPECT_TRUE(n == 2 || n == 3) << n;
        EXPECT_EQ(n, drawsOf("sparkle")) << "drawn in the frame of the collection";
        seen.push_back(n);
        for (int s = 0; s < n; ++s) {
            const slm::mat4& m = level().sparkles[s]->matrix;
            const slm::mat4& b = level().bones[0]->matrix;
            // Elements 12 to 14 are the translation, so a sparkle may start up to 0.41 away from
            // its bone on each axis.
            for (int c = 12; c < 15; ++c)
                EXPECT_NEAR(b.m[c], m.m[c], 0.41f);
        }
    }
    EXPECT_NE(std::count(seen.begin(), seen.end(), 2), 0);
    EXPECT_NE(std::count(seen.begin(), seen.end(), 3), 0);
}

TEST_F(LevelFrameTest, ASparkleShrinksAndFadesForTwentyFrameUnits) {
    Sparkle& sparkle = *level().sparkles[0];
    sparkle.active = true;
    sparkle.life = 1.0f;
    int frames = 0;
    // The limit of 100 ends the loop if a sparkle never runs out.
    while (sparkle.active && frames < 100) {
        frame(0.0f, 0.0f, 0.0f);
        if (sparkle.active) {
            ASSERT_EQ(1, drawsOf("sparkle"));
            // The lowest byte of the colour is the alpha, taken from the remaining life: a life of
            // 0.5 gives 127 and so 0xFFFFFF7F.
            EXPECT_EQ(0xFFFFFF00u + static_cast<unsigned int>(sparkle.life * 255.0f), draws[0].color);
            EXPECT_FLOAT_EQ(sparkle.life * 0.01f, level().sparkleSprite->scale.x);
        } else {
            EXPECT_EQ(0, drawsOf("sparkle")) << "a spent sparkle is not drawn";
        }
        ++frames;
    }
    // Twenty frames of life and the one in which it is found spent make 21; the tolerance is for
    // rounding in the repeated float steps.
    EXPECT_NEAR(21, frames, 1);
}

TEST_F(LevelFrameTest, AGoldenBoneMarkedAlreadyIsDrawnTranslucentAndStaysMarked) {
    catalogue->goldenBones[0].collected[0] = true;
    level().AddBone(slm::vec3(10, 2, 20), 1);
    // The dog is ten cells short of the bone, so this frame draws it without collecting it.
    frame(10.0f, 2.0f, 10.0f);
    ASSERT_EQ(1, drawsOf("golden"));
    EXPECT_EQ(0xFFFFFF88u, draws[0].color);
    EXPECT_EQ(0xFFFFFFFFu, level().goldenBoneSprite->color) << "opaque again after the draw";
    frame(10.0f, 2.0f, 20.0f);
    EXPECT_TRUE(collected);
    EXPECT_TRUE(catalogue->goldenBones[0].collected[0]);
    EXPECT_EQ(1, goldenBoneSource.plays);
    EXPECT_EQ(0, boneSource.plays);
}

TEST_F(LevelFrameTest, GoldenBonesAreNumberedInMapOrderWhateverTheWindow) {
    catalogue->goldenBones[0].collected.push_back(false);
    level().AddBone(slm::vec3(10, 2, 5), 1);
    level().AddBone(slm::vec3(10, 2, 6), 0);
    level().AddBone(slm::vec3(10, 2, 7), 1);
    // The window starts at the third bone, past the first golden one. That one must still be
    // counted, so the third bone is golden bone 1 and not 0.
    level().boneStart = 2;
    level().bones[0]->active = false;
    frame(10.0f, 2.0f, 7.0f);
    EXPECT_FALSE(catalogue->goldenBones[0].collected[0]);
    EXPECT_TRUE(catalogue->goldenBones[0].collected[1]) << "the second golden bone";
}

TEST_F(LevelFrameTest, AGoldenBoneBeyondTheFlagListMarksNothing) {
    // The catalogue entry has a single flag, so the second golden bone has no place in it. It is
    // still collected with its sound, and the list does not grow.
    level().AddBone(slm::vec3(10, 2, 5), 1);
    level().AddBone(slm::vec3(10, 2, 6), 1);
    frame(10.0f, 2.0f, 5.0f);
    frame(10.0f, 2.0f, 6.0f);
    EXPECT_EQ(1, catalogue->goldenBones[0].collected.size);
    EXPECT_EQ(2, goldenBoneSource.plays);
}

TEST_F(LevelFrameTest, GrassIsDrawnFromSevenCellsBehindToSixtyAhead) {
    level().grass.push_back(new Grass(slm::translate(slm::vec3(3.25f, 2.23f, 20.5f))));
    struct Case {
        float dogZ;
        bool drawn;
        int grassStart;
    };
    // Grass is measured by exact distance and not by cell: 20.5 + 39.5 = 60 is too far, 59.9 is
    // drawn, 7 behind is drawn and 7.1 is not. The passing row comes last because grassStart is
    // not set back between the rows.
    const Case cases[] = {{-39.5f, false, 0}, {-39.4f, true, 0}, {27.5f, true, 0}, {27.6f, false, 1}};
    for (const Case& c : cases) {
        frame(3.0f, 2.0f, c.dogZ);
        EXPECT_EQ(c.drawn, drawsOf("grass") == 1) << c.dogZ;
        EXPECT_EQ(c.grassStart, level().grassStart) << c.dogZ;
    }
}

TEST_F(LevelFrameTest, TheDrawnPartMovesOnAndTheLastOneStays) {
    core::Ref<Primitives> builder = new Primitives();
    // One triangle, its vertex v having 100 on axis v and 0 elsewhere, gives each part a mesh to
    // draw.
    for (int v = 0; v < 3; ++v)
        for (int c = 0; c < 3; ++c) {
            builder->positions.push_back(static_cast<short>(c == v ? 100 : 0));
            builder->texCoords.push_back(0);
        }
    for (int p = 0; p < 2; ++p) {
        core::Ref<Part> part = new Part();
        part->New(builder->GetMesh(0.01f, false));
        // The parts switch at z 10 and z 20. At 10.5 the first gives way to the second, while at
        // 25 there is no third part to move on to.
        part->switchZ = 10 * (p + 1);
        level().parts.push_back(part);
    }
    level().Reset();
    renderer->renders.clear();
    frame(0.0f, 0.0f, 5.0f);
    EXPECT_EQ(0, level().currentPart);
    EXPECT_EQ(1u, renderer->renders.size());
    frame(0.0f, 0.0f, 10.5f);
    EXPECT_EQ(1, level().currentPart);
    EXPECT_FALSE(level().parts[0]->active);
    EXPECT_TRUE(level().parts[1]->active);
    frame(0.0f, 0.0f, 25.0f);
    EXPECT_EQ(1, level().currentPart) << "the last Part stays";
    EXPECT_TRUE(level().parts[1]->active) << "and is made active again";
    renderer->renders.clear();
    frame(0.0f, 0.0f, 26.0f);
    EXPECT_EQ(0u, renderer->renders.size()) << "its mesh is passed";

    level().Reset();
    EXPECT_EQ(0, level().currentPart);
    EXPECT_TRUE(level().parts[0]->active);
    EXPECT_FALSE(level().parts[1]->active);
    // The mesh passed at z 26 must be visible again for the next run.
    EXPECT_TRUE(level().parts[1]->meshes[0]->visible);
}

TEST_F(LevelFrameTest, ResetBringsBackEveryBoneAndEndsTheSparkles) {
    level().AddBone(slm::vec3(10, 2, 5), 0);
    level().AddBone(slm::vec3(10, 2, 50), 0);
    level().grass.push_back(new Grass(slm::translate(slm::vec3(3.0f, 2.0f, 1.0f))));
    frame(10.0f, 2.0f, 5.0f);
    // The grass at z 1 is now 19 cells behind, past the limit of seven, while the bone at 50 is
    // still ahead within the window.
    frame(10.0f, 2.0f, 20.0f);
    EXPECT_EQ(1, level().boneStart);
    EXPECT_EQ(1, level().grassStart);
    level().Reset();
    EXPECT_EQ(0, level().boneStart);
    EXPECT_EQ(0, level().grassStart);
    EXPECT_TRUE(level().bones[0]->active);
    for (int s = 0; s < level().sparkles.size; ++s)
        EXPECT_FALSE(level().sparkles[s]->active);
    frame(10.0f, 2.0f, 0.0f);
    EXPECT_EQ(2, drawsOf("bone"));
}

TEST_F(LevelFrameTest, ALevelWithoutPartsDrawsNoBlocks) {
    level().Reset();
    frame(10.0f, 2.0f, 5.0f);
    EXPECT_TRUE(renderer->renders.empty());
}

TEST_F(LevelFrameTest, ABoneSwaysAndItsShadowLiesOnTheGroundBelow) {
    // Blocks in cells y 0 and 1 put the ground at height 2 below the bone, and the shadow lies
    // 0.05 above it to give 2.05.
    for (int y = 0; y < 2; ++y)
        level().grid[(10 * 20 + y) * 1000 + 12] = 0x01;
    level().AddBone(slm::vec3(10, 2, 12), 0);
    const Bone& bone = *level().bones[0];
    EXPECT_EQ(10, bone.cellX);
    EXPECT_EQ(2, bone.cellY);
    EXPECT_EQ(12, bone.cellZ);
    EXPECT_GE(bone.spinPhase, 0.0f);
    EXPECT_LT(bone.spinPhase, 3.14f);
    EXPECT_FLOAT_EQ(10.5f, bone.matrix.m[12]);
    EXPECT_FLOAT_EQ(2.5f, bone.matrix.m[13]);
    EXPECT_FLOAT_EQ(12.2f, bone.matrix.m[14]);
    EXPECT_FLOAT_EQ(2.05f, bone.shadowMatrix.m[13]);
    // The bone is held by reference and the frame changes its phase, so the old value is copied
    // first.
    const float phase = bone.spinPhase;
    frame(10.0f, 2.0f, 0.0f);
    EXPECT_FLOAT_EQ(phase + 0.07f, bone.spinPhase);
    // The sway uses the phase already moved on by 0.07. It is applied for the draw alone: the
    // stored matrix stays as it was, and the shadow does not sway.
    const slm::mat4 sway = bone.matrix * slm::rotateZ(0.3f * std::cos(bone.spinPhase));
    ASSERT_EQ(1, drawsOf("bone"));
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(sway.m[i], draws[0].matrix.m[i]);
    EXPECT_EQ(bone.shadowMatrix, draws[1].matrix);
}

} // namespace
