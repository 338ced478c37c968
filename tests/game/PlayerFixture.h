/*
 * Gives player tests a ready Player with its input, recording renderer and drawing sprites, and
 * puts the shared game state back afterwards. SetUp builds the renderer first, because the texture
 * comes from it and the sprites need the texture. The player is created but not initialised, so a
 * test calls initialize when it wants the model and sprites attached. Draws then collect in the
 * sprites' logs, where the test reads them.
 */
#pragma once

// A player on a headless renderer, with sprites that log what they draw and a
// plain mesh for the dog.

#include "GameSettings.h"
#include "Globals.h"
#include "Input.h"
#include "Player.h"
#include "core/Ref.h"
#include "headless/RecordingGraphics3D.h"
#include "render/Image2D.h"
#include "render/Mesh.h"
#include "render/Sprite3D.h"
#include "render/Texture2D.h"
#include "render/TriangleListArray.h"
#include "render/VertexArray.h"
#include "render/VertexBuffer.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace movra_test {

// A sprite that keeps the matrix, colour and scale of every draw instead of batching.
class LoggingSprite : public render::Sprite3D {
public:
    struct Draw {
        slm::mat4 matrix;
        unsigned int color;
        float scale;
    };

    explicit LoggingSprite(render::Texture2D* texture) : render::Sprite3D(nullptr, texture) {}

    void render(render::Graphics3D* graphics, const slm::mat4* matrix, int flags) override {
        // The matrix is copied, so later changes by the caller do not alter the log; it must not
        // be null. Only the x scale is kept.
        draws.push_back({*matrix, color, scale.x});
        // One entry per draw, at the same index as in draws: true when both the renderer's scope
        // and the flags passed in are 0xFFFF.
        scopes.push_back(graphics->currentScope == 0xFFFF && flags == 0xFFFF);
    }

    std::vector<Draw> draws;
    std::vector<bool> scopes;
};

// The tuning the player copies, saved and put back around every test.
struct SavedSettings {
    // The initialisers read the globals when the object is constructed. As a fixture member that
    // happens before SetUp, so changes made there or in the test are undone. A further setting
    // needs both a field here and a line in restore.
    int smokePuffMin = GameSettings::smokePuffMin;
    int smokePuffRandom = GameSettings::smokePuffRandom;
    float baseSpeedCap = GameSettings::baseSpeedCap;
    float maxSideSpeed = GameSettings::maxSideSpeed;
    int controlScheme = GameSettings::controlScheme;
    unsigned char levelTimerReset = GameSettings::levelTimerReset;

    void restore() const {
        GameSettings::smokePuffMin = smokePuffMin;
        GameSettings::smokePuffRandom = smokePuffRandom;
        GameSettings::baseSpeedCap = baseSpeedCap;
        GameSettings::maxSideSpeed = maxSideSpeed;
        GameSettings::controlScheme = controlScheme;
        GameSettings::levelTimerReset = levelTimerReset;
    }
};

class PlayerFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        renderer = new headless::RecordingGraphics3D();
        renderer->settings.setDefaults();
        renderer->useHeadlessTextures();
        // Publishes the renderer through the global before the Player is constructed; TearDown
        // clears it again before the renderer is released.
        gameRenderer = renderer;

        texture = renderer->createNewTexture(false, render::Image2D::RGBA, 0, 0);
        texture->setImage(new render::Image2D(render::Image2D::RGBA, 256, 256));
        shadow = new LoggingSprite(texture);
        smoke = new LoggingSprite(texture);
        input = new Input();
        player = new Player(input);
    }

    void TearDown() override {
        // Released in reverse, users before what they use: the player before its input and
        // sprites, the sprites before their texture.
        player = nullptr;
        input = nullptr;
        shadow = nullptr;
        smoke = nullptr;
        texture = nullptr;
        gameRenderer = nullptr;
        // Must come while the renderer reference is still held, as the next line drops it.
        renderer->releaseDefaultObjects();
        renderer = nullptr;
        settings.restore();
        EngineFixture::TearDown();
    }

    // A mesh of one triangle, scaled and moved as a loaded model would be.
    core::Ref<render::Mesh> makeModel(float scale, float tx = 0.0f, float ty = 0.0f, float tz = 0.0f) {
        render::VertexBuffer* buffer =
            render::Graphics3D::createNewVertexBuffer(renderer, render::VertexBuffer::USAGE_STATIC);
        // At scale 0.01 the corners are (0,0), (1,0) and (0,1), so the legs are one unit long
        // before the mesh's own scale applies.
        const short corners[9] = {0, 0, 0, 100, 0, 0, 0, 100, 0};
        core::Ref<render::VertexArray> positions = new render::VertexArray(3, 3, 2, 0);
        positions->set(3, corners);
        buffer->setPositions(positions, 0.01f, nullptr);
        const unsigned short indices[3] = {0, 1, 2};
        render::TriangleListArray* triangles =
            new render::TriangleListArray(3, indices, render::VertexBuffer::USAGE_STATIC);
        core::Ref<render::Mesh> mesh = new render::Mesh(buffer, triangles);
        mesh->setScale(scale, scale, scale);
        mesh->setTranslation(tx, ty, tz);
        return mesh;
    }

    // The sprites go in as raw pointers, while the fixture's own references keep them alive and
    // readable for the test.
    void initialize(float scale = 1.0f) { player->Initialize(makeModel(scale), shadow.get(), smoke.get()); }

    SavedSettings settings;
    core::Ref<headless::RecordingGraphics3D> renderer;
    core::Ref<render::Texture2D> texture;
    core::Ref<LoggingSprite> shadow;
    core::Ref<LoggingSprite> smoke;
    core::Ref<Input> input;
    core::Ref<Player> player;
};

} // namespace movra_test
