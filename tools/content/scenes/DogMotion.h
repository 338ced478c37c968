#pragma once

#include "DogPose.h"
#include "DogRig.h"

#include <vector>

namespace scenes {

// The dog's moves as poses over a clip: phase 0 to 1 over a clip's frames. Looping
// moves come back to their first pose after phase 1.
class DogMotion {
public:
    static DogPose stand();
    static DogPose run(float phase);
    static DogPose jump(float t);
    static DogPose grab(float t);
    static DogPose collisionBlock(float t);
    static DogPose dieFall(float t);
    static DogPose die(float t);
    static DogPose obstacleBounce(float t);
    static DogPose win(float phase);
    static DogPose wallRun(float phase); // wall on the dog's left (+x)
    static DogPose idle(float phase);
    static DogPose getReady(float t);
    static DogPose startRun(float t);
    static DogPose balance(float phase);
    static DogPose vault(float t);

    // One clip of the dog's timeline: frames at 30 a second.
    struct Clip {
        const char* name;
        int firstFrame;
        int lastFrame;
        bool loops;
        DogPose (*pose)(float);
    };
    static const std::vector<Clip>& clips();

    // Milliseconds of a frame: trunc(frame x 33.333332), as the game maps clip frames.
    static int frameTime(int frame);

    // The keys of the whole timeline: one per frame of every clip, its first and
    // last frames kept.
    static std::vector<DogRig::Key> timeline();
};

} // namespace scenes
