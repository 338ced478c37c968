// movra-bench [--frames=N] [Google Benchmark flags]
// The engine's CPU time for one fixed synthetic frame at 1280x720, next to the same frame
// from a minimal hand-written OpenGL loop, with the GL calls, draws, state changes, dynamic
// buffer traffic and pool allocations of a frame.

#include "Harness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using movra_bench::GLTap;
using movra_bench::Harness;

// Holds the results of one benchmark case: times in microseconds, the other figures as averages
// per frame, apart from the median fault count. A case that the benchmark filter leaves out keeps
// done false and its zeros. A repeated case overwrites its earlier result.
struct Run {
    bool done = false;
    int frames = 0;
    double cpuMedian = 0, cpuP95 = 0, wallMedian = 0, wallP95 = 0, faultsMedian = 0;
    double poolAllocations = 0, poolBlockChange = 0, recreations = 0, creations = 0, updates = 0,
           bytesUploaded = 0;
};

// Borrowed from main, which sets it once start has succeeded and clears it before stop. The
// functions below use it without a null check, so they may run only between those two points.
Harness* harness = nullptr;
// Set by --frames before the cases are registered. It is both the iteration count of each case and
// the number of frame pairs in interleave.
int framesPerRun = 500;
// Harness::Loop serves directly as the first index, so its values have to stay 0 and 1.
Run runs[2][2]; // [loop][0 real GL, 1 stubbed GL]

// Picks by nearest rank, without interpolation, so the result is one of the measured values. With
// 500 values and p = 0.95 the rank is ceil(475) = 475, which is index 474 after sorting. The
// vector comes by value so that sorting leaves the caller's order alone.
double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    // Keeps p = 0 from giving rank 0, where rank - 1 would wrap around, and rounding from passing
    // the last value.
    rank = std::min(std::max<size_t>(rank, 1), values.size());
    return values[rank - 1];
}

// Measures one loop in one GL mode, leaves the figures in runs for printSummary and hands some of
// them to Google Benchmark as counters. The GL mode is global state, so it goes back to REAL
// before the function returns.
void runFrames(benchmark::State& state, Harness::Loop loop, GLTap::Mode mode) {
    GLTap::setMode(mode);
    // Comes after the mode switch and before the first snapshot, so what these three frames
    // allocate or create stays out of the per-frame averages.
    harness->warmUp(loop, 3);
    std::vector<double> cpu, wall, faults;
    // Room for the whole run is taken up front, so that the vectors do not reallocate between
    // measured frames.
    cpu.reserve(static_cast<size_t>(framesPerRun));
    wall.reserve(static_cast<size_t>(framesPerRun));
    faults.reserve(static_cast<size_t>(framesPerRun));
    const Harness::EngineSnapshot before = harness->snapshot();
    for (auto _ : state) {
        Harness::FrameTime time = harness->frame(loop);
        // The case is registered with manual time, so this value, in seconds, is what the library
        // reports instead of its own clock.
        state.SetIterationTime(time.cpu);
        cpu.push_back(time.cpu);
        wall.push_back(time.wall);
        faults.push_back(static_cast<double>(time.faults));
    }
    // Taken before the mode changes back and the closing warm-up runs, whose work would otherwise
    // count towards the measured frames.
    const Harness::EngineSnapshot after = harness->snapshot();
    GLTap::setMode(GLTap::REAL);
    // Real frames put real contents back into the dynamic buffers.
    harness->warmUp(loop, 3);

    Run& run = runs[loop][mode == GLTap::STUBBED ? 1 : 0];
    run.done = true;
    run.frames = static_cast<int>(cpu.size());
    // At least 1, so that a run without frames does not divide by zero.
    const double n = std::max(1, run.frames);
    // The samples are in seconds; 0.0021 becomes 2100 us.
    run.cpuMedian = percentile(cpu, 0.5) * 1e6;
    run.cpuP95 = percentile(cpu, 0.95) * 1e6;
    run.wallMedian = percentile(wall, 0.5) * 1e6;
    run.wallP95 = percentile(wall, 0.95) * 1e6;
    run.faultsMedian = percentile(faults, 0.5);
    // The counters run on across frames, so the difference between the snapshots is spread over
    // the run: 1000 allocations in 500 frames give 2.0.
    run.poolAllocations = static_cast<double>(after.poolAllocations - before.poolAllocations) / n;
    run.poolBlockChange = static_cast<double>(after.poolLiveBlocks - before.poolLiveBlocks) / n;
    run.recreations = static_cast<double>(after.bufferRecreations - before.bufferRecreations) / n;
    run.creations = static_cast<double>(after.traffic.creations - before.traffic.creations) / n;
    run.updates = static_cast<double>(after.traffic.updates - before.traffic.updates) / n;
    run.bytesUploaded = static_cast<double>(after.traffic.bytesUploaded - before.traffic.bytesUploaded) / n;

    state.counters["cpu_median_us"] = run.cpuMedian;
    state.counters["cpu_p95_us"] = run.cpuP95;
    state.counters["wall_median_us"] = run.wallMedian;
    // The raw loop's deltas are stored in its Run too, but neither these counters nor the summary
    // show them.
    if (loop == Harness::ENGINE) {
        state.counters["pool_allocs/frame"] = run.poolAllocations;
        state.counters["buffer_recreations/frame"] = run.recreations;
    }
}

