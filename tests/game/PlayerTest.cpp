// The player object: construction, the model hand-over, drawing the dog and its
// shadow, and the smoke and confetti pools.

#include "PlayerFixture.h"

#include "slm/transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using movra_test::LoggingSprite;

// The shared fixture already has what these tests need. The class exists to give them a suite name
// of their own.
class PlayerTest : public movra_test::PlayerFixture {};

TEST_F(PlayerTest, ConstructionCopiesTheTuningAndWaitsInIdle) {
    GameSettings::baseSpeedCap = 7.0f;
    GameSettings::maxSideSpeed = 4.0f;
    core::Ref<Player> fresh = new Player(input);
    // The settings change after the player exists. If it read them live instead of keeping copies,
    // the two checks below would see 9 and 1.
    GameSettings::baseSpeedCap = 9.0f;
    GameSettings::maxSideSpeed = 1.0f;

    EXPECT_EQ(fresh->speedCap, 7.0f);
    EXPECT_EQ(fresh->maxSideSpeed, 4.0f);
    EXPECT_EQ(fresh->gravity, GameSettings::gravity);
    EXPECT_EQ(fresh->jumpSpeed, GameSettings::jumpSpeed);
    EXPECT_EQ(fresh->input.get(), input.get());
    EXPECT_EQ(fresh->animation.GetCurrentName().compare("IDLE"), 0);
    EXPECT_EQ(fresh->boxSize, 0.5f);
    EXPECT_EQ(fresh->contactGap, 0.01f);
    // Both flags mark something that has yet to happen once: the win, and the choice of a front
    // hit's outcome. A new player must start with them set.
    EXPECT_TRUE(fresh->winPending);
    EXPECT_TRUE(fresh->collisionPending);
    EXPECT_FALSE(fresh->grounded || fresh->jumping || fresh->frontHit || fresh->finished);
    EXPECT_EQ(fresh->deathDelay, 1.0f);
    EXPECT_EQ(fresh->smokeInterval, 1.0f);
    EXPECT_EQ(fresh->speed, 0.0f);
    EXPECT_TRUE(fresh->transform == slm::mat4(1.0f));
}

