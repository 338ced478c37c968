#pragma once

#include "core/Ref.h"
#include "headless/RecordingGraphics3D.h"

namespace headless {

// Starts the engine classes without a window or GL context, with a
// RecordingGraphics3D that makes HeadlessTexture2D textures as the engine's
// current renderer, and stops them again when it goes. One at a time.
// Errors and warnings of the log go to standard error.
class HeadlessEngine {
public:
    struct Options {
        int poolSize = 20971520;
        // Log levels besides errors and warnings.
        int debugMask = 0;
        // Textures of restorable images keep their pixels.
        bool releaseUploadedData = false;
    };

    HeadlessEngine();
    explicit HeadlessEngine(const Options& options);
    // Lets the renderer go, then stops the engine classes.
    ~HeadlessEngine();

    RecordingGraphics3D* getGraphics() const { return graphics; }

    // Mounts a directory of the native file system at the file system's root.
    // A directory without a trailing "/" gets one; "" is the working directory.
    static void mount(const char* directory, bool writable);

private:
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    void start(const Options& options);

    core::Ref<RecordingGraphics3D> graphics;
};

} // namespace headless