const char* steadyStateVerdict(bool clean) {
    return clean ? "clean" : "NOT CLEAN";
}

// Median and p95 CPU time of each loop over frames taken in turns, so that both see the
// same machine load.
struct SideBySide {
    bool done = false;
    // Times are in microseconds and the fault figures are medians per frame, as in Run.
    double engineMedian = 0, engineP95 = 0, rawMedian = 0, rawP95 = 0, engineFaults = 0, rawFaults = 0;
};

// Runs outside Google Benchmark, so the filter has no effect on it. Each pair is one engine frame
// followed by one raw frame, and both vectors end up with the same number of samples.
SideBySide interleave(GLTap::Mode mode, int pairs) {
    SideBySide result;
    GLTap::setMode(mode);
    // Both loops warm up before the first pair, because their frames alternate from then on.
    harness->warmUp(Harness::ENGINE, 3);
    harness->warmUp(Harness::RAW, 3);
    std::vector<double> engine, raw, engineFaults, rawFaults;
    engine.reserve(static_cast<size_t>(pairs));
    raw.reserve(static_cast<size_t>(pairs));
    for (int i = 0; i < pairs; ++i) {
        const Harness::FrameTime engineTime = harness->frame(Harness::ENGINE);
        const Harness::FrameTime rawTime = harness->frame(Harness::RAW);
        engine.push_back(engineTime.cpu);
        raw.push_back(rawTime.cpu);
        engineFaults.push_back(static_cast<double>(engineTime.faults));
        rawFaults.push_back(static_cast<double>(rawTime.faults));
    }
    // Restores real GL for both loops, since both have just run in the requested mode.
    GLTap::setMode(GLTap::REAL);
    harness->warmUp(Harness::ENGINE, 3);
    harness->warmUp(Harness::RAW, 3);
    result.done = true;
    result.engineMedian = percentile(engine, 0.5) * 1e6;
    result.engineP95 = percentile(engine, 0.95) * 1e6;
    result.rawMedian = percentile(raw, 0.5) * 1e6;
    result.rawP95 = percentile(raw, 0.95) * 1e6;
    result.engineFaults = percentile(engineFaults, 0.5);
    result.rawFaults = percentile(rawFaults, 0.5);
    return result;
}

// Checks the raw times before dividing, since a zero median would make the ratio meaningless. An
// engine median of 2100 us over a raw one of 1500 us prints as 1.40x.
void printRatio(const char* label, const SideBySide& times) {
    if (!times.done || times.rawMedian <= 0.0 || times.rawP95 <= 0.0) {
        std::printf("  %-46s (not measured)\n", label);
        return;
    }
    std::printf("  %-46s %6.2fx   (%.1f us / %.1f us; p95 %.1f us / %.1f us; page faults %.0f / %.0f)\n",
                label, times.engineMedian / times.rawMedian, times.engineMedian, times.rawMedian,
                times.engineP95, times.rawP95, times.engineFaults, times.rawFaults);
}

// Gives 0.0 when either case was filtered out or the raw median is zero, so the summary then shows
// 0.00x.
double runRatio(const Run& engine, const Run& raw) {
    return engine.done && raw.done && raw.cpuMedian > 0.0 ? engine.cpuMedian / raw.cpuMedian : 0.0;
}

