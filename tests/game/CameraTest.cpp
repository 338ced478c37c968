// The camera rig: the start orbit, the swing behind the dog, the field of view, the
// roll and fall offsets, the easing of the view matrix and the screen camera.

#include "Camera.h"

#include "PlayerFixture.h"

#include "slm/transform.h"
#include "slm/vec4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Three quarters of a turn, 3 pi / 2: the cosine is 0 and the sine -1, so the eye stands at a
// smaller z than the dog, which runs towards larger z.
const float BEHIND = 4.712389f;

// The dog stands at (5, 2, 30) and the camera starts from that transform, so the expected eye and
// focus positions below are worked out from these three numbers.
class CameraTest : public movra_test::PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        player->transform = slm::translate(slm::vec3(5.0f, 2.0f, 30.0f));
        camera = new Camera(player->transform);
    }
    void TearDown() override {
        // The camera is released before the base fixture takes down what it set up.
        camera = nullptr;
        PlayerFixture::TearDown();
    }

    // The frames argument is the length of one update in frames, so updates(1, 2.0f) moves as far
    // as two single frames. Without smooth the view jumps to its target.
    void updates(int n, float frames = 1.0f, bool smooth = true) {
        for (int i = 0; i < n; ++i)
            camera->Update(*player, frames, smooth);
    }

    core::Ref<Camera> camera;
};

TEST_F(CameraTest, TheStartOrbitStandsBesideTheDogLookingAtIt) {
    EXPECT_EQ(camera->angle, 2.0f);
    EXPECT_EQ(camera->distance, 10.0f);
    EXPECT_EQ(camera->zOffset, -1.57f);
    EXPECT_EQ(camera->heightOffset, 0.0f);
    EXPECT_EQ(camera->fieldOfView, 80.0f);
    EXPECT_EQ(camera->fieldOfViewTarget, 0.0f);
    // The eye lies on a circle round the dog: 5 + 10 cos 2 is about 0.84 and 30 + 10 sin 2 about
    // 39.09, so it starts ahead of the dog and to one side.
    EXPECT_FLOAT_EQ(camera->eyePoint.x, 5.0f + 10.0f * std::cos(2.0f));
    EXPECT_FLOAT_EQ(camera->eyePoint.y, 3.2f);
    EXPECT_FLOAT_EQ(camera->eyePoint.z, 30.0f + 10.0f * std::sin(2.0f));
    // The view looks along -z of the matrix, from the eye towards the dog; the matrix
    // is lifted 0.45 along its own up axis.
    const slm::mat4& m = camera->currentMatrix;
    // Elements 8 to 10 are the matrix's z axis; the camera looks the opposite way, hence the
    // signs.
    slm::vec3 forward(-m.m[8], -m.m[9], -m.m[10]);
    slm::vec3 toDog = slm::normalize(slm::vec3(5.0f, 2.0f, 30.0f) - camera->eyePoint);
    EXPECT_NEAR(slm::dot(forward, toDog), 1.0f, 1e-6f);
    slm::vec3 lift = camera->Position() - camera->eyePoint;
    EXPECT_NEAR(slm::length(lift), 0.45f, 1e-5f);
    EXPECT_NEAR(lift.x, m.m[4] * 0.45f, 1e-5f);

    const render::Camera& lens = *camera->perspectiveCamera;
    EXPECT_EQ(lens.projectionType, render::Camera::PERSPECTIVE);
    EXPECT_EQ(lens.fovy, 80.0f);
    EXPECT_EQ(lens.aspectRatio, GameSettings::aspectRatio);
    EXPECT_EQ(lens.nearPlane, 0.1f);
    EXPECT_EQ(lens.farPlane, 400.0f);
}

TEST_F(CameraTest, AtRestTheOrbitReachesBehindTheDogIn247Updates) {
    // At rest the angle grows by 0.011 a frame. From 2, 246 updates reach 4.706, and the next
    // would reach 4.717, so it is cut to the exact end value, which allows the equality check.
    updates(246);
    EXPECT_LT(camera->angle, BEHIND);
    updates(1);
    EXPECT_EQ(camera->angle, BEHIND);
    updates(10);
    EXPECT_EQ(camera->angle, BEHIND);
    // Straight behind: the eye stands on the dog's line, distance behind it.
    EXPECT_NEAR(camera->eyePoint.x, 5.25f, 1e-4f);
    // After 257 updates the distance has shrunk to about 2.98, which puts the eye near z = 27.02.
    EXPECT_LT(camera->eyePoint.z, 30.0f - 2.9f);
}

