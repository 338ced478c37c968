/*
 * Checks that a Sprite's hit box and its picture are scaled separately: the hit box takes a new
 * scale at once, while the draw matrix closes in on its target with each Render. The fixture
 * supplies a headless 256 x 256 texture, large enough for every crop used, and a fixed screen
 * size. Tests place and scale a sprite, then probe it in pixels and read its matrices directly.
 */
#include "Sprite.h"
#include "GameSettings.h"
#include "headless/HeadlessEngine.h"
#include "render/Image2D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A screen whose pixel fractions are exact binary fractions.
        savedWidth = GameSettings::screenWidth;
        savedHeight = GameSettings::screenHeight;
        GameSettings::screenWidth = 1024;
        GameSettings::screenHeight = 512;
        core::Ref<render::Image2D> image = new render::Image2D(render::Image2D::RGBA, 256, 256);
        texture = engine.getGraphics()->createNewTexture(false, render::Image2D::RGBA, 0, 0);
        texture->setImage(image);
    }
    void TearDown() override {
        texture = nullptr;
        // The screen size is static, so without this later tests would run with the sizes set
        // here.
        GameSettings::screenWidth = savedWidth;
        GameSettings::screenHeight = savedHeight;
    }

    bool containsPixel(const Sprite& sprite, float px, float py) const {
        // Contains takes fractions of the screen. With power-of-two sizes the division is exact,
        // so a probe at pixel 52 falls exactly on an edge at 52 instead of slightly to one side.
        return sprite.Contains(px / GameSettings::screenWidth, py / GameSettings::screenHeight);
    }

    static void renderTimes(Sprite& sprite, int n) {
        for (int i = 0; i < n; ++i)
            sprite.Render();
    }

    // Declared before the texture, so it is destroyed after it.
    headless::HeadlessEngine engine;
    core::Ref<render::Texture2D> texture;
    short savedWidth = 0;
    short savedHeight = 0;
};

TEST_F(SpriteTest, HitBoxIsTheScaledCropAroundTheCentreWithItsEdgesOutside) {
    core::Ref<Sprite> sprite = new Sprite(texture, false, 128, 64, 64, 64);
    sprite->SetPosition(100, 100);
    sprite->SetScale(1.5f);
    // 64 pixels times 1.5 is 96, which reaches 48 to each side of 100. The box therefore runs from
    // 52 to 148 on both axes, and the probes sit on those edges and half a pixel inside.
    EXPECT_EQ(96.0f, sprite->drawnWidth);
    EXPECT_FALSE(containsPixel(*sprite, 52, 100));
    EXPECT_TRUE(containsPixel(*sprite, 52.5f, 100));
    EXPECT_TRUE(containsPixel(*sprite, 147.5f, 100));
    EXPECT_FALSE(containsPixel(*sprite, 148, 100));
    EXPECT_FALSE(containsPixel(*sprite, 100, 52));
    EXPECT_TRUE(containsPixel(*sprite, 100, 52.5f));
    EXPECT_FALSE(containsPixel(*sprite, 100, 148));

    // Each frame leaves four fifths of the gap, so after 200 frames the rest is far below the
    // tolerance.
    renderTimes(*sprite, 200);
    EXPECT_NEAR(96.0f, sprite->drawMatrix.m[0] * sprite->cropWidth, 1e-3f)
        << "drawn 96 pixels wide once settled";
    EXPECT_EQ(100.0f, sprite->drawMatrix.m[12]);
    // Screen y grows downwards and the drawn y upwards, hence the changed sign.
    EXPECT_EQ(-100.0f, sprite->drawMatrix.m[13]);
    EXPECT_EQ(-1.0f, sprite->drawMatrix.m[14]);
}

TEST_F(SpriteTest, SetScaleMovesTheHitBoxAtOnceWhileThePictureEasesAFifthAFrame) {
    core::Ref<Sprite> sprite = new Sprite(texture, false, 0, 0, 64, 64);
    sprite->SetPosition(300, 200);
    sprite->SetScale(2.0f);
    EXPECT_EQ(128.0f, sprite->drawnWidth);
    EXPECT_EQ(128.0f, sprite->drawnHeight);
    // Half of 128 is 64, so 63 pixels out is inside; at the unscaled half width of 32 it would be
    // outside.
    EXPECT_TRUE(containsPixel(*sprite, 300 - 63, 200));
    EXPECT_EQ(1.0f, sprite->drawMatrix.m[0]) << "nothing drawn yet has moved";

    renderTimes(*sprite, 10);
    // The share of the way from scale 1 to scale 2 already covered. Ten frames leave 0.8 to the
    // power 10, about 0.107, so about 0.893 is done.
    const float covered = (sprite->drawMatrix.m[0] - 1.0f) / (2.0f - 1.0f);
    EXPECT_NEAR(1.0f - std::pow(0.8f, 10.0f), covered, 1e-4f);
    EXPECT_NEAR(0.8926f, covered, 1e-3f);
}

TEST_F(SpriteTest, SetScaleXYJumpsToTheUniformScaleAndStretchesOnlyTheHitBoxHeight) {
    core::Ref<Sprite> sprite = new Sprite(texture, false, 0, 0, 64, 32);
    sprite->SetPosition(500, 250);
    sprite->SetScaleXY(1.0f, 2.0f);
    EXPECT_EQ(64.0f, sprite->drawnWidth);
    EXPECT_EQ(64.0f, sprite->drawnHeight);
    EXPECT_EQ(1.0f, sprite->drawMatrix.m[0]);
    EXPECT_EQ(1.0f, sprite->drawMatrix.m[5]);
    // With the matrix already equal to its target, later frames have nothing left to ease.
    EXPECT_TRUE(sprite->drawMatrix == sprite->targetMatrix);
    // The crop is 32 high and stretched to 64, so the box reaches 32 from the centre: 31 is inside
    // and 33 outside. Unstretched it would reach only 16.
    EXPECT_TRUE(containsPixel(*sprite, 500, 250 - 31));
    EXPECT_FALSE(containsPixel(*sprite, 500, 250 - 33));
}

TEST_F(SpriteTest, CropIsTruncatedAndTranslucentSpritesDrawWithAlpha88OnWhite) {
    // The fractions 10.9 and 30.99 would go up if rounded, so they tell truncation from rounding.
    core::Ref<Sprite> opaque = new Sprite(texture, false, 10.9f, 20.5f, 30.99f, 40.1f);
    EXPECT_EQ(10, opaque->sprite->cropX);
    EXPECT_EQ(20, opaque->sprite->cropY);
    EXPECT_EQ(30, opaque->cropWidth);
    EXPECT_EQ(40, opaque->cropHeight);
    EXPECT_EQ(0xffffffffu, opaque->sprite->color);
    core::Ref<Sprite> translucent = new Sprite(texture, true, 0, 0, 8, 8);
    EXPECT_EQ(0xffffff88u, translucent->sprite->color);
    EXPECT_EQ(1.0f, translucent->baseScale);
    for (float v : translucent->drawMatrix.m)
        EXPECT_EQ(0.0f, v) << "nothing is drawn before the sprite is placed";
}

} // namespace