// One row of two measured values; "-" for a run that was filtered out.
void printRow(const char* label, bool engineDone, double engine, bool rawDone, double raw) {
    std::printf("    %-36s", label);
    if (engineDone)
        std::printf(" %10.1f", engine);
    else
        std::printf(" %10s", "-");
    if (rawDone)
        std::printf(" %10.1f\n", raw);
    else
        std::printf(" %10s\n", "-");
}

// Each column goes by its own done flag, because a filter can keep one loop and drop the other.
void printTimes(const char* label, const Run& engine, const Run& raw) {
    std::printf("  %s\n", label);
    printRow("CPU time median [us]", engine.done, engine.cpuMedian, raw.done, raw.cpuMedian);
    printRow("CPU time p95 [us]", engine.done, engine.cpuP95, raw.done, raw.cpuP95);
    printRow("wall time median [us]", engine.done, engine.wallMedian, raw.done, raw.wallMedian);
    printRow("wall time p95 [us]", engine.done, engine.wallP95, raw.done, raw.wallP95);
    printRow("minor page faults median", engine.done, engine.faultsMedian, raw.done, raw.faultsMedian);
}

// Puts the call profiles, the benchmark runs and the interleaved times into one report. It reads
// the live scene, graphics and raw loop through harness, and may run one more engine frame to
// trace allocations, so it has to come before bench.stop(). A negative differing means that there
// is no image comparison.
void printSummary(const Harness::CallProfile& engineCalls, const Harness::CallProfile& rawCalls,
                  long long differing, const SideBySide& real, const SideBySide& stubbed) {
    movra_bench::BenchScene& scene = harness->scene();
    movra_bench::BenchGraphics3D* graphics = harness->graphics();
    const int submeshes = static_cast<int>(scene.meshes.size()) * movra_bench::BenchScene::SUBMESHES_PER_MESH;
    const int pixels = movra_bench::BenchScene::SCREEN_WIDTH * movra_bench::BenchScene::SCREEN_HEIGHT;

    std::printf("\n==== Movra3D frame benchmark: %dx%d, swap interval 0 ====\n",
                movra_bench::BenchScene::SCREEN_WIDTH, movra_bench::BenchScene::SCREEN_HEIGHT);
    std::printf("scene: %d static submeshes in %d meshes over %d appearances, %d materials, %d textures;\n",
                submeshes, static_cast<int>(scene.meshes.size()), movra_bench::BenchScene::APPEARANCES,
                movra_bench::BenchScene::MATERIALS, movra_bench::BenchScene::TEXTURES);
    std::printf("       %d lights and fog; %d batched quads (%d sprites, %d glyphs); %d texture units; %d "
                "frames a run\n",
                static_cast<int>(scene.lights.size()),
                movra_bench::BenchScene::SPRITES +
                    movra_bench::BenchScene::TEXTS * movra_bench::BenchScene::TEXT_LENGTH,
                movra_bench::BenchScene::SPRITES,
                movra_bench::BenchScene::TEXTS * movra_bench::BenchScene::TEXT_LENGTH,
                graphics->numTextureUnits, framesPerRun);
    std::printf("\nper frame                                     engine     raw GL\n");
    printTimes("with the OpenGL driver (Mesa):", runs[Harness::ENGINE][0], runs[Harness::RAW][0]);
    printTimes("with every GL call stubbed (CPU of the loop itself):", runs[Harness::ENGINE][1],
               runs[Harness::RAW][1]);
    std::printf("  GL calls (state changes: every call but draws, clears, transfers and queries)\n");
    std::printf("    %-36s %10.0f %10.0f\n", "all", engineCalls.total, rawCalls.total);
    // Walks the enum from 0 to CATEGORY_COUNT - 1, so a new category shows up here without a
    // change as long as it stands before CATEGORY_COUNT.
    for (int c = 0; c < GLTap::CATEGORY_COUNT; ++c)
        std::printf("    %-36s %10.0f %10.0f\n", GLTap::categoryName(static_cast<GLTap::Category>(c)),
                    engineCalls.category[c], rawCalls.category[c]);
    std::printf("  most frequent GL calls (engine | raw GL):\n");
    // The engine's list decides which names appear and in what order, up to 16 of them. A call
    // that the raw loop never makes shows 0, and one that only the raw loop makes is not listed.
    for (size_t i = 0; i < 16 && i < engineCalls.byName.size(); ++i) {
        double rawCount = 0;
        for (const auto& entry : rawCalls.byName)
            if (entry.first == engineCalls.byName[i].first)
                rawCount = entry.second;
        std::printf("    %-36s %10.0f %10.0f\n", engineCalls.byName[i].first.c_str(),
                    engineCalls.byName[i].second, rawCount);
    }
    // Divides all GL calls by the draws among them, so 5000 calls with 400 draws give 12.50. A
    // profile without draws gives 0 instead of dividing by zero.
    auto perDraw = [](const Harness::CallProfile& calls) {
        const double draws = calls.category[GLTap::DRAW];
        return draws > 0 ? calls.total / draws : 0.0;
    };
    std::printf("    %-36s %10.2f %10.2f\n", "GL calls per draw", perDraw(engineCalls), perDraw(rawCalls));
    std::printf(
        "  engine counters: %.0f draw calls, %.0f triangles, %.0f batcher flushes, %.0f camera changes\n",
        engineCalls.drawCalls, engineCalls.triangles, engineCalls.batcherFlushes, engineCalls.cameraChanges);
    // Compares two separate counts, the engine's own counter and the calls seen by GLTap. The
    // comparison is exact, so a difference of a single draw prints NO.
    std::printf("  engine counters match the GL counts: %s (%.0f draw calls, %.0f glDrawElements)\n",
                engineCalls.drawCalls == engineCalls.category[GLTap::DRAW] ? "yes" : "NO",
                engineCalls.drawCalls, engineCalls.category[GLTap::DRAW]);

    // The buffer, pool and steady-state figures below come from the run with real GL only. If that
    // case was filtered out, the buffer and pool lines print zeros, while the steady state says
    // "not measured".
    const Run& engine = runs[Harness::ENGINE][0];
    std::printf("  dynamic buffers: %d live, %lld bytes allocated; engine uploads %.0f bytes in %.1f updates "
                "a frame,\n",
                graphics->dynamicBufferCount(), graphics->dynamicBufferBytes(), engine.bytesUploaded,
                engine.updates);
    std::printf("                   %.2f buffer creations and %.2f re-creations a frame (raw GL uploads %lld "
                "bytes)\n",
                engine.creations, engine.recreations, harness->raw().bytesUploadedPerFrame());
    std::printf("  pool allocations per frame: %.2f (live blocks change %+.2f a frame)\n",
                engine.poolAllocations, engine.poolBlockChange);
    // The share is of all screen pixels: at 1280x720 there are 921600, so 9216 differing ones
    // print as 1.000%.
    if (differing >= 0)
        std::printf(
            "  frame images: %lld of %d pixels differ by more than 2 levels between the loops (%.3f%%)\n",
            differing, pixels, 100.0 * static_cast<double>(differing) / pixels);
    else
        std::printf("  frame images: could not be compared\n");

    // These ratios come from interleave. The ones in brackets below come from cases that ran one
    // after the other, so a change in machine load between them can move those further.
    std::printf("\nENGINE / RAW-GL RATIO (median CPU time per frame, engine and raw GL frames in turns)\n");
    printRatio("with the OpenGL driver:", real);
    printRatio("GL calls stubbed (engine's own CPU vs loop's):", stubbed);
    std::printf("  (separate benchmark runs: %.2fx with the driver, %.2fx stubbed)\n",
                runRatio(runs[Harness::ENGINE][0], runs[Harness::RAW][0]),
                runRatio(runs[Harness::ENGINE][1], runs[Harness::RAW][1]));

    bool measured = engine.done;
    // An exact test against zero works because a zero difference divided by n stays exactly zero.
    // One allocation in 500 frames is 0.002, which is enough for NOT CLEAN although the line
    // prints it as 0.00.
    bool clean = measured && engine.poolAllocations == 0.0 && engine.recreations == 0.0;
    std::printf("\nsteady state: %s (%.2f pool allocations, %.2f buffer re-creations per frame)\n",
                measured ? steadyStateVerdict(clean) : "not measured", engine.poolAllocations,
                engine.recreations);
    // The trace is taken only when the run did allocate, and it looks at a frame of its own, so
    // its counts need not equal the average above.
    if (measured && engine.poolAllocations != 0.0) {
        int frees = 0;
        std::vector<movra_bench::AllocationTrace::Site> sites = harness->traceAllocations(&frees);
        std::printf("  one traced frame: %d frees; allocations by caller (innermost first):\n", frees);
        for (const movra_bench::AllocationTrace::Site& site : sites)
            std::printf("    %4d x %7lld bytes  %s\n", site.count, site.bytes, site.callers.c_str());
    }
    // Gets the report out before main takes the harness down.
    std::fflush(stdout);
}