TEST_F(CameraTest, RunningSwingsAndClosesInFaster) {
    // A positive z step counts as running: the angle then grows by 0.061 and the distance shrinks
    // by 0.07 a frame.
    player->frameStep.z = 0.1f;
    updates(1);
    EXPECT_FLOAT_EQ(camera->angle, 2.061f);
    EXPECT_FLOAT_EQ(camera->distance, 9.93f);
    // A step back is no forward movement.
    player->frameStep.z = -0.1f;
    // Two frames at the resting rates: the angle gains 2 x 0.011 and the distance loses 2 x 0.03.
    updates(1, 2.0f);
    EXPECT_FLOAT_EQ(camera->angle, 2.083f);
    EXPECT_FLOAT_EQ(camera->distance, 9.87f);
}

TEST_F(CameraTest, TheDistanceEndsJustBelowThreeAndStays) {
    // The distance loses 0.03 a frame until it is below 3. After 233 updates it is about 3.01, so
    // one more step follows and it stays near 2.98 rather than at exactly 3.
    updates(300);
    EXPECT_LT(camera->distance, 3.0f);
    EXPECT_GT(camera->distance, 2.97f);
    const float closest = camera->distance;
    updates(20);
    EXPECT_EQ(camera->distance, closest);
}

TEST_F(CameraTest, TheFieldOfViewWidensWithSpeedUpToSixty) {
    // The target is 45 + 1.6 x speed, capped at 60: speed 5 gives 53, 9.375 just reaches the cap
    // and 20 would give 77.
    struct Case {
        float speed, target;
    } cases[] = {{0.0f, 45.0f}, {5.0f, 53.0f}, {9.375f, 60.0f}, {20.0f, 60.0f}};
    for (const Case& c : cases) {
        // Reset brings the field of view back to 80, the start value the expected result counts
        // from. For speed 5 one frame gives 80 - 27 x 0.4 = 69.2.
        camera->Reset(player->transform);
        player->speed = c.speed;
        updates(1);
        EXPECT_FLOAT_EQ(camera->fieldOfViewTarget, c.target) << "speed " << c.speed;
        // 40 % of the way from 80 per frame, and the lens follows.
        EXPECT_FLOAT_EQ(camera->fieldOfView, 80.0f + (c.target - 80.0f) * 0.4f) << "speed " << c.speed;
        EXPECT_EQ(camera->perspectiveCamera->fovy, camera->fieldOfView);
    }
    player->speed = 0.0f;
    updates(100);
    EXPECT_NEAR(camera->fieldOfView, 45.0f, 1e-4f);
    camera->Reset(player->transform);
    EXPECT_EQ(camera->fieldOfView, 80.0f);
    EXPECT_EQ(camera->perspectiveCamera->fovy, 80.0f);
}

TEST_F(CameraTest, WithoutSmoothingTheViewIsItsTarget) {
    // A copy, because Update changes the matrix in place.
    const slm::mat4 start = camera->currentMatrix;
    updates(1, 1.0f, true);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(camera->currentMatrix.m[i],
                        start.m[i] + (camera->targetMatrix.m[i] - start.m[i]) * 0.15f)
            << "element " << i;
    EXPECT_TRUE(camera->perspectiveCamera->transform == camera->currentMatrix);

    // The dog is moved far away so that a view still easing could not match its target.
    player->transform = slm::translate(slm::vec3(9.0f, 4.0f, 80.0f));
    updates(1, 1.0f, false);
    EXPECT_TRUE(camera->currentMatrix == camera->targetMatrix);
    EXPECT_TRUE(camera->perspectiveCamera->transform == camera->targetMatrix);
    EXPECT_TRUE(camera->Position() == camera->eyePoint);
}

