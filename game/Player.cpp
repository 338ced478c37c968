#include "Player.h"

#include "GameSettings.h"
#include "core/EngineGlobals.h"
#include "render/Graphics3D.h"
#include "slm/transform.h"

#include <algorithm>
#include <cstdlib>

namespace {

const int PARTICLE_COUNT = 20;

// Both emitters turn a puff to face back and up from the dog.
const float PUFF_TURN_Y = 3.14f;
const float PUFF_TURN_X = -0.6f;

float randomOffset(int modulus, int shift) {
    return static_cast<float>(std::rand() % modulus + shift) / 100.0f;
}

void drawNode(render::Node* node, const slm::mat4* matrix) {
    render::Graphics3D* graphics = core::engineGlobals->graphics3D;
    graphics->currentScope = 0xFFFF;
    node->render(graphics, matrix, 0xFFFF);
}

} // namespace

Player::Player(core::Ref<Input> gameInput)
    : modelScale(0.0f), transform(1.0f), modelOffset(1.0f), shadowPosition(0.0f, 0.0f, 0.0f),
      frameStep(0.0f, 0.0f, 0.0f), yaw(0.0f), pitch(0.0f), roll(0.0f), boxSize(0.5f), contactGap(0.01f),
      grounded(false), fellOut(false), jumping(false), wallRunning(false), restartRequested(false),
      wallSide(0), boneCollected(false), wallJumpTimer(0.0f), collisionEndY(0.0f), collisionEndZ(0.0f),
      speedCap(GameSettings::baseSpeedCap), speedCapDecay(GameSettings::speedCapDecay), speed(0.0f),
      lowSpeedAcceleration(GameSettings::lowSpeedAcceleration),
      accelerationThreshold(GameSettings::accelerationThreshold),
      highSpeedAcceleration(GameSettings::highSpeedAcceleration), maxSideSpeed(GameSettings::maxSideSpeed),
      sideAcceleration(GameSettings::sideAcceleration), sideVelocity(0.0f), verticalVelocity(0.0f),
      gravity(GameSettings::gravity), jumpSpeed(GameSettings::jumpSpeed), hitY(0), hitX(0), frontHit(false),
      collisionPending(true), landedOnObstacle(false), collisionOffsetY(0.0f), collisionOffsetZ(0.0f),
      sinkThrough(false), winPending(true), finishPanel(false), balancing(false), beamCooldown(0.0f),
      slopeTilt(0.0f), deathDelay(1.0f), jumpReleased(false), frontHitObstacle(false),
      heightAboveGround(0.0f), finished(false), nextParticle(0), confettiTimer(0.0f), nextSmoke(0),
      smokeInterval(1.0f), smokeCountdown(0.0f) {
    input = gameInput;
    animation.Play("IDLE");
}

// The members go in the reverse of their order: the effect pools and their
// sprites first, the input last.
Player::~Player() {}

void Player::Initialize(core::Ref<render::Mesh> dogModel, core::Ref<render::Sprite3D> shadowSprite,
                        core::Ref<render::Sprite3D> puffSprite) {
    shadow = shadowSprite;
    smokeSprite = puffSprite;

    particleSprite =
        new ("Player::Initialize", __LINE__) render::Sprite3D(smokeSprite->appearance, smokeSprite->texture);
    particleSprite->cropX = 128;
    particleSprite->cropY = 0;
    particleSprite->cropWidth = 32;
    particleSprite->cropHeight = 32;
    particleSprite->setScale(0.005f, 0.005f, 0.005f);

    particles.clear();
    for (int i = 0; i < PARTICLE_COUNT; ++i)
        particles.push_back(core::Ref<Particle>(new ("Player::Initialize", __LINE__) Particle()));

    smokes.clear();
    const int smokeCount = GameSettings::smokePuffMin + GameSettings::smokePuffRandom;
    for (int i = 0; i < smokeCount; ++i)
        smokes.push_back(core::Ref<Smoke>(new ("Player::Initialize", __LINE__) Smoke()));

    model = dogModel;
    modelScale = 0.58f * model->scale.x;
    model->setTranslation(0.0f, 0.0f, 0.0f);
    model->setScale(1.0f, 1.0f, 1.0f);

    modelOffset = slm::translate(slm::vec3(boxSize * 0.5f, 0.0f, 0.0f));
}

void Player::UpdateTransform() {
    const slm::mat4 placement = transform * modelOffset * slm::rotateY(yaw) * slm::rotateX(pitch) *
                                slm::rotateZ(roll) * slm::scale(modelScale);
    model->setTransform(placement);
}

unsigned int Player::ShadowAlpha(float height) {
    // Feet below the top of the ground row (inside a slope) count as on the ground.
    const float fade = std::min(std::max(100.0f * height, 0.0f), 200.0f);
    return static_cast<unsigned int>(255.0f - fade);
}

void Player::Render(float frames) {
    drawNode(model, model->getCompositeTransform());

    shadow->setColor(ShadowAlpha(heightAboveGround));
    if (shadowPosition.y > 0.5f && !frontHit && !finishPanel) {
        const slm::mat4 placement =
            slm::translate(
                slm::vec3(shadowPosition.x + boxSize / 2.0f, shadowPosition.y + 0.01f, shadowPosition.z)) *
            slm::rotateY(yaw) * slm::translate(slm::vec3(0.0f, 0.0f, boxSize - 0.5f)) * slm::rotateX(-1.57f);
        drawNode(shadow, &placement);
    }

    for (int i = 0; i < smokes.size; ++i)
        if (smokes[i]->active)
            smokes[i]->Render(smokeSprite, frames);
    for (int i = 0; i < particles.size; ++i)
        particles[i]->Render(particleSprite, frames);
}

slm::mat4 Player::PuffTransform(float ox, float oy, float oz) const {
    return transform * slm::translate(slm::vec3(ox, oy, oz)) * slm::rotateY(PUFF_TURN_Y) *
           slm::rotateX(PUFF_TURN_X);
}

void Player::SmokePuff() {
    smokeCountdown -= speed * 0.02f;
    if (smokeCountdown >= 0.0f)
        return;
    smokeCountdown = smokeInterval;
    if (smokes.size == 0)
        return;
    const float ox = randomOffset(20, -10) + boxSize / 2.0f;
    const float oy = randomOffset(20, 10);
    const float oz = randomOffset(20, -10);
    Smoke* smoke = smokes[nextSmoke];
    smoke->active = true;
    smoke->life = 2.0f;
    smoke->transform = PuffTransform(ox, oy, oz);
    nextSmoke = nextSmoke + 1 < smokes.size ? nextSmoke + 1 : 0;
}

void Player::SmokeBurst() {
    // A random part of 0 would divide by zero: one value is left to draw from.
    const int randomPart = std::max(GameSettings::smokePuffRandom, 1);
    const int count =
        std::min(GameSettings::smokePuffMin + std::rand() % randomPart, static_cast<int>(smokes.size));
    for (int i = 0; i < count; ++i) {
        const float ox = randomOffset(60, -30) + boxSize / 2.0f;
        const float oy = randomOffset(40, 30);
        const float oz = randomOffset(60, -50) + boxSize / 2.0f;
        Smoke* smoke = smokes[i];
        smoke->active = true;
        smoke->life = 2.0f;
        smoke->transform = PuffTransform(ox, oy, oz);
    }
}
