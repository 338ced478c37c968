/*
 * Keeps a play position in milliseconds on one long timeline and moves it through the clip that is
 * current. Clips are registered first, in frames, and stored as millisecond ranges; Play then
 * jumps to one by name. Update advances the position and acts only when the clip's end is passed:
 * it counts the pass, lets the queue choose the next clip, and rewinds. The count of passes is
 * shared between Play, which zeroes it, and Update, which compares it with the front queue entry.
 */
#include "AnimationPlayer.h"

// msPerFrame must be set before the first AddRange, which multiplies by it. timeScale turns the
// seconds given to Update into milliseconds.
AnimationPlayer::AnimationPlayer()
    : msPerFrame(33.333332f), timeScale(1000), loops(0), time(0.0f), current(0) {
    AddRange("RUN", 343, 368);
    AddRange("JUMP", 25, 50);
    AddRange("GRAB", 71, 195);
    AddRange("COLLISION_BLOCK", 466, 515);
    AddRange("DIE_FALL", 315, 340);
    AddRange("DIE", 370, 465);
    AddRange("OBSTACLE_Y_COLLISION", 0, 24);
    AddRange("WIN", 872, 919);
    AddRange("WALLRUN_LEFT", 281, 314);
    AddRange("WALLRUN_RIGHT", 722, 755);
    AddRange("IDLE", 51, 70);
    AddRange("IDLE_RUN_1", 756, 788);
    AddRange("IDLE_RUN_2", 789, 814);
    AddRange("BALANCING", 537, 557);
    AddRange("COLLISION_OBSTACLE", 815, 853);
}

AnimationPlayer::~AnimationPlayer() {
    queue.clear();
    ranges.clear();
    currentName = core::String();
}

void AnimationPlayer::AddRange(const core::String& name, const int& firstFrame, const int& lastFrame) {
    AnimationRange range;
    range.name = name;
    // The product is taken in double precision: in single precision frame 315
    // would round up to 10500.
    const double startMs = static_cast<double>(firstFrame) * static_cast<double>(msPerFrame);
    const double endMs = static_cast<double>(lastFrame) * static_cast<double>(msPerFrame);
    // The fraction is cut off: msPerFrame lies just below 1000 / 30, so frame 315 gives 10499.9996
    // and is stored as 10499.
    range.startMs = static_cast<int>(startMs);
    range.endMs = static_cast<int>(endMs);
    ranges.push_back(range);
    if (ranges.size == 1)
        Play(name);
}

void AnimationPlayer::Play(const core::String& name) {
    for (int i = 0; i < ranges.size; ++i) {
        if (ranges[i].name == name) {
            current = i;
            currentName = name;
            time = static_cast<float>(ranges[i].startMs);
            loops = 0;
            return;
        }
    }
}

void AnimationPlayer::Queue(const core::String& name, const int& count) {
    AnimationQueue entry;
    entry.name = name;
    entry.count = count;
    queue.push_back(entry);
}

void AnimationPlayer::ClearQueue() {
    queue.clear();
}

int AnimationPlayer::Update(const float& step) {
    time = time + static_cast<float>(timeScale) * step;
    // The end itself still belongs to the clip; only a time beyond it completes a pass. The
    // overshoot is dropped, as the time is set anew below.
    if (time > static_cast<float>(ranges[current].endMs)) {
        ++loops;
        if (queue.size > 0) {
            // The front entry stays queued while its clip plays. With a count of 2, the first pass
            // leaves loops at 1 and the clip repeats; the second brings it to 2 and the entry is
            // removed. If the queue is then empty, the same clip goes on looping.
            if (queue[0].name == currentName) {
                if (loops >= queue[0].count) {
                    queue.erase(0);
                    if (queue.size > 0) {
                        const core::String next = queue[0].name;
                        Play(next);
                    }
                }
            } else {
                // A front entry with another name waits for the running pass to end. It is not
                // removed here: Play zeroes loops, so its own passes are counted from now on.
                const core::String next = queue[0].name;
                Play(next);
            }
        }
        // Looked up after the queue was handled, since Play may have changed current. DIE_FALL
        // holds its last moment instead of starting over.
        const AnimationRange& range = ranges[current];
        if (range.name.compare("DIE_FALL") == 0)
            time = static_cast<float>(range.endMs);
        else
            time = static_cast<float>(range.startMs);
    }
    return static_cast<int>(time);
}

// RUN spans 11433 to 12266 ms, so a time of 11849.5 gives 416.5 / 833 = 0.5.
float AnimationPlayer::GetProgress() {
    const AnimationRange& range = ranges[current];
    return (time - static_cast<float>(range.startMs)) / static_cast<float>(range.endMs - range.startMs);
}

core::String AnimationPlayer::GetCurrentName() {
    return currentName;
}
