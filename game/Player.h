#pragma once

#include "AnimationPlayer.h"
#include "Input.h"
#include "Particle.h"
#include "Smoke.h"
#include "core/Object.h"
#include "core/Ref.h"
#include "core/Vector.h"
#include "render/Mesh.h"
#include "render/Sprite3D.h"
#include "slm/mat4.h"
#include "slm/vec3.h"

class Fade;
class Level;

// The dog the player steers through a level. Its collision box is an axis-aligned
// cube of edge boxSize whose minimum corner is the translation of transform: x
// across the track, y up (the feet), z forward. The model is placed through its
// general transform alone; orientation lives in yaw, pitch and roll.
class Player : public core::Object {
public:
    // Takes the game's input and copies the movement tuning from the settings.
    explicit Player(core::Ref<Input> input);
    // Lets go of the effect pools and sprites, the clips, the shadow, the model and
    // the input, in that order.
    ~Player() override;

    // Takes the dog model and the level's shadow and smoke sprites, makes the
    // confetti sprite and the two effect pools, and moves the model's own
    // translation and scale into modelScale.
    void Initialize(core::Ref<render::Mesh> model, core::Ref<render::Sprite3D> shadow,
                    core::Ref<render::Sprite3D> smokeSprite);

    // Puts the dog at the level's start, waiting in its idle clip at speed 0 with
    // the base speed cap, and brings the level back to its start. Smoke puffs go
    // out; falling confetti keeps falling.
    void Reset(core::Ref<Level> level);

    // Applies this frame's displacement one axis at a time (lateral, forward,
    // vertical), testing the leading face of the box against the level's cells:
    // blocks, wall runs, slopes, front hits, landings, obstacles and the beam.
    void Move(core::Ref<Level> level, const float& dt);
    // Samples the four corners of the box's leading face on an axis (0 x, 1 z, 2 y)
    // in the direction's sign. code gets the last non-empty sample's code; on the z
    // axis upperFirst is set when an upper sample is the first that counts. A box
    // that pokes out of the grid on its leading side hits nothing.
    bool TestCells(core::Ref<Level> level, float x, float y, float z, int axis, float direction, int& code,
                   int& upperFirst);
    // Finds the first solid or slope surface below the dog for its shadow.
    void UpdateShadow(core::Ref<Level> level);

    // One frame of the dog: the finish and the win, a collision found by the last
    // frame's movement turned into its clip, or speed, steering, the jump, the move
    // against the level, the shadow and the orientation; then its clip and transform.
    // dt is the step in seconds, frames the step in 1/60 s before the time divisor,
    // levelTimeMs the level clock, which becomes the record at the win.
    void Update(Fade& fade, core::Ref<Level> level, const float& dt, const float& frames,
                const int& levelTimeMs);
    // Forward speed towards the cap, which decays to the base cap; the forward step.
    void UpdateSpeed(const float& dt);
    // Sideways velocity from the keys A and D or the knob, friction otherwise; the
    // lateral step.
    void UpdateSteering(const float& dt);
    // Gravity, the jump and the wall jump on N or a free touch; the vertical step.
    void UpdateJump(const float& dt);
    // Eases yaw, pitch and roll towards the direction of travel; on a beam the lean
    // grows until it throws the dog off.
    void UpdateOrientation(const float& frames);

    // Draws the dog, its shadow, the active smoke puffs and the confetti; the
    // effects age by frames.
    void Render(float frames);

    // Writes the model's general transform from the position, the rotations and
    // modelScale, only when it changes.
    void UpdateTransform();

    // One step of the single-puff countdown, which runs down with the speed; at its
    // end the next puff of the ring starts behind the dog.
    void SmokePuff();
    // Starts a handful of puffs from the first of the pool, around the dog.
    void SmokeBurst();

    // The shadow's alpha for a height of the feet above the ground: opaque on the
    // ground, 55 from 2 units up; also opaque when the feet are below the ground.
    static unsigned int ShadowAlpha(float heightAboveGround);

    core::Ref<Input> input;
    core::Ref<render::Mesh> model;
    core::Ref<render::Sprite3D> shadow;
    float modelScale;
    slm::mat4 transform;
    slm::mat4 modelOffset;
    slm::vec3 shadowPosition;
    // This frame's displacement: x lateral, y vertical, z forward.
    slm::vec3 frameStep;
    float yaw;
    float pitch;
    float roll;
    float boxSize;
    float contactGap;
    AnimationPlayer animation;
    bool grounded;
    bool fellOut;
    bool jumping;
    bool wallRunning;
    bool restartRequested;
    // -1: the wall is on the +x side; +1: on the -x side.
    int wallSide;
    bool boneCollected;
    float wallJumpTimer;
    float collisionEndY;
    float collisionEndZ;
    float speedCap;
    float speedCapDecay;
    float speed;
    float lowSpeedAcceleration;
    float accelerationThreshold;
    float highSpeedAcceleration;
    float maxSideSpeed;
    float sideAcceleration;
    float sideVelocity;
    float verticalVelocity;
    float gravity;
    float jumpSpeed;
    int hitY;
    int hitX;
    bool frontHit;
    bool collisionPending;
    bool landedOnObstacle;
    float collisionOffsetY;
    float collisionOffsetZ;
    bool sinkThrough;
    bool winPending;
    bool finishPanel;
    bool balancing;
    float beamCooldown;
    float slopeTilt;
    float deathDelay;
    bool jumpReleased;
    bool frontHitObstacle;
    float heightAboveGround;
    bool finished;
    core::Ref<render::Sprite3D> smokeSprite;
    core::Vector<core::Ref<Smoke>> smokes;
    core::Ref<render::Sprite3D> particleSprite;
    core::Vector<core::Ref<Particle>> particles;
    int nextParticle;
    float confettiTimer;
    int nextSmoke;
    float smokeInterval;
    float smokeCountdown;

private:
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // A puff placed at the offset behind the dog, its z axis pointing back and up.
    slm::mat4 PuffTransform(float ox, float oy, float oz) const;
    // Whether either of two cells holds an obstacle.
    static bool ObstacleProbe(Level* level, int x0, int y0, int z0, int x1, int y1, int z1);
    void EndWallRun();

    // The finished phase: confetti, slowing down, and the win once grounded at rest.
    void UpdateFinished(Level* level, float dt, float frames, int levelTimeMs);
    // The level's record and its description file, once per finish.
    void SaveRecord(Level* level, int levelTimeMs);
    // A front hit resolved into its clip, the clip's offsets, the falling death and the
    // death delay; at the clip's end the dog stands where it climbed to.
    void UpdateCollision(Fade& fade, Level* level, float dt, const slm::vec3& start);
    // Picks the clip of a new front hit from the cells around the hit cell.
    void ResolveCollision(Level* level, const slm::vec3& start);
    // The clip advanced by step seconds and the model animated to it.
    void StepClip(float step);
};
