/*
 * Steps a full-screen fade through its cycle and checks its alpha, direction, flags and sprite
 * colour. Alpha climbs to 255, stays there while the hold time runs out, then falls to 0, where
 * the fade switches itself off. The peak flag is set at the turn and cleared at the end.
 */
#include "Fade.h"
#include "GameSettings.h"
#include "PrimitivesFixture.h"

#include <gtest/gtest.h>

namespace {

class FadeTest : public movra_test::PrimitivesFixture {
protected:
    static void start(Fade& fade) {
        fade.alpha = 0.0f;
        fade.speed = 255;
        fade.direction = 1;
        fade.hold = 0.3f;
        fade.active = true;
        fade.peak = false;
    }
};

TEST_F(FadeTest, ASpriteOfTheWholeScreenDrawnAtItsCentre) {
    core::Ref<Fade> fade = new Fade();
    EXPECT_FALSE(fade->active);
    EXPECT_FALSE(fade->peak);
    EXPECT_EQ(1, fade->direction);
    EXPECT_FLOAT_EQ(GameSettings::screenWidth, fade->sprite->scale.x);
    EXPECT_FLOAT_EQ(GameSettings::screenHeight, fade->sprite->scale.y);
    EXPECT_FLOAT_EQ(1.0f, fade->sprite->scale.z);
    EXPECT_EQ(1, fade->sprite->cropWidth);
    EXPECT_EQ(1, fade->sprite->cropHeight);
    EXPECT_FLOAT_EQ(GameSettings::screenWidth * 0.5f, fade->matrix.m[12]);
    EXPECT_FLOAT_EQ(-GameSettings::screenHeight * 0.5f, fade->matrix.m[13]);
    EXPECT_FLOAT_EQ(-1.0f, fade->matrix.m[14]);
}

TEST_F(FadeTest, RisesHoldsAndFallsAtSixtyUpdatesASecond) {
    core::Ref<Fade> fade = new Fade();
    start(*fade);
    const float dt = 1.0f / 60.0f;
    int firstHold = 0, turned = 0, ended = 0;
    // The cap of 400 updates ends the loop even if the fade never finishes.
    for (int update = 1; update <= 400 && fade->active; ++update) {
        const float holdBefore = fade->hold;
        const int directionBefore = fade->direction;
        fade->Update(dt);
        if (!firstHold && fade->hold < holdBefore)
            firstHold = update;
        if (directionBefore == 1 && fade->direction == -1) {
            turned = update;
            EXPECT_TRUE(fade->peak);
            EXPECT_FLOAT_EQ(255.0f, fade->alpha);
        }
        if (turned && fade->active) {
            EXPECT_TRUE(fade->peak) << "update " << update;
        }
        if (!fade->active)
            ended = update;
        // The colour is white with the alpha, its fraction dropped, in the lowest byte: 4.25 after
        // the first update gives 0xFFFFFF04.
        EXPECT_EQ(0xFFFFFF00u + static_cast<unsigned int>(fade->alpha), fade->sprite->color);
    }
    // A step is 255 / 60 = 4.25, so 60 updates fill the alpha and the hold starts at the 61st. Its
    // 0.3 seconds take 18 updates, hence the turn at 79.
    EXPECT_EQ(61, firstHold);
    EXPECT_EQ(79, turned);
    EXPECT_NEAR(79 + 61, ended, 1);
    EXPECT_FALSE(fade->peak);
    EXPECT_FLOAT_EQ(0.0f, fade->alpha);
}

TEST_F(FadeTest, AnInactiveFadeChangesNothing) {
    core::Ref<Fade> fade = new Fade();
    fade->alpha = 100.0f;
    // With this speed a running fade would move by 127.5 in the half second below.
    fade->speed = 255;
    fade->sprite->setColor(0x12345678u);
    fade->Update(0.5f);
    EXPECT_FLOAT_EQ(100.0f, fade->alpha);
    EXPECT_EQ(0x12345678u, fade->sprite->color);
}

} // namespace
