#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "render/Camera.h"
#include "slm/mat4.h"
#include "slm/vec3.h"

class Level;
class Player;

// The camera rig of a level: a perspective camera that orbits the running dog and a
// screen camera for the 2D overlays, whose pixels run from the top left with y down
// (a point at screen (x, y) is drawn at (x, -y, -1)). The perspective camera starts
// beside the dog, swings round behind it and closes in; its field of view widens with
// the speed, it rolls on wall runs and drops back while the dog falls. The whole view
// matrix eases towards its target every update.
class Camera : public core::Object {
public:
    // The start orbit around the translation of target (the dog's transform).
    explicit Camera(const slm::mat4& target);
    ~Camera() override;

    // Back to the start orbit beside the translation of target, field of view 80 and
    // height offset 0; the roll and the target matrix stay.
    void Reset(const slm::mat4& target);
    // One step of the orbit after the player, frames being the step in 1/60 s.
    // Without smooth the current matrix jumps to its target.
    void Update(const Player& player, float frames, bool smooth);
    // Keeps the eye out of the level's blocks, once per update after Update: with c
    // the camera position and z the cell three ahead of it, the height offset drops by
    // 0.5 (not below -2) while the cell (c.x, c.y, z) holds anything but the finish,
    // and rises by 0.5 (not above 0) while the cell (c.x, c.y + 0.5, z) is empty.
    // Cells are read through Level::GetCell, so outside the grid they are empty.
    void UpdateHeight(const Level& level);

    // The camera position: the translation of the current matrix.
    slm::vec3 Position() const;

    core::Ref<render::Camera> perspectiveCamera;
    core::Ref<render::Camera> screenCamera;
    slm::mat4 currentMatrix;
    slm::mat4 targetMatrix;
    slm::vec3 eyePoint;
    float zOffset;
    float angle;
    float roll;
    float heightOffset;
    float distance;
    float fieldOfView;
    float fieldOfViewTarget;

private:
    Camera(const Camera&) = delete;
    Camera& operator=(const Camera&) = delete;

    // Perspective projection with the current field of view.
    void SetPerspective();
    // Distance, angle, eye and current matrix of the start orbit, height offset 0.
    void StartOrbit(const slm::mat4& target);
};
