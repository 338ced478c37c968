/*
 * Stores timed float vectors and evaluates them at a sequence time. Sampling clamps the valid
 * range, finds the last key at or before the time, picks the two keys around it and passes them on
 * to the interpolator that the mode selects. The interpolators share one helper that turns the
 * time into a fraction from 0 to 1. Key times must rise along the valid range, because the search
 * stops at the first later key.
 */
#include "render/KeyframeSequence.h"

#include "core/Debug.h"
#include "core/Movra3dAllocator.h"
#include "slm/quat.h"

namespace render {

namespace {

float fraction(int timeA, int timeB, int t) {
    // The differences are taken in 64 bits so that times near the int limits cannot overflow. Keys
    // at 100 and 300 with t at 150 give 50 / 200 = 0.25.
    long long span = static_cast<long long>(timeB) - timeA;
    if (span <= 0)
        return 0.0f;
    float u = static_cast<float>(static_cast<long long>(t) - timeA) / static_cast<float>(span);
    if (!(u > 0.0f))
        return 0.0f;
    return u < 1.0f ? u : 1.0f;
}

void copyValues(float* out, const float* from, int count) {
    for (int c = 0; c < count; ++c)
        out[c] = from[c];
}

} // namespace

KeyframeSequence::KeyframeSequence(int keyframeCount, int componentCount_, int interpolation_)
    : interpolation(interpolation_), repeatMode(LOOP), duration(-1), validRangeFirst(0), validRangeLast(0),
      componentCount(componentCount_) {
    // The component count is checked alone first, because two negative counts would multiply to a
    // positive total.
    core::checkedCount(componentCount_);
    int total = core::checkedCount(static_cast<long long>(keyframeCount) * componentCount_);
    values.resize(total, 0.0f);
    keyTimes.resize(keyframeCount);
}

KeyframeSequence::KeyframeSequence(const KeyframeSequence& other)
    : Object3D(other), interpolation(other.interpolation), repeatMode(other.repeatMode),
      duration(other.duration), validRangeFirst(other.validRangeFirst), validRangeLast(other.validRangeLast),
      componentCount(other.componentCount), values(other.values), keyTimes(other.keyTimes) {}

Object3D* KeyframeSequence::duplicate() const {
    return new ("render::KeyframeSequence::duplicate", 160) KeyframeSequence(*this);
}

void KeyframeSequence::setKeyframe(int index, int time, const float* source) {
    if (index < 0 || index >= keyTimes.size) {
        core::Debug::log(core::Debug::LEVEL_WARNING,
                         "KeyframeSequence: keyframe %d is outside the %d keyframes\n", index, keyTimes.size);
        return;
    }
    keyTimes[index].time = time;
    float* target = values.data + static_cast<long long>(index) * componentCount;
    if ((interpolation == SLERP || interpolation == SQUAD) && componentCount == 4) {
        slm::vec4 q(source[0], source[1], source[2], source[3]);
        // Slerp expects unit quaternions. One of zero length has no direction and is stored as it
        // is, which avoids a division by zero.
        if (slm::dot(q, q) > 0.0f)
            q = slm::normalize(q);
        for (int c = 0; c < 4; ++c)
            target[c] = q[c];
        return;
    }
    copyValues(target, source, componentCount);
}

void KeyframeSequence::sample(int s, float* out) const {
    int n = keyTimes.size;
    if (n <= 0 || componentCount <= 0)
        return;
    int first = validRangeFirst < 0 ? 0 : (validRangeFirst >= n ? n - 1 : validRangeFirst);
    int last = validRangeLast < 0 ? 0 : (validRangeLast >= n ? n - 1 : validRangeLast);
    // The range may wrap past the last key: with 5 keys, first 3 and last 1, the length is (1 - 3
    // + 5) % 5 + 1 = 4, which covers keys 3, 4, 0 and 1.
    int rangeLength = (last - first + n) % n + 1;

    // The last key of the range at or before s.
    int previous = -1;
    // The result is an offset from the first key of the range, not a key index; it stays -1 when
    // even the first key lies after s.
    for (int k = 0; k < rangeLength; ++k) {
        if (keyTimes[(first + k) % n].time > s)
            break;
        previous = k;
    }

    bool looping = repeatMode == LOOP && duration > 0;
    if (previous < 0) {
        // Before the first key: a loop comes from the last key of the period before.
        if (!looping) {
            copyValues(out, getKeyframeValues(first), componentCount);
            return;
        }
        // The last key is moved back by one period: a last key at 900 with duration 1000 lands on
        // -100, so with the first key at 100 a time of 0 is half way between them.
        long long timeA = static_cast<long long>(keyTimes[last].time) - duration;
        int clampedA = timeA < -2147483647LL ? -2147483647 : static_cast<int>(timeA);
        interpolate(out, clampedA, getKeyframeValues(last), keyTimes[first].time, getKeyframeValues(first),
                    s);
        return;
    }

    int a = (first + previous) % n;
    if (previous == rangeLength - 1) {
        // At or after the last key, loop and clamp alike step on to the first key of the
        // next period: a clamped sequence moves toward the first key up to d - 1.
        if (duration <= 0) {
            copyValues(out, getKeyframeValues(a), componentCount);
            return;
        }
        long long timeB = static_cast<long long>(keyTimes[first].time);
        // With the first key at 0, the last at 800 and duration 1000, a time of 900 blends toward
        // the first key at 1000, half way. If the moved key is still not after key A, the fraction
        // is 0 and A holds.
        if (s >= timeB)
            timeB += duration;
        int clampedB = timeB > 2147483647LL ? 2147483647 : static_cast<int>(timeB);
        interpolate(out, keyTimes[a].time, getKeyframeValues(a), clampedB, getKeyframeValues(first), s);
        return;
    }

    int b = (first + previous + 1) % n;
    interpolate(out, keyTimes[a].time, getKeyframeValues(a), keyTimes[b].time, getKeyframeValues(b), s);
}

void KeyframeSequence::interpolate(float* out, int timeA, const float* a, int timeB, const float* b,
                                   int t) const {
    bool quaternion = componentCount == 4;
    switch (interpolation) {
    case LINEAR:
        interpolateLinear(out, componentCount, timeA, a, timeB, b, t);
        return;
    // Slerp works on exactly four values, so keys of another size are blended linearly instead.
    case SLERP:
    case SQUAD:
        // Squad keys are interpolated along the arc between the two keys.
        if (quaternion)
            interpolateSlerp(out, componentCount, timeA, a, timeB, b, t);
        else
            interpolateLinear(out, componentCount, timeA, a, timeB, b, t);
        return;
    case SPLINE:
        interpolateSpline(out, componentCount, timeA, a, timeB, b, t);
        return;
    case STEP:
        interpolateStep(out, componentCount, timeA, a, timeB, b, t);
        return;
    // An unknown mode holds key A.
    default:
        copyValues(out, a, componentCount);
        return;
    }
}

void KeyframeSequence::interpolateLinear(float* out, int count, int timeA, const float* a, int timeB,
                                         const float* b, int t) {
    float u = fraction(timeA, timeB, t);
    float v = 1.0f - u;
    for (int c = 0; c < count; ++c)
        out[c] = a[c] * v + b[c] * u;
}

// The count is ignored: four values are read from each key and four are written, so the caller
// must make sure that the arrays hold them.
void KeyframeSequence::interpolateSlerp(float* out, int, int timeA, const float* a, int timeB, const float* b,
                                        int t) {
    float u = fraction(timeA, timeB, t);
    slm::vec4 q = slm::slerp(slm::vec4(a[0], a[1], a[2], a[3]), slm::vec4(b[0], b[1], b[2], b[3]), u);
    for (int c = 0; c < 4; ++c)
        out[c] = q[c];
}

void KeyframeSequence::interpolateSpline(float* out, int count, int timeA, const float* a, int timeB,
                                         const float* b, int t) {
    float u = fraction(timeA, timeB, t);
    float u2 = u * u;
    float u3 = u2 * u;
    for (int c = 0; c < count; ++c) {
        float step = b[c] - a[c];
        // Both tangents are m, half the step, which reduces the curve to a + step * (0.5u + 1.5u2
        // - u3). From 0 to 8 at u = 0.25 this gives 1.625, where a linear blend gives 2; at u = 1
        // it reaches b.
        float m = step * 0.5f;
        float c2 = 3.0f * step - 3.0f * m;
        float c3 = 2.0f * (a[c] - b[c]) + 2.0f * m;
        out[c] = a[c] + m * u + c2 * u2 + c3 * u3;
    }
}

void KeyframeSequence::interpolateStep(float* out, int count, int timeA, const float* a, int timeB,
                                       const float* b, int t) {
    float u = fraction(timeA, timeB, t);
    copyValues(out, u < 0.5f ? a : b, count);
}

} // namespace render
