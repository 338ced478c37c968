/*
 * Moves the dog through the level's cell grid and draws it with its shadow, smoke and confetti. In
 * a normal frame Update lets speed, steering and jump fill frameStep, Move clips that step against
 * the cells and applies it, and the shadow and the angles follow. A front hit found by Move is
 * played out by UpdateCollision in the following frames instead. transform holds nothing but the
 * translation of the box's low corner; angles and scale join it in UpdateTransform. Initialize has
 * to run before Reset, Update or Render, which use the model and the sprites.
 */
#include "Player.h"

#include "Fade.h"
#include "GameSettings.h"
#include "Globals.h"
#include "Level.h"
#include "LevelInfo.h"
#include "audio/IAudioSource.h"
#include "core/EngineGlobals.h"
#include "render/Graphics3D.h"
#include "slm/transform.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// At one frame a call a piece is launched every 7th call, so a slot comes round again after about
// 140 frames, shortly before its 160 frames of life are over.
const int PARTICLE_COUNT = 20;

// Both emitters turn a puff to face back and up from the dog.
const float PUFF_TURN_Y = 3.14f;
const float PUFF_TURN_X = -0.6f;

// Works in hundredths: modulus 20 and shift -10 draw -10 to 9, which is -0.10 to 0.09.
float randomOffset(int modulus, int shift) {
    return static_cast<float>(std::rand() % modulus + shift) / 100.0f;
}

// Truncation towards zero, as positions become cells.
int cellOf(float v) {
    // A value between -1 and 0 also lands in cell 0, so a cell index turns negative only from -1
    // downwards.
    return static_cast<int>(v);
}

float fraction(float v) {
    return v - static_cast<float>(static_cast<int>(v));
}

bool isObstacle(int code) {
    return code >= 0x5E && code <= 0x66;
}

// The three slopes the dog stands on.
bool isWalkableSlope(int code) {
    return code == Level::CELL_SLOPE || code == Level::CELL_LONG_SLOPE || code == Level::CELL_LONG_SLOPE_TOP;
}

// Every slope cell, ramps down included.
bool isAnySlope(int code) {
    // Relies on the slope codes in Level being consecutive between these two constants.
    return code >= Level::CELL_SLOPE && code <= Level::CELL_DOWN_RAMP_END;
}

// The surface of a walkable slope inside its cell under the front edge of a box at z.
float slopeSurface(int code, float z, float box) {
    // With z 10.2 and box 0.5 the front edge is 0.7 into its cell: a plain slope is 0.7 high
    // there, a long slope 0.35 and its top half 0.85. The two long cells together climb one unit.
    const float f = fraction(z + box);
    if (code == Level::CELL_LONG_SLOPE)
        return f * 0.5f;
    if (code == Level::CELL_LONG_SLOPE_TOP)
        return 0.5f + f * 0.5f;
    return f;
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
    // There is no model yet at this point; StepClip leaves the model out while it is missing.
    animation.Play("IDLE");
}

// The members go in the reverse of their order: the effect pools and their
// sprites first, the input last.
Player::~Player() {}

void Player::Initialize(core::Ref<render::Mesh> dogModel, core::Ref<render::Sprite3D> shadowSprite,
                        core::Ref<render::Sprite3D> puffSprite) {
    shadow = shadowSprite;
    smokeSprite = puffSprite;

    // A sprite of its own over the same appearance and texture, so the crop and scale set below do
    // not touch the smoke sprite.
    particleSprite =
        new ("Player::Initialize", __LINE__) render::Sprite3D(smokeSprite->appearance, smokeSprite->texture);
    particleSprite->cropX = 128;
    particleSprite->cropY = 0;
    particleSprite->cropWidth = 32;
    particleSprite->cropHeight = 32;
    particleSprite->setScale(0.005f, 0.005f, 0.005f);

    // Emptied first, so that a second call refills the pools instead of growing them.
    particles.clear();
    for (int i = 0; i < PARTICLE_COUNT; ++i)
        particles.push_back(core::Ref<Particle>(new ("Player::Initialize", __LINE__) Particle()));

    smokes.clear();
    // Large enough for the biggest burst: a minimum of 5 and a random part of 4 make 9 puffs,
    // while SmokeBurst asks for 5 to 8.
    const int smokeCount = GameSettings::smokePuffMin + GameSettings::smokePuffRandom;
    for (int i = 0; i < smokeCount; ++i)
        smokes.push_back(core::Ref<Smoke>(new ("Player::Initialize", __LINE__) Smoke()));

    model = dogModel;
    // Read before the model's own scale is set back to 1. From here on the scale comes in through
    // UpdateTransform, and leaving it on the model too would apply it twice.
    modelScale = 0.58f * model->scale.x;
    model->setTranslation(0.0f, 0.0f, 0.0f);
    model->setScale(1.0f, 1.0f, 1.0f);

    // transform marks the low x edge of the box, so half a box, 0.25, centres the model in it.
    modelOffset = slm::translate(slm::vec3(boxSize * 0.5f, 0.0f, 0.0f));
}

