#pragma once

// The benchmark's engine: window, renderer, the synthetic scene and the hand-written loop,
// with one timed frame of either loop and the per-frame figures both are compared by.

#include "AllocationTrace.h"
#include "BenchGraphics3D.h"
#include "BenchScene.h"
#include "GLTap.h"
#include "RawFrame.h"

#include "core/Ref.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace framework {
class Framework;
}

namespace movra_bench {

class Harness {
public:
    enum Loop { ENGINE = 0, RAW = 1 };

    struct FrameTime {
        double cpu;  // seconds of this thread's CPU time, frame start to swap
        double wall; // the same span on the monotonic clock
        long faults; // this thread's minor page faults over about the same span
    };

    // What the engine's counters and the pool say about a span of frames.
    struct EngineSnapshot {
        long long poolAllocations;
        int poolLiveBlocks;
        int bufferRecreations;
        BenchGraphics3D::BufferTraffic traffic;
    };

    // GL calls of one loop, per frame, from a counted run.
    struct CallProfile {
        double total = 0;
        double category[GLTap::CATEGORY_COUNT] = {};
        std::vector<std::pair<std::string, double>> byName; // most frequent first
        // Engine only: its own counters per frame.
        double drawCalls = 0, triangles = 0, batcherFlushes = 0, cameraChanges = 0;
    };

    Harness();
    ~Harness();

    // Opens the 1280x720 window, creates the renderer and the scene, draws warm-up frames
    // and sets up the hand-written loop. False with the reason in error.
    bool start(std::string& error);
    void stop();

    FrameTime frame(Loop loop);
    // Untimed frames, for example to bring dynamic buffers back after stubbed frames.
    void warmUp(Loop loop, int frames);
    CallProfile profile(Loop loop, int frames);
    // Pixels whose channels differ by more than tolerance between one frame of each loop.
    long long differingPixels(int tolerance);
    EngineSnapshot snapshot() const;
    // One engine frame with every pool allocation traced.
    std::vector<AllocationTrace::Site> traceAllocations(int* frees);

    BenchGraphics3D* graphics() { return renderer; }
    BenchScene& scene() { return benchScene; }
    RawFrame& raw() { return rawFrame; }

private:
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    static void onSwap(void* self);
    static void tracedFrame(void* self);
    void pump();
    void makeEngineCurrent();
    void readBack(std::vector<unsigned char>& pixels);

    framework::Framework* engine;
    core::Ref<BenchGraphics3D> renderer;
    BenchScene benchScene;
    RawFrame rawFrame;
    bool rawReady;

    std::chrono::steady_clock::time_point swapWall;
    double swapCpu;
    long swapFaults;
    bool swapSeen;
    std::vector<unsigned char>* capture;
};

} // namespace movra_bench