TEST_F(CameraTest, TheEyeFollowsTheFocusWithOffsetsRollAndWallSide) {
    player->collisionOffsetY = 0.2f;
    player->collisionOffsetZ = -0.3f;
    player->wallRunning = true;
    player->wallSide = 1;
    camera->roll = -0.05f;
    camera->heightOffset = -0.5f;
    updates(1, 1.0f, false);
    // Wall running rolls the camera by 0.001 a frame, here from -0.05.
    EXPECT_FLOAT_EQ(camera->roll, -0.051f);
    // Not falling: the offset of the start snaps to 0.
    EXPECT_EQ(camera->zOffset, 0.0f);

    // The factor 1.0 is the wall side set above; with the new roll the shift across is -0.102.
    const float side = 2.0f * 1.0f * camera->roll;
    const slm::vec3 focus(5.25f, 2.0f + 0.2f + 0.45f + 0.3f, 29.7f);
    EXPECT_FLOAT_EQ(camera->eyePoint.x, focus.x + camera->distance * std::cos(camera->angle) - side);
    EXPECT_FLOAT_EQ(camera->eyePoint.y, focus.y - 0.5f + 1.3f);
    EXPECT_FLOAT_EQ(camera->eyePoint.z, focus.z + camera->distance * std::sin(camera->angle));
    // The target looks at the focus moved by the roll across, rolled by half the roll.
    const slm::vec3 look(focus.x + side, focus.y, focus.z);
    // The roll is multiplied on the right, so it turns the view about its own axis and leaves the
    // eye where it is.
    const slm::mat4 expected =
        slm::lookAt(camera->eyePoint, look, slm::vec3(0.0f, 1.0f, 0.0f)) * slm::rotateZ(camera->roll * 0.5f);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(camera->targetMatrix.m[i], expected.m[i], 1e-5f) << "element " << i;
}

TEST_F(CameraTest, RollAndFallOffsetStayInTheirRanges) {
    player->wallRunning = true;
    // 150 steps of 0.001 would reach -0.15, so the roll has to stop at its limit.
    updates(150);
    EXPECT_EQ(camera->roll, -0.1f);
    player->wallRunning = false;
    // Off the wall the roll returns by 0.002 a frame, twice as fast as it builds up.
    updates(1, 2.0f);
    EXPECT_FLOAT_EQ(camera->roll, -0.096f);
    updates(60);
    EXPECT_EQ(camera->roll, 0.0f);

    camera->Reset(player->transform);
    // While falling the offset rises by 0.01 a frame from -1.57; 201 frames would take it to 0.44,
    // past the limit of 0.2.
    player->verticalVelocity = -1.0f;
    updates(1);
    EXPECT_FLOAT_EQ(camera->zOffset, -1.56f);
    updates(200);
    EXPECT_EQ(camera->zOffset, 0.2f);
    // After the fall a positive offset shrinks by 0.025 a frame instead of snapping to 0 as the
    // negative start offset does.
    player->verticalVelocity = 0.0f;
    updates(1);
    EXPECT_FLOAT_EQ(camera->zOffset, 0.175f);
    updates(10);
    EXPECT_EQ(camera->zOffset, 0.0f);
}

TEST_F(CameraTest, TheScreenCameraMapsScreenPixelsFromTheTopLeft) {
    const render::Camera& screen = *camera->screenCamera;
    // The camera's transform places it in the world, so its inverse takes world points into view
    // space.
    const slm::mat4 view = slm::inverse(screen.transform);
    const float w = GameSettings::screenWidth, h = GameSettings::screenHeight;
    struct Case {
        float x, y, ndcX, ndcY;
    } cases[] = {{0, 0, -1, 1}, {w, h, 1, -1}, {w / 2, h / 4, 0, 0.5f}};
    for (const Case& c : cases) {
        // A picture at screen (x, y) is drawn at (x, -y, -1).
        slm::vec4 clip = screen.projection * (view * slm::vec4(c.x, -c.y, -1.0f, 1.0f));
        EXPECT_NEAR(clip.x / clip.w, c.ndcX, 1e-5f) << c.x << ", " << c.y;
        EXPECT_NEAR(clip.y / clip.w, c.ndcY, 1e-5f) << c.x << ", " << c.y;
        EXPECT_GE(clip.z / clip.w, -1.0f);
        EXPECT_LE(clip.z / clip.w, 1.0f);
    }
    EXPECT_EQ(screen.nearPlane, 0.0f);
    EXPECT_EQ(screen.farPlane, 1000.0f);
}

} // namespace
