/*
 * Moves the eye round the player in Update and turns the result into the perspective camera's
 * transform. Angle, distance, roll and the offsets persist between calls and advance by steps
 * scaled with f, so the path depends on the earlier updates. StartOrbit sets the starting state
 * for both the constructor and Reset. UpdateHeight reads the position Update has just produced and
 * changes only heightOffset, which reaches the view at the next Update.
 */
#include "Camera.h"

#include "GameSettings.h"
#include "Level.h"
#include "Player.h"
#include "slm/transform.h"

#include <algorithm>
#include <cmath>

namespace {

const float START_FIELD_OF_VIEW = 80.0f;
const float NEAR_PLANE = 0.1f;
const float FAR_PLANE = 400.0f;
const float START_DISTANCE = 10.0f;
const float START_ANGLE = 2.0f;
const float START_Z_OFFSET = -1.57f;
// The orbit ends behind the dog, which runs towards +z.
const float BEHIND = 4.712389f;
const float CLOSEST_DISTANCE = 3.0f;
const float MAX_ROLL = -0.1f;
const float MAX_FALL_OFFSET = 0.2f;
const float EASING = 0.15f;

slm::vec3 translationOf(const slm::mat4& m) {
    return slm::vec3(m.m[12], m.m[13], m.m[14]);
}

const slm::vec3 UP(0.0f, 1.0f, 0.0f);

const float LOWEST_HEIGHT_OFFSET = -2.0f;
const float HEIGHT_STEP = 0.5f;

// The cell coordinate of v, truncated towards zero; a value no cell can have reads
// as -1, which lies outside the grid.
int cellOf(float v) {
    // The range test comes before the cast because converting a float that int cannot hold is
    // undefined; NaN fails the comparison too and gives -1.
    return std::fabs(v) < 1.0e6f ? static_cast<int>(std::trunc(v)) : -1;
}

} // namespace

Camera::Camera(const slm::mat4& target)
    : currentMatrix(1.0f), targetMatrix(1.0f), eyePoint(0.0f, 0.0f, 0.0f), zOffset(0.0f), angle(0.0f),
      roll(0.0f), heightOffset(0.0f), distance(0.0f), fieldOfView(START_FIELD_OF_VIEW),
      fieldOfViewTarget(0.0f) {
    perspectiveCamera = new ("Camera::Camera", __LINE__) render::Camera();
    SetPerspective();

    const float w = GameSettings::screenWidth;
    const float h = GameSettings::screenHeight;
    screenCamera = new ("Camera::Camera", __LINE__) render::Camera();
    screenCamera->setOrthographic(0.0f, w, 0.0f, h, 0.0f, 1000.0f);
    // Placed at y = -h, the view spans y from -h to 0, which puts screen row y at -y.
    screenCamera->setTransform(slm::translate(slm::vec3(0.0f, -h, -1.0f)));

    StartOrbit(target);
}

Camera::~Camera() {
    screenCamera = nullptr;
    perspectiveCamera = nullptr;
}

void Camera::SetPerspective() {
    perspectiveCamera->setPerspective(fieldOfView, GameSettings::aspectRatio, NEAR_PLANE, FAR_PLANE);
}

void Camera::StartOrbit(const slm::mat4& target) {
    distance = START_DISTANCE;
    angle = START_ANGLE;
    zOffset = START_Z_OFFSET;
    const slm::vec3 focus = translationOf(target);
    // With cos 2 about -0.42 and sin 2 about 0.91, the eye starts 4.2 units towards -x and 9.1
    // towards +z of the focus.
    eyePoint = focus + slm::vec3(START_DISTANCE * std::cos(START_ANGLE), 1.2f,
                                 START_DISTANCE * std::sin(START_ANGLE));
    currentMatrix = slm::lookAt(eyePoint, focus, UP) * slm::translate(slm::vec3(0.0f, 0.45f, 0.0f));
    heightOffset = 0.0f;
}

