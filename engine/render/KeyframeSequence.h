#pragma once

#include "core/Vector.h"
#include "render/Object3D.h"

namespace render {

// Timed keyframes of float vectors, how to interpolate between them and whether
// they repeat. The loader writes the repeat mode, duration and valid range directly.
class KeyframeSequence : public Object3D {
public:
    enum Interpolation { LINEAR = 176, SLERP = 177, SPLINE = 178, SQUAD = 179, STEP = 180 };
    enum RepeatMode { CONSTANT = 192, LOOP = 193 };

    struct Keyframe {
        int time = -1;
    };

    // Values sized keyframes x components, all 0; every key time -1. Throws
    // core::MemoryManagerException for negative or oversized counts.
    KeyframeSequence(int keyframeCount, int componentCount, int interpolation);
    KeyframeSequence(const KeyframeSequence& other);

    Object3D* duplicate() const override;

    // Stores the key time and componentCount values. SLERP and SQUAD keys of four
    // components are normalised first. An index outside the keyframes is ignored
    // with a warning.
    void setKeyframe(int index, int time, const float* values);

    int getKeyframeCount() const { return keyTimes.size; }
    const float* getKeyframeValues(int index) const { return values.data + index * componentCount; }

    // Writes componentCount values: the sequence at the sequence time, between the
    // keys of the valid range around it. A LOOP sequence of positive duration steps
    // from its last key to the first key of the next period; otherwise the first
    // key holds before it and the last key after it.
    void sample(int sequenceTime, float* out) const;

    // Interpolators between key A at timeA and key B at timeB, at time t. The
    // fraction is 0 when timeB is not after timeA and never leaves [0, 1].
    static void interpolateLinear(float* out, int count, int timeA, const float* a, int timeB, const float* b,
                                  int t);
    // Four components; no flip toward the shorter arc.
    static void interpolateSlerp(float* out, int count, int timeA, const float* a, int timeB, const float* b,
                                 int t);
    // A Hermite curve whose two tangents are both half the step.
    static void interpolateSpline(float* out, int count, int timeA, const float* a, int timeB, const float* b,
                                  int t);
    // The nearer key: A below half way, B from half way on.
    static void interpolateStep(float* out, int count, int timeA, const float* a, int timeB, const float* b,
                                int t);

    int interpolation;
    int repeatMode;
    int duration;
    int validRangeFirst;
    int validRangeLast; // inclusive; below the first the range wraps past the last key
    int componentCount;
    core::Vector<float> values; // keyframe-major
    core::Vector<Keyframe> keyTimes;

private:
    KeyframeSequence& operator=(const KeyframeSequence&) = delete;

    void interpolate(float* out, int timeA, const float* a, int timeB, const float* b, int t) const;
};

} // namespace render

MOVRA_TYPE_NAME(render::KeyframeSequence::Keyframe, "struct render::KeyframeSequence::Keyframe")
