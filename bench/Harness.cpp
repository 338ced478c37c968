/*
 * Times one frame of either of two loops drawing the same scene, the engine's or a hand-written
 * one, and compares them by calls, pixels and allocations. start builds engine, renderer, scene
 * and second GL context in a fixed order, and stop takes them down in reverse. Measurements go
 * through frame, which makes the chosen loop's context current, reads the clocks around the
 * drawing and finishes the device outside the span. For the engine loop the end readings come from
 * onSwap, a probe the renderer calls, which leaves them in the swap members. The capture pointer,
 * set during a pixel comparison, makes either loop copy its image out.
 */
#include "Harness.h"

#include "core/EngineGlobals.h"
#include "core/MemoryManager.h"
#include "core/MemoryManagerException.h"
#include "core/Movra3DException.h"
#include "framework/Framework.h"
#include "framework/Settings.h"
#include "hal/Display.h"
#include "hal/GLExtensions.h"
#include "hal/System.h"
#include "render/Batcher.h"
#include "render/ogles/OGLES1_Texture2D.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>

namespace movra_bench {

namespace {

// CPU time of the calling thread, so work on other threads and time spent blocked are left out. 2
// s and 500000000 ns give 2.5.
double threadSeconds() {
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Page faults served without disk access, counted for the calling thread since it began; callers
// subtract two readings.
long minorFaults() {
    rusage usage = {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

double seconds(std::chrono::steady_clock::duration span) {
    return std::chrono::duration<double>(span).count();
}

// SDL returns 0 on success, while the settings callback reports success as true.
bool setSwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0;
}

enum { WARM_UP_FRAMES = 8 };

} // namespace

Harness::Harness()
    : engine(nullptr), rawReady(false), swapCpu(0.0), swapFaults(0), swapSeen(false), capture(nullptr) {}

Harness::~Harness() {
    stop();
}

bool Harness::start(std::string& error) {
    framework::Settings settings;
    settings.display.width = BenchScene::SCREEN_WIDTH;
    settings.display.height = BenchScene::SCREEN_HEIGHT;
    settings.display.title = "movra-bench";
    settings.poolSize = 64 << 20;
    settings.system.console = false;
    settings.renderer.showStatistics = false;
    settings.renderer.logFps = false;
    settings.renderer.batcherShift = 10;
    settings.renderer.setSwapIntervalCallback = &setSwapInterval;
    try {
        // Stored in the member at once, so that after any later failure stop can still delete it.
        // If the constructor throws, engine stays null and stop does nothing.
        engine = new framework::Framework(settings);
        if (!engine->display) {
            error = "no window";
            return false;
        }
        renderer = new ("movra3DMain", 188) BenchGraphics3D();
        renderer->type = render::Graphics3D::TYPE_OPENGL;
        engine->setGraphics3D(renderer);
        renderer->setSwapInterval(0);
        renderer->swapProbe = &Harness::onSwap;
        // The renderer keeps a raw pointer to this object, which therefore has to stay at one
        // address; copying is deleted in the class.
        renderer->swapProbeContext = this;
        GLTap::install();

        benchScene.build(renderer);
        // capture reads buffer names and light settings that exist once the engine has drawn, so
        // these frames have to come first.
        warmUp(ENGINE, WARM_UP_FRAMES);
        // Has to precede createContext, which takes its viewport, clear colour, fog, lights and
        // buffer sizes from the captured data.
        rawFrame.capture(benchScene, renderer);
        if (!rawFrame.createContext(engine->display)) {
            error = "no second OpenGL context for the hand-written loop";
            return false;
        }
        // The swap interval belongs to the current context, and createContext has just made the
        // new one current, so the earlier call on the renderer does not cover it.
        SDL_GL_SetSwapInterval(0);
        rawReady = true;
        warmUp(RAW, WARM_UP_FRAMES);
        // Also leaves the engine's context current when start returns.
        warmUp(ENGINE, WARM_UP_FRAMES);
    } catch (const core::MemoryManagerException& e) {
        error = std::string("memory manager: ") + (e.message ? e.message : "");
        return false;
    } catch (const Movra3DException& e) {
        error = e.message ? e.message : "engine error";
        return false;
    }
    return true;
}

void Harness::stop() {
    if (!engine)
        return;
    // Teardown runs in REAL mode, whatever mode the last measurement left set.
    GLTap::setMode(GLTap::REAL);
    if (rawReady)
        rawFrame.destroyContext();
    rawReady = false;
    // The scene and renderer let go of their objects with the engine's context current, and before
    // the engine that owns the window is deleted.
    makeEngineCurrent();
    benchScene.release();
    renderer = nullptr;
    delete engine;
    engine = nullptr;
}

// Takes the end readings of an engine frame. They come before the pixel copy, whose glFinish and
// glReadPixels would otherwise be counted as frame time.
void Harness::onSwap(void* self) {
    Harness* harness = static_cast<Harness*>(self);
    harness->swapCpu = threadSeconds();
    harness->swapWall = std::chrono::steady_clock::now();
    harness->swapFaults = minorFaults();
    harness->swapSeen = true;
    if (harness->capture)
        harness->readBack(*harness->capture);
}

void Harness::pump() {
    HAL::processMessages();
    engine->processEvents();
}

void Harness::makeEngineCurrent() {
    if (engine && engine->display && engine->display->glContext)
        winapi::wglMakeCurrent(engine->display->glDC, engine->display->glContext);
}

// Copies the current context's image as RGBA, bottom row first. At 1280x720 that is 3686400 bytes.
void Harness::readBack(std::vector<unsigned char>& pixels) {
    pixels.assign(static_cast<size_t>(BenchScene::SCREEN_WIDTH) * BenchScene::SCREEN_HEIGHT * 4, 0);
    ::glFinish();
    ::glReadPixels(0, 0, BenchScene::SCREEN_WIDTH, BenchScene::SCREEN_HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE,
                   pixels.data());
}

Harness::FrameTime Harness::frame(Loop loop) {
    pump();
    FrameTime time = {0.0, 0.0, 0};
    if (loop == ENGINE) {
        makeEngineCurrent();
        // Cleared before each engine frame so that readings from an earlier swap cannot pass for
        // this one's.
        swapSeen = false;
        const long faults = minorFaults();
        const double cpu = threadSeconds();
        const auto wall = std::chrono::steady_clock::now();
        benchScene.drawFrame(renderer);
        // Without a call to the probe, the span ends when drawFrame returns.
        if (!swapSeen) {
            swapCpu = threadSeconds();
            swapWall = std::chrono::steady_clock::now();
            swapFaults = minorFaults();
        }
        time = FrameTime{swapCpu - cpu, seconds(swapWall - wall), swapFaults - faults};
    } else {
        rawFrame.makeCurrent();
        // The wall clock is read last here and the CPU clock first at the end, so the other
        // readings add little to either span.
        const long faults = minorFaults();
        const double cpu = threadSeconds();
        const auto wall = std::chrono::steady_clock::now();
        rawFrame.draw();
        const double cpuEnd = threadSeconds();
        const auto wallEnd = std::chrono::steady_clock::now();
        time = FrameTime{cpuEnd - cpu, seconds(wallEnd - wall), minorFaults() - faults};
        // Done before the swap, because the back buffer's contents are undefined after it, and
        // after the end readings, so it costs no measured time.
        if (capture)
            readBack(*capture);
        rawFrame.swap();
    }
    // The device finishes the frame outside the measured span.
    ::glFinish();
    return time;
}

void Harness::warmUp(Loop loop, int frames) {
    for (int i = 0; i < frames; ++i)
        frame(loop);
}

// Runs the frames in COUNTING mode and averages: 300 calls over 10 frames give 30. The previous
// mode is put back and the counts are cleared on both sides, so runs do not mix. frames must be at
// least 1, since it is the divisor.
Harness::CallProfile Harness::profile(Loop loop, int frames) {
    CallProfile result;
    GLTap::Mode saved = GLTap::mode();
    GLTap::resetCounts();
    GLTap::setMode(GLTap::COUNTING);
    double drawCalls = 0, triangles = 0, flushes = 0, cameras = 0;
    for (int i = 0; i < frames; ++i) {
        frame(loop);
        const BenchScene::FrameCounters& counters = benchScene.counters;
        drawCalls += counters.drawCalls;
        triangles += counters.triangles;
        flushes += counters.batcherFlushes;
        cameras += counters.cameraChanges;
    }
    GLTap::setMode(saved);
    const double n = frames;
    result.total = static_cast<double>(GLTap::total()) / n;
    for (int c = 0; c < GLTap::CATEGORY_COUNT; ++c)
        result.category[c] = static_cast<double>(GLTap::count(static_cast<GLTap::Category>(c))) / n;
    for (const GLTap::Entry& entry : GLTap::entries())
        if (entry.count)
            result.byName.emplace_back(entry.name, static_cast<double>(entry.count) / n);
    // The stable sort keeps names with equal counts in the tap's own order, so reports stay
    // comparable between runs.
    std::stable_sort(result.byName.begin(), result.byName.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    // The hand-written loop does not go through benchScene.drawFrame, so the sums of the scene's
    // counters say nothing about it and its fields stay 0.
    if (loop == ENGINE) {
        result.drawCalls = drawCalls / n;
        result.triangles = triangles / n;
        result.batcherFlushes = flushes / n;
        result.cameraChanges = cameras / n;
    }
    GLTap::resetCounts();
    return result;
}

// Returns -1 when there is nothing to compare, for example when the engine frame never reached the
// swap probe and its image stayed empty.
long long Harness::differingPixels(int tolerance) {
    std::vector<unsigned char> engineImage, rawImage;
    capture = &engineImage;
    frame(ENGINE);
    capture = &rawImage;
    frame(RAW);
    // The pointer refers to local vectors and must not outlive them; later frames would also copy
    // pixels again.
    capture = nullptr;
    if (engineImage.size() != rawImage.size() || engineImage.empty())
        return -1;
    long long differing = 0;
    // Alpha is ignored, and the break counts a pixel once however many channels differ. With
    // tolerance 2, values 100 and 103 differ while 100 and 102 do not.
    for (size_t p = 0; p < engineImage.size(); p += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(engineImage[p + c] - rawImage[p + c]) > tolerance) {
                ++differing;
                break;
            }
    return differing;
}

Harness::EngineSnapshot Harness::snapshot() const {
    core::MemoryManager* pool = core::MemoryManager::get();
    // Zeroed first, so a missing pool or renderer reads as zeros.
    EngineSnapshot result = {};
    result.poolAllocations = pool ? pool->allocationCount : 0;
    result.poolLiveBlocks = pool ? pool->liveBlocks : 0;
    result.bufferRecreations = renderer ? renderer->bufferRecreations : 0;
    if (renderer)
        result.traffic = renderer->traffic;
    return result;
}

// Plain function with a context pointer, the form AllocationTrace::record takes for the work it
// traces.
void Harness::tracedFrame(void* self) {
    static_cast<Harness*>(self)->frame(ENGINE);
}

std::vector<AllocationTrace::Site> Harness::traceAllocations(int* frees) {
    return AllocationTrace::record(core::MemoryManager::get(), &Harness::tracedFrame, this, frees);
}

} // namespace movra_bench