// The scale has to live in one place. Initialize keeps it in modelScale and leaves the mesh with a
// neutral scale and translation, and UpdateTransform then builds the whole placement from the
// player's own values.
TEST_F(PlayerTest, InitializeMovesTheModelScaleIntoThePlayer) {
    core::Ref<render::Mesh> model = makeModel(2.0f, 1.0f, 2.0f, 3.0f);
    player->Initialize(model, shadow.get(), smoke.get());

    EXPECT_FLOAT_EQ(player->modelScale, 1.16f);
    EXPECT_EQ(model->scale, slm::vec3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(model->translation, slm::vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(player->model.get(), model.get());
    EXPECT_EQ(player->shadow.get(), shadow.get());
    EXPECT_EQ(player->smokeSprite.get(), smoke.get());
    // The offset is half of the box size of 0.5. It takes the model from the box's corner to its
    // middle along x.
    EXPECT_EQ(player->modelOffset.m[12], 0.25f);

    // The dog stands at its position, lifted by nothing, centred over the box.
    player->transform = slm::translate(slm::vec3(4.0f, 1.0f, 10.0f));
    player->UpdateTransform();
    // The matrix is read after UpdateTransform, which writes it. The x of 4.25 is the position 4.0
    // plus the offset of 0.25, and the first diagonal element shows the kept scale of 1.16,
    // applied once.
    const slm::mat4& placed = *model->getCompositeTransform();
    EXPECT_FLOAT_EQ(placed.m[12], 4.25f);
    EXPECT_FLOAT_EQ(placed.m[13], 1.0f);
    EXPECT_FLOAT_EQ(placed.m[14], 10.0f);
    EXPECT_FLOAT_EQ(placed.m[0], 1.16f);
}

TEST_F(PlayerTest, PoolsHoldTwentyConfettiAndTheSmokeOfTheSettings) {
    // The smoke pool is sized from these two settings when the player is initialized, so they are
    // set first. 3 + 3 gives 6 puffs, while the confetti pool has a fixed size.
    GameSettings::smokePuffMin = 3;
    GameSettings::smokePuffRandom = 3;
    initialize();
    ASSERT_EQ(player->particles.size, 20);
    ASSERT_EQ(player->smokes.size, 6);
    for (int i = 0; i < player->particles.size; ++i) {
        EXPECT_FALSE(player->particles[i]->active);
        EXPECT_EQ(player->particles[i]->life, 8.0f);
    }
    for (int i = 0; i < player->smokes.size; ++i) {
        EXPECT_FALSE(player->smokes[i]->active);
        EXPECT_EQ(player->smokes[i]->life, 2.0f);
    }

    // The confetti sprite shares the smoke sprite's texture, cut to its own square.
    render::Sprite3D* confetti = player->particleSprite;
    ASSERT_NE(confetti, nullptr);
    // The confetti needs a sprite of its own because the crop, the scale and the colour belong to
    // the sprite. Smoke changes its sprite's colour as it fades and would tint the confetti if
    // they shared one.
    EXPECT_NE(confetti, static_cast<render::Sprite3D*>(smoke.get()));
    EXPECT_EQ(confetti->texture.get(), texture.get());
    EXPECT_EQ(confetti->cropX, 128);
    EXPECT_EQ(confetti->cropY, 0);
    EXPECT_EQ(confetti->cropWidth, 32);
    EXPECT_EQ(confetti->cropHeight, 32);
    EXPECT_EQ(confetti->scale, slm::vec3(0.005f, 0.005f, 0.005f));
    EXPECT_EQ(confetti->color, 0xFFFFFFFFu);
}

TEST_F(PlayerTest, SmokeFadesAndShrinksWithItsLife) {
    core::Ref<LoggingSprite> sprite = new LoggingSprite(texture);
    Smoke puff;
    puff.active = true;
    puff.Render(sprite.get(), 1.0f);
    ASSERT_EQ(sprite->draws.size(), 1u);
    // A frame takes 0.05 off the life before anything is drawn, so the first draw happens at 1.95.
    // The alpha is the low byte of the colour: 1.95 x 127.5 = 248.6, cut to 248. The scale is 1.95
    // x 0.005 = 0.00975.
    EXPECT_EQ(sprite->draws[0].color, 0xFFFFFF00u + 248u);
    EXPECT_FLOAT_EQ(sprite->draws[0].scale, 0.00975f);
    EXPECT_TRUE(sprite->scopes[0]);

    // Ageing brings this to 1.0, half of the full life. That gives an alpha of 127.5, cut to 127,
    // and a scale of 0.005.
    puff.life = 1.05f;
    puff.Render(sprite.get(), 1.0f);
    EXPECT_EQ(sprite->draws.back().color, 0xFFFFFF00u + 127u);
    EXPECT_FLOAT_EQ(sprite->draws.back().scale, 0.005f);

    // About 40 frames in all: then it is off, and the sprite keeps its last look.
    for (int frame = 0; frame < 30; ++frame)
        puff.Render(sprite.get(), 1.0f);
    EXPECT_FALSE(puff.active);
    const size_t drawn = sprite->draws.size();
    // The colour is remembered to show that an inactive puff leaves the shared sprite untouched,
    // besides not drawing.
    const unsigned int lastColor = sprite->color;
    puff.Render(sprite.get(), 1.0f);
    EXPECT_EQ(sprite->draws.size(), drawn);
    EXPECT_EQ(sprite->color, lastColor);
}

TEST_F(PlayerTest, SmokeSpinsAndDriftsPerFrame) {
    core::Ref<LoggingSprite> sprite = new LoggingSprite(texture);
    Smoke puff;
    puff.active = true;
    puff.Render(sprite.get(), 2.0f);
    // Two frames of ageing at once: life 1.9; one spin of 5 x life and a drift of 0.02.
    EXPECT_FLOAT_EQ(puff.life, 1.9f);
    // The drift is 0.01 a frame and so doubles with two frames, while the spin is applied once,
    // with the life left after ageing: 5 x 1.9 = 9.5. The drift runs along the axis of the spin,
    // so the order of the two factors does not change the result.
    const slm::mat4 expected = slm::rotateZ(5.0f * 1.9f) * slm::translate(slm::vec3(0.0f, 0.0f, 0.02f));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(puff.transform.m[i], expected.m[i], 1e-6f) << i;
}

// A piece loses 0.05 of its life of 8 and falls 0.02 in each frame, which gives 160 frames in all
// and 2 units in 100 of them.
TEST_F(PlayerTest, ConfettiFallsTwoUnitsInHundredFramesAndIsGoneAfter160) {
    core::Ref<LoggingSprite> sprite = new LoggingSprite(texture);
    Particle piece;
    piece.active = true;
    piece.transform = slm::translate(slm::vec3(3.0f, 10.0f, 50.0f));
    for (int frame = 0; frame < 100; ++frame)
        piece.Render(sprite.get(), 1.0f);
    EXPECT_NEAR(piece.transform.m[13], 8.0f, 1e-4f);
    // The flutter must not be written back into the piece. Its own x stays at 3.0, otherwise the
    // sideways offsets would add up from frame to frame.
    EXPECT_FLOAT_EQ(piece.transform.m[12], 3.0f);
    EXPECT_EQ(sprite->draws.size(), 100u);
    // Drawn with the flutter of its life, about its falling position.
    const float life = piece.life;
    EXPECT_NEAR(sprite->draws.back().matrix.m[12], 3.0f + 0.5f * std::cos(life), 1e-4f);

    // 59 more frames make 159, the last one in which the piece is still alive.
    for (int frame = 100; frame < 159; ++frame)
        piece.Render(sprite.get(), 1.0f);
    EXPECT_TRUE(piece.active);
    EXPECT_EQ(sprite->draws.size(), 159u);
    const float height = piece.transform.m[13];
    // The 160th frame ends its life: neither moved nor drawn, then or later.
    piece.Render(sprite.get(), 1.0f);
    EXPECT_FALSE(piece.active);
    piece.Render(sprite.get(), 1.0f);
    EXPECT_EQ(sprite->draws.size(), 159u);
    EXPECT_EQ(piece.transform.m[13], height);
}

TEST_F(PlayerTest, ShadowAlphaFollowsTheHeightAboveGround) {
    struct Case {
        float height;
        unsigned int alpha;
    };
    // The alpha is 255 less 100 for each unit of height, kept between 55 and 255. A height of 1.5
    // gives 105, and from 2.0 upwards it stays at 55, so the shadow never fades out completely.
    const Case cases[] = {
        {-0.4f, 255}, // feet inside the ground row, as on a slope: opaque, not wrapped
        {-3.0f, 255}, {0.0f, 255}, {0.5f, 205}, {1.5f, 105}, {2.0f, 55}, {7.0f, 55},
    };
    initialize();
    // A ground height above 0.5 is needed here, since no shadow is drawn below that and the loop
    // would have nothing to read.
    player->shadowPosition = slm::vec3(2.0f, 1.05f, 20.0f);
    for (const Case& c : cases) {
        // Render takes the height as it finds it and does not work it out again, so the test can
        // set it directly.
        player->heightAboveGround = c.height;
        EXPECT_EQ(Player::ShadowAlpha(c.height), c.alpha) << c.height;
        player->Render(1.0f);
        ASSERT_FALSE(shadow->draws.empty());
        // The whole colour equals the alpha, which means that red, green and blue are 0: the
        // shadow is black and varies in opacity alone.
        EXPECT_EQ(shadow->draws.back().color, c.alpha) << c.height;
    }
}

TEST_F(PlayerTest, ShadowLiesUnderTheDogOnlyOnGroundAboveHalfAUnit) {
    initialize();
    player->yaw = 0.3f;
    player->shadowPosition = slm::vec3(2.0f, 1.05f, 20.0f);
    player->Render(1.0f);
    ASSERT_EQ(shadow->draws.size(), 1u);
    // Read from right to left: the sprite is laid flat, turned with the dog's yaw, and moved into
    // place. The place is the stored position plus 0.25 along x, to the middle of the box, and
    // 0.01 upwards, just clear of the ground.
    const slm::mat4 expected = slm::translate(slm::vec3(2.25f, 1.06f, 20.0f)) * slm::rotateY(0.3f) *
                               slm::translate(slm::vec3(0.0f, 0.0f, 0.0f)) * slm::rotateX(-1.57f);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(shadow->draws[0].matrix.m[i], expected.m[i]) << i;
    EXPECT_TRUE(shadow->scopes[0]);

    struct Case {
        const char* name;
        float height;
        bool frontHit;
        bool finishPanel;
    };
    // In each row a single condition is enough to hide the shadow, with the others left as they
    // are when it is drawn. The limit itself is excluded: ground at exactly 0.5 gets no shadow.
    // The height here is that of the ground, not the dog's height above it.
    const Case hidden[] = {
        {"no ground found", 0.0f, false, false},
        {"ground at 0.5", 0.5f, false, false},
        {"collision clip", 1.05f, true, false},
        {"finish panel", 1.05f, false, true},
    };
    for (const Case& c : hidden) {
        player->shadowPosition.y = c.height;
        player->frontHit = c.frontHit;
        player->finishPanel = c.finishPanel;
        player->Render(1.0f);
        // The count stays at the one draw from the visible case above, since the log is not
        // cleared between rows.
        EXPECT_EQ(shadow->draws.size(), 1u) << c.name;
    }
}

TEST_F(PlayerTest, RenderDrawsTheModelThenActiveSmokesAndTheConfetti) {
    initialize();
    player->transform = slm::translate(slm::vec3(5.0f, 2.0f, 30.0f));
    player->UpdateTransform();
    player->smokes[1]->active = true;
    player->smokes[3]->active = true;
    player->particles[0]->active = true;
    // Setting up may already have used the renderer. Clearing its log makes the count below cover
    // this one call to Render.
    renderer->renders.clear();
    player->Render(1.0f);

    ASSERT_EQ(renderer->renders.size(), 1u);
    EXPECT_FLOAT_EQ(renderer->renders[0].model.m[12], 5.25f);
    EXPECT_EQ(smoke->draws.size(), 2u);
    EXPECT_FLOAT_EQ(player->smokes[1]->life, 1.95f);
    // An inactive puff keeps its full life, unlike the confetti below, so it is ready to be lit at
    // any time.
    EXPECT_EQ(player->smokes[0]->life, 2.0f);
    // Every confetti piece ages, drawn or not.
    EXPECT_FLOAT_EQ(player->particles[0]->life, 7.95f);
    EXPECT_FLOAT_EQ(player->particles[5]->life, 7.95f);
}

TEST_F(PlayerTest, SinglePuffsUseThePoolAsARing) {
    initialize();
    player->speed = 10.0f;
    player->transform = slm::translate(slm::vec3(4.0f, 1.0f, 12.0f));
    int emitted = 0;
    // The bound of 100 steps ends the loop even if no puff is emitted. Seven puffs at six steps
    // each need 42.
    for (int step = 0; step < 100 && emitted < 7; ++step) {
        // SmokePuff does not report whether it emitted. The ring index moving on is the sign, and
        // its old value is the entry that was used.
        const int before = player->nextSmoke;
        player->SmokePuff();
        if (player->nextSmoke != before) {
            ++emitted;
            const int used = before;
            EXPECT_TRUE(player->smokes[used]->active);
            EXPECT_EQ(player->smokes[used]->life, 2.0f);
            // Behind the dog's box centre, a little above its feet.
            const slm::mat4& m = player->smokes[used]->transform;
            EXPECT_NEAR(m.m[12], 4.25f, 0.1001f);
            EXPECT_GE(m.m[13], 1.1f - 1e-5f);
            EXPECT_LE(m.m[13], 1.29f + 1e-5f);
            EXPECT_NEAR(m.m[14], 12.0f, 0.1001f);
            EXPECT_EQ(player->smokeCountdown, 1.0f);
        }
    }
    // The speed of 10 drains 0.2 a step: a puff every sixth step; the seventh wraps.
    EXPECT_EQ(emitted, 7);
    // The default settings give six entries. The first six puffs use 0 to 5, the seventh uses 0
    // again, and the next one would use 1.
    EXPECT_EQ(player->nextSmoke, 1);
}

TEST_F(PlayerTest, BurstStartsAtTheFirstSmokeAndSurvivesNoRandomPart) {
    struct Case {
        int min;
        int random;
        int lowest;
        int highest;
    };
    // The random part is below its setting: with 3 and 3 a burst has 3 to 5 puffs, never 6. A
    // setting of 0 must give exactly the minimum, where a remainder by 0 would be undefined. The
    // last row has an empty pool.
    const Case cases[] = {{3, 3, 3, 5}, {2, 0, 2, 2}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        GameSettings::smokePuffMin = c.min;
        GameSettings::smokePuffRandom = c.random;
        initialize();
        // The ring index is put on the last entry, so a burst that started from it would leave the
        // first one dark. With an empty pool it has to be 0, since the formula would give -1.
        player->nextSmoke = c.min + c.random > 0 ? c.min + c.random - 1 : 0;
        // The size of a burst is random, so twenty rounds are checked against the bounds. The test
        // does not ask for each possible size to turn up.
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < player->smokes.size; ++i)
                player->smokes[i]->active = false;
            player->SmokeBurst();
            int lit = 0;
            // This counts the lit puffs from the front without a break. The loop after it requires
            // the rest to be dark, and together they prove that a burst fills the pool from entry
            // 0 with no gaps.
            while (lit < player->smokes.size && player->smokes[lit]->active)
                ++lit;
            for (int i = lit; i < player->smokes.size; ++i)
                EXPECT_FALSE(player->smokes[i]->active);
            EXPECT_GE(lit, c.lowest) << c.min << "+" << c.random;
            EXPECT_LE(lit, c.highest) << c.min << "+" << c.random;
        }
        // A single puff with no pool to draw from emits nothing.
        player->speed = 100.0f;
        player->SmokePuff();
    }
}

} // namespace