void Player::UpdateTransform() {
    // Read from right to left: the model is scaled, rolled, pitched and yawed about its own origin
    // and only then moved to its place, so turning never shifts the dog.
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
    // UpdateShadow leaves y at 0 when it finds no ground, and then no shadow is drawn. It is
    // hidden during a front collision and at the finish panel as well.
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
    // Inactive pieces are passed too; Particle::Render returns early for them.
    for (int i = 0; i < particles.size; ++i)
        particles[i]->Render(particleSprite, frames);
}

// transform has no rotation, so the offsets run along the level's axes; the turns come last and
// pivot the puff about its own place.
slm::mat4 Player::PuffTransform(float ox, float oy, float oz) const {
    return transform * slm::translate(slm::vec3(ox, oy, oz)) * slm::rotateY(PUFF_TURN_Y) *
           slm::rotateX(PUFF_TURN_X);
}

void Player::SmokePuff() {
    // The countdown runs with speed, not time: at speed 15 each call takes off 0.3, so an interval
    // of 1.0 yields a puff on every 4th call, and at speed 0 none becomes due.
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
    // The pool is a ring, so the puff that SmokePuff used longest ago is overwritten next.
    nextSmoke = nextSmoke + 1 < smokes.size ? nextSmoke + 1 : 0;
}