void Camera::Reset(const slm::mat4& target) {
    fieldOfView = START_FIELD_OF_VIEW;
    SetPerspective();
    StartOrbit(target);
}

void Camera::Update(const Player& player, float f, bool smooth) {
    const slm::vec3 focus =
        translationOf(player.transform) +
        slm::vec3(player.boxSize * 0.5f, player.collisionOffsetY + 0.45f + 0.3f, player.collisionOffsetZ);

    // A speed of 5 gives 53 degrees; the cap of 60 is reached at 9.375.
    fieldOfViewTarget = std::min(player.speed * 1.6f + 45.0f, 60.0f);
    fieldOfView += (fieldOfViewTarget - fieldOfView) * 0.4f * f;
    SetPerspective();

    const bool movedForward = player.frameStep.z > 0.0f;
    // With f = 1 and forward movement the angle grows by 0.061 a step, reaching BEHIND from 2 in
    // 45 steps. There the cosine is 0 and the sine -1, which puts the eye on the -z side.
    if (angle < BEHIND) {
        angle += 0.011f * f;
        if (movedForward)
            angle += 0.05f * f;
        angle = std::min(angle, BEHIND);
    }
    // The distance is tested before the step and not clamped after it, so it can end slightly
    // under 3.
    if (distance > CLOSEST_DISTANCE) {
        distance -= 0.03f * f;
        if (movedForward)
            distance -= 0.04f * f;
    }

    // At f = 1 the full roll takes 100 steps to build up and 50 to level out.
    if (player.wallRunning)
        roll = std::max(roll - 0.001f * f, MAX_ROLL);
    else if (roll < 0.0f)
        roll = std::min(roll + 0.002f * f, 0.0f);

    // The lower bound of 0 also ends the start offset: the first step without a fall takes -1.57
    // straight to 0.
    if (player.verticalVelocity < 0.0f)
        zOffset = std::min(zOffset + 0.01f * f, MAX_FALL_OFFSET);
    else
        zOffset = std::max(zOffset - 0.025f * f, 0.0f);

    // Eye and look point shift in opposite directions: with wallSide 1 and roll -0.1, side is
    // -0.2, so the eye moves 0.2 towards +x and the look point 0.2 towards -x.
    const float side = 2.0f * static_cast<float>(player.wallSide) * roll;
    eyePoint = focus + slm::vec3(distance * std::cos(angle) - side, heightOffset + 1.3f,
                                 distance * std::sin(angle) + zOffset);
    const slm::vec3 look = focus + slm::vec3(side, 0.0f, 0.0f);
    targetMatrix = slm::lookAt(eyePoint, look, UP) * slm::rotateZ(roll * 0.5f);

    if (smooth) {
        for (int i = 0; i < 16; ++i)
            currentMatrix.m[i] += (targetMatrix.m[i] - currentMatrix.m[i]) * EASING * f;
    } else {
        currentMatrix = targetMatrix;
    }
    perspectiveCamera->setTransform(currentMatrix);
}

void Camera::UpdateHeight(const Level& level) {
    const slm::vec3 c = Position();
    const int x = cellOf(c.x);
    const int z = cellOf(c.z) + 3;
    const unsigned char ahead = level.GetCell(x, cellOf(c.y), z);
    if (ahead != Level::CELL_EMPTY && ahead != Level::CELL_FINISH) {
        if (heightOffset > LOWEST_HEIGHT_OFFSET)
            heightOffset -= HEIGHT_STEP;
    } else if (level.GetCell(x, cellOf(c.y + 0.5f), z) == Level::CELL_EMPTY && heightOffset < 0.0f) {
        // The probe is half a unit higher, the height one step up would bring, so the eye does not
        // rise into a block.
        heightOffset += HEIGHT_STEP;
    }
}

slm::vec3 Camera::Position() const {
    return translationOf(currentMatrix);
}
