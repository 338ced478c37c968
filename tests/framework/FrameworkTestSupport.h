#pragma once

// Settings and a recording application for tests that start the engine through the
// framework.

#include "framework/App.h"
#include "framework/Settings.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace movra_test {

// What an application saw, kept outside it: the framework deletes the application.
struct AppRecord {
    std::vector<float> updates;
    std::vector<std::string> calls;
    // Updates answered true before update answers false; negative: always true.
    int updatesLeft = -1;
    // Called inside each update, before it answers.
    void (*onUpdate)() = nullptr;

    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }
};

class RecordingApp : public framework::App {
public:
    explicit RecordingApp(AppRecord* record) : record(record) {}

    bool update(float seconds) override {
        record->updates.push_back(seconds);
        if (record->onUpdate)
            record->onUpdate();
        if (record->updatesLeft < 0)
            return true;
        return record->updatesLeft-- > 0;
    }
    void render(render::Graphics3D*) override { record->calls.push_back("render"); }
    void createDevice(render::Graphics3D*) override { record->calls.push_back("createDevice"); }
    void lostDevice() override { record->calls.push_back("lostDevice"); }
    void resetDevice(render::Graphics3D* graphics) override {
        record->calls.push_back(graphics ? "resetDevice" : "resetDevice(null)");
    }
    void activate(bool active) override { record->calls.push_back(active ? "activate(1)" : "activate(0)"); }
    void resize(int width, int height) override {
        record->calls.push_back("resize(" + std::to_string(width) + "," + std::to_string(height) + ")");
    }

    AppRecord* record;
};

namespace detail {
inline void*& testPool() {
    static void* pool = nullptr;
    return pool;
}
inline void* allocateTestPool(int bytes) {
    testPool() = std::malloc(static_cast<size_t>(bytes));
    return testPool();
}
#if defined(MOVRA_SANITIZE)
inline void* mallocHook(int bytes) {
    return std::malloc(static_cast<size_t>(bytes));
}
inline void freeHook(void* pointer) {
    std::free(pointer);
}
#endif
} // namespace detail

// The engine defaults with the console off. In the sanitizer build every allocation goes
// to malloc and free, so the sanitizers see each block; otherwise the pool is one the test
// frees with freeTestPool once the engine has stopped.
inline framework::Settings testSettings() {
    framework::Settings settings;
    settings.system.console = false;
#if defined(MOVRA_SANITIZE)
    settings.allocHook = &detail::mallocHook;
    settings.freeHook = &detail::freeHook;
#else
    settings.poolAllocHook = &detail::allocateTestPool;
#endif
    return settings;
}

inline void freeTestPool() {
    std::free(detail::testPool());
    detail::testPool() = nullptr;
}

} // namespace movra_test