void Player::SmokeBurst() {
    // A random part of 0 would divide by zero: one value is left to draw from.
    const int randomPart = std::max(GameSettings::smokePuffRandom, 1);
    // Limited to the pool, which is empty before Initialize. A burst restarts slots from 0 up,
    // even ones still active, and leaves nextSmoke alone.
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

void Player::Reset(core::Ref<Level> level) {
    confettiTimer = 0.0f;
    GameSettings::levelTimerReset = 1;
    // Has to come before UpdateShadow, which reads the position from transform.
    transform = slm::translate(level->startPosition);
    sideVelocity = 0.0f;
    verticalVelocity = 0.0f;
    speed = 0.0f;
    frameStep = slm::vec3(0.0f, 0.0f, 0.0f);
    yaw = 0.0f;
    pitch = 0.0f;
    roll = 0.0f;
    UpdateShadow(level);
    animation.Play("IDLE");

    beamCooldown = 0.0f;
    grounded = false;
    fellOut = false;
    jumping = false;
    wallRunning = false;
    restartRequested = false;
    frontHit = false;
    boneCollected = false;
    balancing = false;
    sinkThrough = false;
    finished = false;
    finishPanel = false;
    // Both flags are one-shot guards: set, they let the next front hit be resolved once and the
    // next finish be saved once.
    collisionPending = true;
    winPending = true;
    deathDelay = 1.0f;
    collisionOffsetY = 0.0f;
    collisionOffsetZ = 0.0f;
    wallJumpTimer = 0.0f;
    animation.ClearQueue();

    speedCap = GameSettings::baseSpeedCap;
    level->Reset();
    for (int i = 0; i < smokes.size; ++i)
        smokes[i]->active = false;
    // Comes last, so the model takes over the new position and the cleared angles.
    UpdateTransform();
}

// True when either of two points lies in an obstacle cell. Callers place the points well inside
// the box, so grazing an obstacle with an edge does not count.
bool Player::ObstacleProbe(Level* level, int x0, int y0, int z0, int x1, int y1, int z1) {
    return isObstacle(level->GetCell(x0, y0, z0)) || isObstacle(level->GetCell(x1, y1, z1));
}

void Player::EndWallRun() {
    // Without this check a call outside a wall run would start the RUN clip over another one.
    if (!wallRunning)
        return;
    wallRunning = false;
    animation.Play("RUN");
}

// Samples the four corners of the box face that leads in the given direction; axis 0 is x, 1 is z
// and 2 is y. code receives the last filled corner, even one that is then skipped as no hit, so it
// can be set although the result is false. Move's backward case depends on that.
bool Player::TestCells(core::Ref<Level> level, float x, float y, float z, int axis, float direction,
                       int& code, int& upperFirst) {
    code = 0;
    const float b = boxSize;
    const float lead = direction > 0.0f ? b : 0.0f;
    // A box reaching out of the grid hits nothing and leaves code at 0. lead is added on all three
    // axes, whichever one is tested.
    if (cellOf(x) < 0 || cellOf(x + lead) >= Level::WIDTH || cellOf(z) < 0 ||
        cellOf(z + lead) >= Level::LENGTH || cellOf(y) < 0 || cellOf(y + lead) >= Level::HEIGHT)
        return false;

    // The four corners of the leading face, lower ones first on the z axis.
    int cells[4][3];
    if (axis == 0) {
        const int face = cellOf(x + lead);
        const float corners[4][2] = {{y, z}, {y, z + b}, {y + b, z}, {y + b, z + b}};
        for (int i = 0; i < 4; ++i) {
            cells[i][0] = face;
            cells[i][1] = cellOf(corners[i][0]);
            cells[i][2] = cellOf(corners[i][1]);
        }
    } else if (axis == 1) {
        const int face = cellOf(z + lead);
        const float corners[4][2] = {{x, y}, {x + b, y}, {x, y + b}, {x + b, y + b}};
        for (int i = 0; i < 4; ++i) {
            cells[i][0] = cellOf(corners[i][0]);
            cells[i][1] = cellOf(corners[i][1]);
            cells[i][2] = face;
        }
    } else {
        const int face = cellOf(y + lead);
        const float corners[4][2] = {{x, z}, {x + b, z}, {x, z + b}, {x + b, z + b}};
        for (int i = 0; i < 4; ++i) {
            cells[i][0] = cellOf(corners[i][0]);
            cells[i][1] = face;
            cells[i][2] = cellOf(corners[i][1]);
        }
    }

    bool hit = false;
    for (int i = 0; i < 4; ++i) {
        const int cx = cells[i][0];
        const int cy = cells[i][1];
        const int cz = cells[i][2];
        const int sample = level->GetCell(cx, cy, cz);
        if (sample == Level::CELL_EMPTY)
            continue;
        code = sample;
        if (axis == 1) {
            // A block the back of the box already stands in does not stop it.
            if (sample == Level::CELL_SOLID && level->GetCell(cx, cy, cellOf(z)) != Level::CELL_EMPTY)
                continue;
            // Set when the lower corners are free and an upper one is hit first. It is not cleared
            // here; the caller has to do that.
            if (!hit && i >= 2)
                upperFirst = 1;
            // The last counted corner wins, so with both rows filled hitY is the upper one.
            // ResolveCollision builds on these two values.
            hitY = cy;
            hitX = cx;
        } else if (axis == 2) {
            hitX = cx;
        }
        hit = true;
    }
    return hit;
}

// Clips frameStep against the cells in the order x, z, y, each axis tested with the steps already
// clipped before it. A blocked axis gets step 0 and a snapped coordinate in X, Y or Z; a free one
// keeps its step.
void Player::Move(core::Ref<Level> level, const float& dt) {
    const float b = boxSize;
    // With a box of 0.5 this is 0.238, so the probe points q and b - q lie at 0.238 and 0.262,
    // close to the middle of the box.
    const float q = b / 2.1f;
    const float x0 = transform.m[12];
    const float y0 = transform.m[13];
    const float z0 = transform.m[14];
    float X = x0;
    float Y = y0;
    float Z = z0;
    // References, so clipping changes frameStep itself; UpdateOrientation and the next UpdateJump
    // read the clipped values.
    float& L = frameStep.x;
    float& V = frameStep.y;
    float& F = frameStep.z;
    int code = 0;
    int upperFirst = 0;

    // Has to be earned again in each call, by a solid cell underneath or a slope in front.
    grounded = false;

    // wallSide points away from the wall, so subtracting it looks one cell towards the wall. Once
    // that cell is empty the wall has ended.
    if (wallRunning && level->GetCell(cellOf(x0 + L - static_cast<float>(wallSide)), cellOf(y0),
                                      cellOf(z0)) == Level::CELL_EMPTY)
        EndWallRun();

    if (L != 0.0f) {
        const float nx = x0 + L;
        const float ny = y0;
        const float nz = z0;
        if (TestCells(level, nx, ny, nz, 0, L, code, upperFirst)) {
            bool block = false;
            const bool obstacle = isObstacle(code);
            // A solid cell blocks outright. A beam blocks only while its cooldown is below 0, so a
            // dog just thrown off can pass. A slope blocks when its surface is more than 0.1 above
            // the feet: with feet at 4.2, a surface of 0.7 blocks and one of 0.25 does not.
            if (code == Level::CELL_SOLID)
                block = true;
            else if (code == Level::CELL_BEAM)
                block = beamCooldown < 0.0f;
            else if (obstacle)
                block = ObstacleProbe(level, cellOf(L > 0.0f ? nx + q : nx + b - q), cellOf(ny + b / 2.0f),
                                      cellOf(nz + q), cellOf(L > 0.0f ? nx + q : nx + b - q),
                                      cellOf(ny + b / 2.0f), cellOf(nz + b - q));
            else if (isWalkableSlope(code))
                block = slopeSurface(code, nz, b) > fraction(ny) + 0.1f;
            if (block) {
                const float lateral = L;
                L = 0.0f;
                sideVelocity = 0.0f;
                // Moving to +x with nx 2.55, the wall is cell 3 and X becomes 3 - 0.5 - 0.01 =
                // 2.49, just short of it. Moving to -x with nx 2.98, X becomes 3.0. Obstacles let
                // the box in by a further 0.217.
                if (lateral > 0.0f)
                    X = static_cast<float>(cellOf(nx + 1.0f)) - b - contactGap + (obstacle ? b / 2.3f : 0.0f);
                else
                    X = static_cast<float>(cellOf(nx + 1.0f)) - (obstacle ? b / 2.3f : 0.0f);
                // A wall run starts only from a jump, against a solid cell and with nothing under
                // the middle of the box, so brushing a wall on the ground does not trigger it.
                if (jumping && code == Level::CELL_SOLID &&
                    level->GetCell(cellOf(nx + b / 2.0f), cellOf(ny) - 1, cellOf(nz)) == Level::CELL_EMPTY) {
                    if (lateral > 0.0f) {
                        animation.Play("WALLRUN_LEFT");
                        wallSide = -1;
                    } else {
                        animation.Play("WALLRUN_RIGHT");
                        wallSide = 1;
                    }
                    // UpdateJump takes off 10 a second, so a jump off the wall is possible after
                    // 0.2 s.
                    wallJumpTimer = 2.0f;
                    wallRunning = true;
                }
            }
        }
    }

    if (F != 0.0f) {
        const float nx = x0 + L;
        const float ny = y0;
        const float nz = z0 + F;
        if (F > 0.0f) {
            upperFirst = 0;
            if (TestCells(level, nx, ny, nz, 1, F, code, upperFirst)) {
                EndWallRun();
                if (isWalkableSlope(code)) {
                    const float s = slopeSurface(code, nz, b);
                    const float f = fraction(ny);
                    const bool steep = code == Level::CELL_SLOPE;
                    const float tilt = steep ? 0.2f : 0.1f;
                    // The feet are at or below the surface, so they are lifted onto it: at 4.2
                    // with a surface of 0.3 the dog goes to 4.31. Climbing also costs speed, more
                    // on the steep slope.
                    if (s >= f) {
                        if (!jumping) {
                            V = 0.0f;
                            verticalVelocity = 0.0f;
                        }
                        if (speed > 0.0f)
                            speed -= lowSpeedAcceleration * dt * (steep ? 0.3f : 0.1f);
                        Y = y0 + (s - f) + contactGap;
                        // The lower corners are free and the slope begins one row up: the dog
                        // rises by the surface height and, unless jumping, by half its forward
                        // step.
                        grounded = true;
                    } else if (upperFirst) {
                        if (!jumping)
                            V = 0.5f * F;
                        Y = y0 + s + contactGap;
                    }
                    // Lasts for one frame: UpdateOrientation uses it for the pitch and clears it.
                    slopeTilt = tilt;
                } else if (code == Level::CELL_SOLID || isObstacle(code)) {
                    // Slopes may end flush against a wall.
                    const bool inSlope = isAnySlope(level->GetCell(cellOf(nx), cellOf(ny), cellOf(nz))) ||
                                         isAnySlope(level->GetCell(cellOf(nx + b), cellOf(ny), cellOf(nz)));
                    if (!inSlope && code == Level::CELL_SOLID) {
                        // From the next frame on Update runs UpdateCollision, with hitX and hitY
                        // kept from this test; this flag tells an obstacle from a solid block
                        // there.
                        frontHitObstacle = false;
                        frontHit = true;
                        Z = static_cast<float>(cellOf(nz + 1.0f)) - b - contactGap;
                        F = 0.0f;
                    } else if (!inSlope && ObstacleProbe(level, cellOf(nx + q), cellOf(ny + b / 2.0f),
                                                         cellOf(nz + b / 2.0f), cellOf(nx + b - q),
                                                         cellOf(ny + b / 2.0f), cellOf(nz + b / 2.0f))) {
                        frontHitObstacle = true;
                        frontHit = true;
                        // Half a box deeper than at a solid block, matching the probe in the
                        // middle of the box: 10.74 instead of 10.49 before cell 11.
                        Z = static_cast<float>(cellOf(nz + 1.0f)) - b - contactGap + b / 2.0f;
                        F = 0.0f;
                    }
                }
            }
        } else {
            // Backwards the face cell is the back of the box itself, where a solid
            // sample never counts as a hit: the code alone decides.
            TestCells(level, nx, ny, nz, 1, F, code, upperFirst);
            if (code == Level::CELL_SOLID) {
                F = 0.0f;
                speed = 0.0f;
                Z = static_cast<float>(cellOf(nz + 1.0f));
            }
        }
    }

    if (V != 0.0f) {
        const float nx = x0 + L;
        const float ny = y0 + V;
        const float nz = z0 + F;
        if (V > 0.0f) {
            // Upwards only a solid cell stops the dog; it passes other cells from below.
            if (TestCells(level, nx, ny, nz, 2, V, code, upperFirst) && code == Level::CELL_SOLID) {
                V = 0.0f;
                verticalVelocity = 0.0f;
                Y = static_cast<float>(cellOf(ny + 1.0f)) - b - contactGap;
            }
        } else if (TestCells(level, nx, ny, nz, 2, V, code, upperFirst)) {
            // Gravity presses the dog down while it runs, so this is reached on the ground as well
            // and leaves a trail of puffs.
            SmokePuff();
            EndWallRun();
            // balancing is dropped here and set again below if the beam still carries the dog; the
            // old value tells stepping on from staying on.
            const bool wasBalancing = balancing;
            balancing = false;
            if (code == Level::CELL_SOLID) {
                V = 0.0f;
                verticalVelocity = 0.0f;
                Y = static_cast<float>(cellOf(ny + 1.0f));
            } else if (isObstacle(code)) {
                // Probes 0.238 below the feet near the middle of the box. If neither point meets
                // an obstacle the dog keeps falling; otherwise the next Update turns the landing
                // into a bounce.
                if (ObstacleProbe(level, cellOf(nx + q), cellOf(ny - q), cellOf(nz + b / 2.0f),
                                  cellOf(nx + b - q), cellOf(ny - q), cellOf(nz + b / 2.0f))) {
                    V = 0.0f;
                    verticalVelocity = 0.0f;
                    landedOnObstacle = true;
                    Y = static_cast<float>(cellOf(ny + 1.0f)) - b / 2.3f;
                }
            } else if (isWalkableSlope(code)) {
                const float s = slopeSurface(code, nz, b);
                const float f = fraction(ny);
                // Feet below the surface, or less than 0.02 above it, are put 0.02 above it: from
                // 4.30 with V -0.05 and a surface of 0.30, Y becomes 4.25 + 0.05 + 0.02 = 4.32. V
                // is cleared afterwards, as Y already includes it.
                if (f < s + 0.02f) {
                    if (!jumping)
                        Y = Y + V + (s - f) + 0.02f;
                    V = 0.0f;
                    verticalVelocity = 0.0f;
                }
            } else if (code == Level::CELL_BEAM && beamCooldown < 0.0f) {
                if (!wasBalancing) {
                    // Stepping on gives a random sideways push from -3.125 to 3.0, which the
                    // player has to balance out.
                    sideVelocity += static_cast<float>(std::rand() % 50 - 25) * 0.125f;
                    animation.Play("BALANCING");
                    jumping = false;
                }
                V = 0.0f;
                verticalVelocity = 0.0f;
                balancing = true;
                Y = static_cast<float>(cellOf(ny + 1.0f));
                // Draws the box towards the middle of the beam, 20% of the way per frame at 60
                // frames a second: over cell 3 the target is 3.25, so 3.05 becomes 3.09.
                X = X + ((static_cast<float>(hitX) + 0.5f - b / 2.0f) - X) * 0.2f * dt * 60.0f;
            }
            if (wasBalancing && !balancing) {
                L = 0.0f;
                animation.Play("RUN");
            }
            if (code == Level::CELL_SOLID) {
                grounded = true;
                // A negative cooldown lets beams carry the dog again, so solid ground ends the
                // wait after a fall.
                beamCooldown = -0.1f;
            }
        }
    }

    // Snapped coordinates plus the remaining steps, less the old position. On a beam the sideways
    // step is left out, because the pull to the middle sets x there.
    const slm::vec3 moved(X + (balancing ? 0.0f : L) - x0, Y + V - y0, Z + F - z0);
    transform = transform * slm::translate(moved);
}

// Walks down from the row of the feet to the first solid cell or slope. The column is that of the
// box's middle; solid cells count under its back or front edge, slopes under the front edge alone.
void Player::UpdateShadow(core::Ref<Level> level) {
    const float b = boxSize;
    const float x = transform.m[12];
    const float y = transform.m[13];
    const float z = transform.m[14];
    shadowPosition = slm::vec3(x, 0.0f, z);
    const int xs = cellOf(x + b / 2.0f);
    const int zBack = cellOf(z);
    const int zFront = cellOf(z + b);
    for (int j = cellOf(y); j >= 0; --j) {
        // Measured to the top of row j: feet at 5.5 over ground in row 3 are 1.5 up. Without
        // ground the value for row 0 remains.
        heightAboveGround = y - static_cast<float>(j) - 1.0f;
        const int front = level->GetCell(xs, j, zFront);
        if (level->GetCell(xs, j, zBack) == Level::CELL_SOLID || front == Level::CELL_SOLID) {
            shadowPosition.y = static_cast<float>(j) + 1.05f;
            return;
        }
        if (isWalkableSlope(front)) {
            shadowPosition.y = static_cast<float>(j) + slopeSurface(front, z, b) + 0.05f;
            return;
        }
    }
}

// The frame step: the finish, the collision clips and the run.

namespace {

const float HALF_PI = 1.5707964f;
// 50 degrees in radians, the roll at which the dog loses its balance on a beam.
const float MAX_LEAN = 0.8726647f;
const float CONFETTI_TURN_Y = 3.14f;
const float CONFETTI_INTERVAL = 6.0f;

bool isClip(const core::String& current, const char* name) {
    return current == core::String(name);
}

bool filled(Level* level, int x, int y, int z) {
    return level->GetCell(x, y, z) != Level::CELL_EMPTY;
}

} // namespace

void Player::StepClip(float step) {
    const int time = animation.Update(step);
    if (model)
        model->animate(time);
}

void Player::SaveRecord(Level* level, int levelTimeMs) {
    const int index = level->loadedLevel;
    if (!levelInfo || index < 0 || index >= levelInfo->times.size)
        return;
    LevelTimes& times = levelInfo->times[index];
    // A record of 0 means unfinished, so the first time is always taken; later only a shorter one
    // replaces it. The save below runs either way.
    if (levelTimeMs < times.record || times.record == 0)
        times.record = levelTimeMs;
    levelInfo->Save(index, false);
}

void Player::UpdateFinished(Level* level, float dt, float frames, int levelTimeMs) {
    confettiTimer -= frames;
    if (confettiTimer < 0.0f && particles.size > 0) {
        // Scatters the pieces up to 2.5 to either side and 1.0 to 3.45 above the dog.
        const float ox = static_cast<float>(std::rand() % 100 - 50) / 20.0f;
        const float oy = static_cast<float>(std::rand() % 50 + 20) / 20.0f;
        const float oz = static_cast<float>(std::rand() % 100 - 50) / 20.0f;
        Particle* piece = particles[nextParticle];
        piece->active = true;
        piece->life = 8.0f;
        piece->transform = transform * slm::translate(slm::vec3(ox, oy, oz)) * slm::rotateY(CONFETTI_TURN_Y);
        confettiTimer = CONFETTI_INTERVAL;
        nextParticle = nextParticle + 1 < particles.size ? nextParticle + 1 : 0;
    }

    sideVelocity = 0.0f;
    if (speed > 0.0f) {
        speed -= lowSpeedAcceleration * dt * 0.5f;
        // Stopping at exactly 0 matters, because the win below waits for speed to equal 0.
        if (speed < 0.0f)
            speed = 0.0f;
    }

    if (!grounded || speed != 0.0f)
        return;
    if (winPending) {
        animation.Play("WIN");
        if (winSound)
            winSound->play2d(false);
        // Cleared before the save, so that the finish saves once whatever the save does.
        winPending = false;
        finishPanel = true;
        SaveRecord(level, levelTimeMs);
    }
    // Update advances the clip by speed, which is 0 by now, so this call alone moves the WIN clip
    // on.
    StepClip(dt * 1.5f);
}

// Picks the clip for a front hit once, from the cells around the block that was hit; the block
// itself is taken to be in the cell after the dog's z.
void Player::ResolveCollision(Level* level, const slm::vec3& start) {
    animation.ClearQueue();
    const int z = cellOf(start.z);
    const bool below = filled(level, hitX, hitY - 1, z);
    const bool aboveAhead = filled(level, hitX, hitY + 1, z + 1);
    const bool twoAhead = filled(level, hitX, hitY, z + 2);
    const slm::mat4 onHitRow = slm::translate(slm::vec3(start.x, static_cast<float>(hitY), start.z));

    // With ground under the hit row, a block with another on top kills; a single solid block is
    // climbed; an obstacle kills if the cell behind it is filled and is vaulted otherwise. Without
    // ground, a block with another on top means a deadly fall, and a free top edge is grabbed.
    if (below && aboveAhead) {
        animation.Play("DIE");
    } else if (below && !frontHitObstacle) {
        animation.Play("COLLISION_BLOCK");
        animation.Queue("RUN", 0);
        SmokeBurst();
        transform = onHitRow;
    } else if (below && twoAhead) {
        animation.Play("DIE");
        SmokeBurst();
        transform = onHitRow;
    } else if (below) {
        animation.Play("COLLISION_OBSTACLE");
        animation.Queue("RUN", 0);
        SmokeBurst();
        transform = onHitRow;
    } else if (aboveAhead) {
        animation.Play("DIE_FALL");
        // True when the wall continues below the hit row and the dog's own column is empty from
        // there down to row 0, so there is nothing to land on.
        bool column = filled(level, hitX, hitY - 1, z + 1);
        for (int y = hitY; y >= 0 && column; --y)
            column = !filled(level, hitX, y, z);
        sinkThrough = column;
    } else {
        animation.Play("GRAB");
        animation.Queue("RUN", 0);
        transform = onHitRow;
    }

    speed *= 0.5f;
    collisionPending = false;
    grounded = false;
    verticalVelocity = 0.0f;
    pitch = 0.0f;
    yaw = 0.0f;
    collisionEndY = 0.0f;
    collisionEndZ = 0.0f;
}

void Player::UpdateCollision(Fade& fade, Level* level, float dt, const slm::vec3& start) {
    roll = 0.0f;
    balancing = false;
    if (collisionPending)
        ResolveCollision(level, start);

    const core::String clip = animation.GetCurrentName();
    const float p = animation.GetProgress();
    // While a clip plays, transform waits and the offsets grow with its progress towards the end
    // values. The climb reaches its full height at about 0.91 of the clip and its full depth at
    // 0.67.
    if (isClip(clip, "COLLISION_BLOCK")) {
        collisionEndY = 1.0f;
        collisionEndZ = 1.0f;
        collisionOffsetY = std::min(1.1f * p, 1.0f);
        collisionOffsetZ = std::min(1.5f * p, 1.0f);
    } else if (isClip(clip, "COLLISION_OBSTACLE")) {
        collisionEndY = 0.0f;
        collisionEndZ = 2.0f;
        collisionOffsetZ = std::min(2.0f * p, 2.0f);
    } else if (isClip(clip, "GRAB")) {
        collisionEndY = 1.0f;
        collisionEndZ = 1.0f;
        // First up, then forward: progress 0.25 gives offsets 0.5 and 0, progress 0.75 gives 1 and
        // 0.5.
        if (p < 0.5f) {
            collisionOffsetY = std::min(2.0f * p, 1.0f);
            collisionOffsetZ = 0.0f;
        } else {
            collisionOffsetY = 1.0f;
            collisionOffsetZ = std::min(2.0f * (p - 0.5f), 1.0f);
        }
    }

    const int z = cellOf(start.z);
    const bool fallingDeath = isClip(clip, "DIE_FALL");
    if (fallingDeath) {
        // With an open column the dog slides down as long as the wall ahead continues at its feet;
        // otherwise it sinks until the cell just below is filled.
        const bool sink = sinkThrough ? filled(level, hitX, cellOf(start.y), z + 1)
                                      : !filled(level, hitX, cellOf(start.y - 2.0f * dt), z);
        if (sink)
            transform =
                transform * slm::translate(slm::vec3(0.0f, -GameSettings::dieFallSinkSpeed * dt, 0.0f));
    }

    const bool dying = fallingDeath || isClip(clip, "DIE");
    // The fade starts once the delay, 1 second after a Reset, has run out; testing active keeps a
    // running fade from being restarted.
    if (dying && !fade.active) {
        if (deathDelay > 0.0f)
            deathDelay -= dt;
        if (deathDelay <= 0.0f) {
            fade.alpha = 0.0f;
            fade.direction = 1;
            fade.speed = 255;
            fade.hold = 0.3f;
            fade.peak = false;
            fade.active = true;
        }
    }

    StepClip(isClip(clip, "GRAB") || fallingDeath ? 2.5f * dt : dt);

    const core::String now = animation.GetCurrentName();
    // The queued RUN has taken over, so the clip is finished. The offsets vanish in the same frame
    // in which transform gains the whole displacement: a climb from z 10.49 ends one up at 11.49.
    // Clearing frontHit returns Update to normal movement.
    if (isClip(now, "RUN")) {
        collisionOffsetY = 0.0f;
        collisionOffsetZ = 0.0f;
        frontHit = false;
        collisionPending = true;
        transform = transform * slm::translate(slm::vec3(0.0f, collisionEndY, collisionEndZ));
    } else if (fade.peak && (isClip(now, "DIE") || isClip(now, "DIE_FALL"))) {
        restartRequested = true;
    }
    // Steering is still polled, but its result is dropped: the dog cannot be steered during the
    // clip.
    input->GetSteering();
}

void Player::UpdateSpeed(const float& dt) {
    const bool accelerate = speed < speedCap && !finished;
    if (accelerate) {
        const float a = speed > accelerationThreshold ? highSpeedAcceleration : lowSpeedAcceleration;
        // Uses the speed from before the increase: speed 10, acceleration 2 and dt 0.1 move the
        // dog 1.01 and leave it at 10.2.
        frameStep.z = speed * dt + 0.5f * a * dt * dt;
        speed += a * dt;
    }
    // A raised cap sinks back to the base value over time and never below it; the speed is then
    // pulled down with it.
    speedCap = std::max(speedCap - speedCapDecay * dt, GameSettings::baseSpeedCap);
    if (speed > speedCap)
        speed = speedCap;
    if (!accelerate)
        frameStep.z = speed * dt;
}

void Player::UpdateSteering(const float& dt) {
    if (!wallRunning && !finished) {
        float steering = 0.0f;
        // Keys come first and accelerate; the knob sets the velocity directly. Friction stops at 0
        // so it cannot push the dog the other way, and it is off on a beam, where the random push
        // has to last.
        if (input->IsKeyDown('A')) {
            sideVelocity += sideAcceleration * dt;
        } else if (input->IsKeyDown('D')) {
            sideVelocity -= sideAcceleration * dt;
        } else if (GameSettings::controlScheme == 0 && (steering = input->GetSteering()) != 0.0f) {
            sideVelocity = steering * maxSideSpeed;
        } else if (GameSettings::controlScheme == 1) {
            // No friction without the knob.
        } else if (!balancing) {
            const float friction = sideAcceleration * dt;
            if (sideVelocity > 0.0f)
                sideVelocity = std::max(sideVelocity - friction, 0.0f);
            else if (sideVelocity < 0.0f)
                sideVelocity = std::min(sideVelocity + friction, 0.0f);
        }
    }
    // The clamp yields exactly maxSideSpeed at the limit, so the equality test below holds and the
    // acceleration term is left out there.
    sideVelocity = std::min(std::max(sideVelocity, -maxSideSpeed), maxSideSpeed);
    if (sideVelocity == 0.0f)
        frameStep.x = 0.0f;
    else if (std::fabs(sideVelocity) == maxSideSpeed)
        frameStep.x = sideVelocity * dt;
    else
        frameStep.x = sideVelocity * dt + 0.5f * sideAcceleration * dt * dt;
}

void Player::UpdateJump(const float& dt) {
    const bool held = input->IsKeyDown('N') || input->FindFreeTouch();
    if (grounded)
        jumping = false;
    float g = 1.0f;
    if (wallRunning) {
        // During a wall run gravity drops to 2%, while a rise left over from the jump is braked
        // with an extra 24%, so the dog soon runs level.
        wallJumpTimer -= 10.0f * dt;
        SmokePuff();
        g = 0.02f;
        if (verticalVelocity > 0.0f)
            verticalVelocity -= gravity * dt * 0.02f * 12.0f;
    }
    verticalVelocity -= gravity * g * dt;

    if (held && (grounded || wallRunning) && !finished && !fellOut) {
        if (jumpSound)
            jumpSound->play2d(false);
        jumping = true;
        // Leaving a wall takes a fresh press after the 0.2 s have passed. From the ground no
        // release is needed, so holding the key jumps again on landing.
        if (wallRunning && jumpReleased && wallJumpTimer < 0.0f) {
            // Pushes away from the wall; the next UpdateSteering clamps this to maxSideSpeed. The
            // upward part is 0.02 * 25, half a normal jump.
            sideVelocity = static_cast<float>(wallSide) * maxSideSpeed * 4.0f;
            verticalVelocity = jumpSpeed * g * 25.0f;
            SmokeBurst();
        } else if (!wallRunning) {
            verticalVelocity = jumpSpeed;
            SmokeBurst();
        }
        jumpReleased = false;
    }
    if (!held)
        jumpReleased = true;

    // Holding on makes the jump higher while the dog rises. frameStep.y is still the previous
    // frame's step here, as Move left it.
    if (frameStep.y > 0.0f && held && !wallRunning)
        verticalVelocity += jumpSpeed * dt * 1.54f * g;
    frameStep.y = verticalVelocity * dt - 0.5f * gravity * g * dt * dt;
}

void Player::UpdateOrientation(const float& frames) {
    const float forward = frameStep.z;
    const float lateral = frameStep.x;
    const float vertical = frameStep.y;
    const float h = 0.5f * forward;

    // Level running gives atan2(positive, 0) - pi/2 = 0; rising or a slope makes it negative. With
    // h 0.05, one frame and a tilt of 0.2 it is atan2(0.2, 0.2) - pi/2, about -0.79. The 0.15
    // keeps the first argument above 0 at a standstill.
    const float pitchTarget = std::atan2(h + 0.15f * frames, 2.2f * vertical + slopeTilt) - HALF_PI;
    slopeTilt = 0.0f;

    // Builds on the present roll, so a sideways drift tips the dog further and further until it is
    // steered back.
    const float lean = roll + 0.5f * (HALF_PI - std::atan2(0.1f * frames + h, -1.3f * lateral));
    float rollTarget;
    float yawTarget;
    if (balancing) {
        if (speed > 0.3f * speedCap)
            speed -= (frames / 60.0f) * lowSpeedAcceleration * 1.03f;
        rollTarget = lean;
        // Past the limit the dog is thrown to the side it leans to, and for 60 frames Move neither
        // catches nor blocks it with a beam.
        if (roll > MAX_LEAN) {
            sideVelocity = -maxSideSpeed;
            balancing = false;
            beamCooldown = 60.0f;
        } else if (roll < -MAX_LEAN) {
            sideVelocity = maxSideSpeed;
            balancing = false;
            beamCooldown = 60.0f;
        }
        yaw = 0.0f;
        yawTarget = 0.0f;
    } else {
        // Thrown off a beam, the dog keeps tumbling until the cooldown runs out.
        rollTarget = beamCooldown < 0.0f ? 0.0f : lean;
        yawTarget = HALF_PI - std::atan2(0.1f * frames + h, 1.3f * lateral);
    }
    beamCooldown -= frames;

    // Each angle closes a tenth of its remaining gap per frame: a gap of 1.0 leaves 0.9 after one
    // frame.
    pitch += (pitchTarget - pitch) * 0.1f * frames;
    yaw += (yawTarget - yaw) * 0.1f * frames;
    roll += (rollTarget - roll) * 0.1f * frames;
}

void Player::Update(Fade& fade, core::Ref<Level> levelRef, const float& dt, const float& frames,
                    const int& levelTimeMs) {
    Level* level = levelRef;
    // Taken before anything moves; the finish test and the collision code work from this position.
    const slm::vec3 start(transform.m[12], transform.m[13], transform.m[14]);

    // Tested before the finish cell is looked up, so the confetti and braking begin one frame
    // after the dog enters it.
    if (finished)
        UpdateFinished(level, dt, frames, levelTimeMs);
    if (level->GetCell(cellOf(start.x), cellOf(start.y), cellOf(start.z)) == Level::CELL_FINISH)
        finished = true;

    if (frontHit) {
        UpdateCollision(fade, level, dt, start);
    } else if (landedOnObstacle) {
        landedOnObstacle = false;
        // This frame only sets up the bounce; the next one moves the dog with it. A quarter of the
        // speed is lost.
        verticalVelocity = GameSettings::obstacleBounceSpeed;
        speed *= 0.75f;
        animation.Play("OBSTACLE_Y_COLLISION");
        animation.Queue("RUN", 0);
        input->GetSteering();
    } else {
        if (fellOut) {
            // Out of the level: no collisions, gravity only; the dog drifts on.
            grounded = false;
            UpdateJump(dt);
            transform = transform * slm::translate(frameStep);
        } else {
            UpdateSpeed(dt);
            UpdateSteering(dt);
            UpdateJump(dt);
            Move(levelRef, dt);
            UpdateShadow(levelRef);
            UpdateOrientation(frames);
        }
        // The clip follows the ground covered: speed 10, dt 0.02 and factor 0.5 advance it by 0.1,
        // and a standing dog's clip does not move. In a jump the legs slow to a fifth of that.
        const float k = wallRunning ? 0.6f : jumping ? 0.1f : 0.5f;
        StepClip(speed * dt * k);
    }
    // Runs after every branch, so the model follows whichever one moved or turned the dog.
    UpdateTransform();
}