// Takes --frames out of argv by moving the other arguments forward, because Google Benchmark would
// report it as unrecognized. With {"movra-bench", "--frames=200", "--benchmark_filter=Raw"} argc
// goes from 3 to 2 and framesPerRun becomes 200. If the option is repeated, the last one counts.
bool takeFramesOption(int& argc, char** argv) {
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--frames=", 9) == 0) {
            char* end = nullptr;
            long frames = std::strtol(argv[i] + 9, &end, 10);
            // The end check refuses trailing text such as "200x". An empty number parses as 0 and
            // a huge one is clamped to the limit of long, so the range check refuses both. It also
            // makes the cast to int below lossless.
            if (*end != '\0' || frames < 10 || frames > 1000000) {
                std::fprintf(stderr, "movra-bench: --frames needs a number from 10 to 1000000\n");
                return false;
            }
            framesPerRun = static_cast<int>(frames);
            continue;
        }
        // out never gets ahead of i, so only entries that were already read are overwritten.
        argv[out++] = argv[i];
    }
    argc = out;
    // The array stays null-terminated, as argv has to be; argc never grows, so the slot exists.
    argv[argc] = nullptr;
    return true;
}

} // namespace

// Exits with 2 for bad arguments and 1 when the harness does not start. The profiles and the image
// comparison come first, then the registered cases, then the interleaved runs, and the summary
// brings them together.
int main(int argc, char** argv) {
    if (!takeFramesOption(argc, argv))
        return 2;
    // Freed memory stays in the heap. The driver frees and allocates megabytes of scene
    // memory every frame; handed back to the kernel, it comes back as fresh pages that
    // fault in on the next frame, and which loop pays for that depends on where the heap
    // happens to place each context's memory, not on its draw calls.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // The limits are 32 MiB, below which blocks come from the heap instead of their own mapping,
    // and 1 GiB of free memory at the heap's top before it is trimmed. Both are set before the
    // harness starts, so that its allocations follow them.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Removes the flags it knows from argv, so whatever is left after it is an error.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;

    Harness bench;
    std::string error;
    if (!bench.start(error)) {
        std::fprintf(stderr, "movra-bench: start failed: %s\n", error.c_str());
        return 1;
    }
    harness = &bench;

    const Harness::CallProfile engineCalls = bench.profile(Harness::ENGINE, 4);
    const Harness::CallProfile rawCalls = bench.profile(Harness::RAW, 4);
    // The tolerance of 2 is also written out in the summary's text; change both together.
    const long long differing = bench.differingPixels(2);

    struct Case {
        const char* name;
        Harness::Loop loop;
        GLTap::Mode mode;
    };
    static const Case cases[] = {{"EngineFrame/real_gl", Harness::ENGINE, GLTap::REAL},
                                 {"RawGLFrame/real_gl", Harness::RAW, GLTap::REAL},
                                 {"EngineFrame/stubbed_gl", Harness::ENGINE, GLTap::STUBBED},
                                 {"RawGLFrame/stubbed_gl", Harness::RAW, GLTap::STUBBED}};
    // Each lambda holds a copy of its Case, because the benchmarks run only after this loop has
    // ended. The iteration count is fixed, so the library does not search for one and a run has
    // exactly framesPerRun samples.
    for (const Case& c : cases)
        benchmark::RegisterBenchmark(c.name,
                                     [c](benchmark::State& state) { runFrames(state, c.loop, c.mode); })
            ->Iterations(framesPerRun)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();

    // Runs whatever the filter selected, so the headline ratios are there even if no case ran.
    const SideBySide real = interleave(GLTap::REAL, framesPerRun);
    const SideBySide stubbed = interleave(GLTap::STUBBED, framesPerRun);
    printSummary(engineCalls, rawCalls, differing, real, stubbed);
    harness = nullptr;
    bench.stop();
    benchmark::Shutdown();
    return 0;
}
