/*
 * Runs Set on a fresh engine object at three screen heights, with the global renderer installed
 * beforehand, and checks that the texture side it picks also governs the scale of the snapshot
 * sprite.
 */
#include "GameEngine.h"
#include "GameSettings.h"
#include "Globals.h"
#include "headless/HeadlessEngine.h"
#include "render/Image2D.h"

#include <gtest/gtest.h>

namespace {

TEST(GameEngineSnapshotTest, TheSnapshotIsASquareRgbTextureStretchedFlippedAndGreyedOverTheScreen) {
    struct Case {
        short height;
        int side;
    };
    const short savedHeight = GameSettings::screenHeight;
    for (const Case& c : {Case{720, 512}, Case{512, 512}, Case{480, 256}}) {
        headless::HeadlessEngine engine;
        gameRenderer = engine.getGraphics();
        GameSettings::screenHeight = c.height;
        // Set lowers this to 256 at height 480, so every pass, and the test's end, has to put it
        // back to 512.
        GameSettings::renderTargetSize = 512;
        {
            core::Ref<GameEngine> gameEngine = new GameEngine();
            gameEngine->Set();
            SCOPED_TRACE(c.height);
            EXPECT_EQ(c.side, GameSettings::renderTargetSize);
            render::Texture2D* texture = gameEngine->snapshotTexture;
            ASSERT_NE(nullptr, texture);
            EXPECT_EQ(c.side, texture->width);
            EXPECT_EQ(c.side, texture->height);
            EXPECT_EQ(render::Image2D::RGB, texture->format);
            EXPECT_EQ(render::Texture2D::FILTER_BASE_LEVEL, texture->levelFilter);
            EXPECT_EQ(render::Texture2D::FILTER_LINEAR, texture->imageFilter);
            render::Sprite3D* sprite = gameEngine->snapshotSprite;
            ASSERT_NE(nullptr, sprite);
            EXPECT_EQ(texture, sprite->texture.get());
            // At height 720 the side is 512, which gives a scale of 2.5 across and -1.40625 down:
            // 512 texels cover 1280 by 720 pixels, and the minus sign flips the picture
            // vertically.
            EXPECT_FLOAT_EQ(1280.0f / c.side, sprite->scale.x);
            EXPECT_FLOAT_EQ(-static_cast<float>(c.height) / c.side, sprite->scale.y);
            EXPECT_EQ(1.0f, sprite->scale.z);
            EXPECT_EQ(0x777777ffu, sprite->color);
        }
        gameRenderer = nullptr;
    }
    GameSettings::screenHeight = savedHeight;
    GameSettings::renderTargetSize = 512;
}

} // namespace
