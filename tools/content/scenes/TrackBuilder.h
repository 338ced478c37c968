#pragma once

#include "core/Ref.h"
#include "render/KeyframeSequence.h"
#include "slm/vec3.h"
#include "slm/vec4.h"

#include <vector>

namespace scenes {

// Collects the keyframes of one animated property, thins out the ones that linear
// interpolation between their neighbours gives back, and makes the sequence.
class TrackBuilder {
public:
    explicit TrackBuilder(int components);

    // Keys must come in ascending time. A kept key survives the thinning (clip edges).
    void key(int time, const float* values, bool keep = false);
    void key(int time, const slm::vec3& value, bool keep = false);
    // A quaternion (x, y, z, w), turned to the same side as the key before it.
    void rotation(int time, const slm::vec4& quaternion, bool keep = false);

    // Drops every key that is not kept and that the line between the keys around it
    // reproduces within the tolerance in every component.
    void thin(float tolerance);

    int keyCount() const { return static_cast<int>(times.size()); }
    // True when every key holds the same values.
    bool constant() const;

    // LINEAR, the given repeat mode; a duration of -1 gives the last key time + 1.
    core::Ref<render::KeyframeSequence> sequence(int repeatMode = render::KeyframeSequence::CONSTANT,
                                                 int duration = -1) const;

    std::vector<int> times;
    std::vector<float> values;
    std::vector<bool> kept;

private:
    int components;
};

} // namespace scenes
