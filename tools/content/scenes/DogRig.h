#pragma once

#include "DogPose.h"

#include "core/Ref.h"
#include "render/AnimationController.h"
#include "render/Group.h"
#include "render/SkinnedMesh.h"

#include <vector>

namespace render {
class Graphics3D;
}

namespace scenes {

// The dog: a skinned mesh on a skeleton of bone groups, facing +z, centred in x,
// feet at y = 0, about 0.86 units from nose to tail. Poses become keyframe tracks
// on the bones only.
class DogRig {
public:
    // One key of a timeline: the pose at a time; a kept key is never thinned away.
    struct Key {
        int time;
        DogPose pose;
        bool keep;
    };

    explicit DogRig(render::Graphics3D* graphics);

    // Rest position of a bone's joint in model units, and its parent (-1 for the root).
    static slm::vec3 joint(int bone);
    static int parent(int bone);
    static const char* boneName(int bone);

    // Gives every bone tracks for the timeline: an orientation track on each bone
    // that moves, a translation track on the root. Sequences are CONSTANT with a
    // duration of the last key time + 1, or LOOP with the given duration.
    void animate(const std::vector<Key>& keys, int repeatMode, int loopDuration);

    core::Ref<render::SkinnedMesh> mesh;
    core::Ref<render::Group> skeleton;
    core::Ref<render::Group> bones[BONE_COUNT];
    core::Ref<render::AnimationController> controller;
};

} // namespace scenes
