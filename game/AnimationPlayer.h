#pragma once

#include "AnimationQueue.h"
#include "AnimationRange.h"

#include "core/String.h"
#include "core/Vector.h"

// Cuts the dog model's one timeline into named clips, loops the current clip
// and follows a queue of clips to play next. Update returns the time to hand
// to the model's animate.
class AnimationPlayer {
public:
    // Registers the dog's clips; the first one ("RUN") becomes current.
    AnimationPlayer();
    ~AnimationPlayer();

    // Appends a clip of frames firstFrame to lastFrame at 30 frames a second;
    // the first clip registered becomes current.
    void AddRange(const core::String& name, const int& firstFrame, const int& lastFrame);

    // Makes the first clip of that name current from its start; an unknown
    // name changes nothing. The queue is left as it is.
    void Play(const core::String& name);

    void Queue(const core::String& name, const int& count);
    void ClearQueue();

    // Advances by step seconds and returns the time in whole milliseconds.
    int Update(const float& step);

    // 0 at the start of the current clip, 1 at its end.
    float GetProgress();

    core::String GetCurrentName();

    float msPerFrame;
    int timeScale;
    int loops;
    float time;
    int current;
    core::String currentName;
    core::Vector<AnimationRange> ranges;
    core::Vector<AnimationQueue> queue;
};
