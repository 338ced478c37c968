#pragma once

#include "render/Object3D.h"

namespace render {

class KeyframeSequence;

// Maps the world time onto the time of the sequences it controls and gives the
// weight of their tracks. The loader writes the fields directly.
class AnimationController : public Object3D {
public:
    AnimationController();
    AnimationController(const AnimationController& other);

    Object3D* duplicate() const override;

    // True when the active interval is empty (start == end) or holds the time.
    bool isActive(int worldTime) const;

    // The sequence time of the world time: scaled by the speed from the reference
    // times, rounded to an integer, then wrapped (LOOP) or clamped (CONSTANT) by the
    // sequence's duration. A LOOP sequence without a positive duration gives 0; a
    // CONSTANT one is only kept from going below 0.
    static int getSequenceTime(int worldTime, const AnimationController* controller,
                               const KeyframeSequence* sequence);

    float speed;
    float weight;
    float referenceSequenceTime;
    int activeIntervalStart;
    int activeIntervalEnd;
    int referenceWorldTime;

private:
    AnimationController& operator=(const AnimationController&) = delete;
};

} // namespace render
