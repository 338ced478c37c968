// engine-demo [--fps] [--frames N] [--stats] [--pick X,Y] [--screenshot FILE]
// Opens the engine's 1280x720 window and draws the demo's world until the window is
// closed (pausing while it is out of focus), or for N frames of 1/60 s each. Its images
// are read from the Media/ folder beside the program, so it starts from any folder.
//   --fps              log the frame rate once a second
//   --stats            show the renderer's statistics overlay
//   --pick X,Y         move the mouse to window pixel X,Y once the window is up (with
//                      --frames: hold it there)
//   --screenshot FILE  write the last frame drawn (the first without --frames) as an opaque
//                      PNG; a relative FILE is taken from the folder the demo started in;
//                      a screenshot that cannot be written makes the exit code 1

#include "DemoApp.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/FileArchive.h"
#include "core/FileSystem.h"
#include "core/MemoryManagerException.h"
#include "core/Movra3DException.h"
#include "core/String.h"
#include "framework/EngineClasses.h"
#include "framework/Framework.h"
#include "framework/Settings.h"
#include "render/Font2D.h"
#include "render/ogles/OGLES1_Graphics3D.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char* USAGE = "usage: engine-demo [--fps] [--frames N] [--stats] [--pick X,Y] [--screenshot FILE]\n";

bool parseNumber(const char* text, long low, long high, int& out, char stop) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != stop || value < low || value > high)
        return false;
    out = static_cast<int>(value);
    return true;
}

bool parseOptions(int argc, char** argv, DemoOptions& options) {
    for (int i = 1; i < argc; ++i) {
        bool last = i + 1 >= argc;
        if (std::strcmp(argv[i], "--fps") == 0) {
            options.fps = true;
        } else if (std::strcmp(argv[i], "--stats") == 0) {
            options.stats = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && !last) {
            if (!parseNumber(argv[++i], 1, 1000000000, options.frames, '\0')) {
                std::fprintf(stderr, "engine-demo: --frames needs a positive number\n");
                return false;
            }
        } else if (std::strcmp(argv[i], "--pick") == 0 && !last) {
            const char* value = argv[++i];
            const char* comma = std::strchr(value, ',');
            if (!comma || !parseNumber(value, 0, 32767, options.pickX, ',') ||
                !parseNumber(comma + 1, 0, 32767, options.pickY, '\0')) {
                std::fprintf(stderr, "engine-demo: --pick needs the window pixel X,Y\n");
                return false;
            }
            options.pick = true;
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && !last && argv[i + 1][0] != '\0') {
            options.screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "%s", USAGE);
            return false;
        }
    }
    return true;
}

// The Media/ folder beside the program's own file.
core::String mediaFolder() {
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return core::String("Media/");
    std::string path(self, static_cast<size_t>(length));
    return core::String((path.substr(0, path.rfind('/') + 1) + "Media/").c_str());
}

const char* text(const char* s) {
    return s ? s : "";
}

// The built-in font lives in the pool: it goes before the engine stop frees the pool.
void stop(framework::Framework* fw) {
    if (core::engineGlobals)
        core::engineGlobals->defaultFont = nullptr;
    delete fw;
}

// Logs the error line while the log still exists, then stops what was started.
int fail(framework::Framework* fw, const char* format, const char* message) {
    char line[1024];
    std::snprintf(line, sizeof line, format, text(message));
    core::Debug::log(core::Debug::LEVEL_ERROR, "%s\n", line);
    if (fw)
        stop(fw);
    else
        framework::deInitEngineClasses();
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    DemoOptions options;
    if (!parseOptions(argc, argv, options))
        return 2;

    framework::Settings settings;
    settings.display.width = 1280;
    settings.display.height = 720;
    settings.system.minFrameTime = 1.0f / 60.0f;
    // The demo's own lines (frame rate, picks) are framework messages.
    settings.system.debugMask |= core::Debug::LEVEL_FRAMEWORK;
    // A run of a given number of frames ends by itself: it does not pause while the
    // window is out of focus.
    if (options.frames > 0)
        settings.system.sleepTime = 0;
    settings.renderer.showStatistics = options.stats;
    settings.renderer.logFps = false;
    settings.renderer.batcherShift = 10;
    for (int i = 1; i < argc && settings.system.argc < 10; ++i)
        settings.system.argv[settings.system.argc++] = argv[i];

    framework::Framework* fw = nullptr;
    DemoApp* demo = nullptr; // the framework holds it
    try {
        fw = new framework::Framework(settings);
        render::OGLES1_Graphics3D* graphics = new ("movra3DMain", 188) render::OGLES1_Graphics3D();
        graphics->type = render::Graphics3D::TYPE_OPENGL;
        core::Debug::log(core::Debug::LEVEL_RENDERER, "createGraphics3D : GRAPHICS3D_TYPE_OPENGL_ES_1_X\n");
        fw->setGraphics3D(graphics);
        core::FileSystem::get()->addArchive(
            new ("movra3DMain", __LINE__) core::FileArchive(mediaFolder(), false), core::String(""));
        demo = new DemoApp(options);
        fw->setApp(demo);
    } catch (const core::MemoryManagerException& e) {
        return fail(fw, "createFramework failed : Memory manager error (%s)", e.message);
    } catch (const Movra3DException& e) {
        return fail(fw, "createFramework failed : %s", e.message);
    }

    try {
        fw->win32GameLoop();
    } catch (const Movra3DException& e) {
        return fail(fw, "engine-demo stopped : %s", e.message);
    }
    const bool screenshotFailed = demo->screenshotFailed;
    stop(fw);
    return screenshotFailed ? 1 : 0;
}
