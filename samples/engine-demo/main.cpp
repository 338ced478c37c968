// engine-demo [--fps] [--frames N]
// Opens the engine's 1280x720 window and draws a lit, fogged, half-transparent cube until
// the window is closed, or for N frames.

#include "DemoApp.h"

#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/MemoryManagerException.h"
#include "core/Movra3DException.h"
#include "framework/EngineClasses.h"
#include "framework/Framework.h"
#include "framework/Settings.h"
#include "render/Font2D.h"
#include "render/ogles/OGLES1_Graphics3D.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Options {
    bool fps = false;
    int frames = 0;
};

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fps") == 0) {
            options.fps = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || frames <= 0 || frames > 1000000000) {
                std::fprintf(stderr, "engine-demo: --frames needs a positive number\n");
                return false;
            }
            options.frames = static_cast<int>(frames);
        } else {
            std::fprintf(stderr, "usage: engine-demo [--fps] [--frames N]\n");
            return false;
        }
    }
    return true;
}

const char* text(const char* s) { return s ? s : ""; }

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
    core::Debug::log(1, "%s\n", line);
    if (fw)
        stop(fw);
    else
        framework::deInitEngineClasses();
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options))
        return 2;

    framework::Settings settings;
    settings.display.width = 1280;
    settings.display.height = 720;
    settings.system.minFrameTime = 1.0f / 60.0f;
    if (options.fps)
        settings.system.debugMask |= 0x10000;
    for (int i = 1; i < argc && settings.system.argc < 10; ++i)
        settings.system.argv[settings.system.argc++] = argv[i];

    framework::Framework* fw = nullptr;
    try {
        fw = new framework::Framework(settings);
        render::OGLES1_Graphics3D* graphics = new ("movra3DMain", 188) render::OGLES1_Graphics3D();
        graphics->type = render::Graphics3D::TYPE_OPENGL;
        core::Debug::log(0x1000, "createGraphics3D : GRAPHICS3D_TYPE_OPENGL_ES_1_X\n");
        fw->setGraphics3D(graphics);
        fw->setApp(new DemoApp(options.frames, options.fps));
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
    stop(fw);
    return 0;
}
