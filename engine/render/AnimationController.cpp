/*
 * Maps world time to a position in a keyframe sequence: the time since a reference point is scaled
 * by speed, offset, rounded, then wrapped or clamped to the duration. getSequenceTime does not
 * consult isActive, so the caller has to combine the two.
 */
#include "render/AnimationController.h"

#include "render/KeyframeSequence.h"

#include <climits>
#include <cmath>

namespace render {

AnimationController::AnimationController()
    : speed(1.0f), weight(1.0f), referenceSequenceTime(0.0f), activeIntervalStart(0), activeIntervalEnd(0),
      referenceWorldTime(0) {}

AnimationController::AnimationController(const AnimationController& other)
    : Object3D(other), speed(other.speed), weight(other.weight),
      referenceSequenceTime(other.referenceSequenceTime), activeIntervalStart(other.activeIntervalStart),
      activeIntervalEnd(other.activeIntervalEnd), referenceWorldTime(other.referenceWorldTime) {}

Object3D* AnimationController::duplicate() const {
    return new ("render::AnimationController::duplicate", 93) AnimationController(*this);
}

bool AnimationController::isActive(int worldTime) const {
    // Equal ends, as after default construction, mean no limit. Otherwise the end is exclusive:
    // 100 to 200 covers 199 but not 200.
    if (activeIntervalStart == activeIntervalEnd)
        return true;
    return activeIntervalStart <= worldTime && worldTime < activeIntervalEnd;
}

int AnimationController::getSequenceTime(int worldTime, const AnimationController* controller,
                                         const KeyframeSequence* sequence) {
    // Widened first, because the difference of two ints can overflow an int.
    long long elapsed = static_cast<long long>(worldTime) - controller->referenceWorldTime;
    float f = static_cast<float>(elapsed) * controller->speed + controller->referenceSequenceTime;
    float rounded = f + 0.5f;
    // Out-of-range and NaN values cannot be converted to an integer.
    long long s;
    if (!(rounded == rounded))
        s = 0;
    else if (rounded >= 2147483647.0f)
        s = INT_MAX;
    else if (rounded <= -2147483648.0f)
        s = INT_MIN;
    else
        s = static_cast<long long>(rounded);

    long long d = sequence->duration;
    if (sequence->repeatMode == KeyframeSequence::LOOP) {
        if (d <= 0)
            return 0;
        // The remainder keeps the sign of s, so negative times need a shift: with duration 300,
        // -50 becomes 250.
        s %= d;
        if (s < 0)
            s += d;
    } else if (sequence->repeatMode == KeyframeSequence::CONSTANT) {
        // Holds the time within 0 to d - 1: with duration 300, 450 becomes 299.
        if (s < 0)
            s = 0;
        else if (d > 0 && s >= d)
            s = d - 1;
    }
    return static_cast<int>(s);
}

} // namespace render
