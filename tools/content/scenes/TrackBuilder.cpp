/*
 * Collects keyframes in time order and turns them into a linear KeyframeSequence. Times, keep
 * marks and a flat list of values run in parallel, with a fixed number of floats per key. Keys are
 * added first, may then be thinned, and are copied out by sequence(), which leaves the builder
 * unchanged.
 */
#include "TrackBuilder.h"

#include <cmath>
#include <stdexcept>

namespace scenes {

TrackBuilder::TrackBuilder(int componentCount) : components(componentCount) {}

// Reads as many floats from v as the builder has components. An equal or earlier time throws
// before anything is stored.
void TrackBuilder::key(int time, const float* v, bool keep) {
    if (!times.empty() && time <= times.back())
        throw std::logic_error("keyframes must come in ascending time");
    times.push_back(time);
    values.insert(values.end(), v, v + components);
    kept.push_back(keep);
}

// Needs a builder with 3 components.
void TrackBuilder::key(int time, const slm::vec3& value, bool keep) {
    const float v[3] = {value.x, value.y, value.z};
    key(time, v, keep);
}

// Needs 4 components. A quaternion and its negative are the same turn, so the sign closer to the
// previous stored key is chosen: after (0, 0, 0, 1), a key (0, 0, 0, -1) is stored as (0, 0, 0,
// 1). Otherwise blending would take the long way round.
void TrackBuilder::rotation(int time, const slm::vec4& quaternion, bool keep) {
    slm::vec4 q = quaternion;
    if (!times.empty()) {
        const float* last = &values[values.size() - 4];
        if (q.x * last[0] + q.y * last[1] + q.z * last[2] + q.w * last[3] < 0.0f)
            q = -q;
    }
    const float v[4] = {q.x, q.y, q.z, q.w};
    key(time, v, keep);
}

// Drops keys that a straight line between surviving neighbours reproduces within the tolerance,
// per component. With times 0, 10, 20, 30, values 0, 1, 2, 0 and tolerance 0.1, only the key at 10
// goes.
void TrackBuilder::thin(float tolerance) {
    const int n = keyCount();
    if (n <= 2)
        return;
    std::vector<bool> keep(n, false);
    keep[0] = keep[n - 1] = true;
    int anchor = 0;
    for (int j = anchor + 2; j < n; ++j) {
        // A marked key ends the span, so it survives even on a straight line.
        bool fits = !kept[j - 1];
        for (int k = anchor + 1; k < j && fits; ++k) {
            float u =
                static_cast<float>(times[k] - times[anchor]) / static_cast<float>(times[j] - times[anchor]);
            for (int c = 0; c < components && fits; ++c) {
                float a = values[anchor * components + c], b = values[j * components + c];
                float line = a + (b - a) * u;
                if (std::fabs(line - values[k * components + c]) > tolerance)
                    fits = false;
            }
        }
        if (!fits) {
            // The span up to j - 1 passed in the previous round, so it is the furthest key the
            // line can reach.
            anchor = j - 1;
            keep[anchor] = true;
        }
    }
    std::vector<int> newTimes;
    std::vector<float> newValues;
    std::vector<bool> newKept;
    for (int i = 0; i < n; ++i) {
        if (!keep[i])
            continue;
        newTimes.push_back(times[i]);
        newValues.insert(newValues.end(), values.begin() + i * components,
                         values.begin() + (i + 1) * components);
        newKept.push_back(kept[i]);
    }
    times.swap(newTimes);
    values.swap(newValues);
    kept.swap(newKept);
}

bool TrackBuilder::constant() const {
    // Compares exactly with the first key; no key or a single one counts as constant.
    for (size_t i = components; i < values.size(); ++i)
        if (values[i] != values[i % components])
            return false;
    return true;
}

core::Ref<render::KeyframeSequence> TrackBuilder::sequence(int repeatMode, int duration) const {
    const int n = keyCount();
    if (n == 0)
        throw std::logic_error("a keyframe sequence needs keys");
    core::Ref<render::KeyframeSequence> sequence = new ("scenes::TrackBuilder::sequence", __LINE__)
        render::KeyframeSequence(n, components, render::KeyframeSequence::LINEAR);
    for (int i = 0; i < n; ++i)
        sequence->setKeyframe(i, times[i], &values[i * components]);
    sequence->repeatMode = repeatMode;
    // A negative duration means one past the last key's time: 766 gives 767.
    sequence->duration = duration >= 0 ? duration : times.back() + 1;
    sequence->validRangeFirst = 0;
    sequence->validRangeLast = n - 1;
    return sequence;
}

} // namespace scenes
