/*
 * Starts the game, runs its loop and turns failures into exit codes. WinMain fills the settings
 * from the desktop and the command line, movra3DMain puts the game's own values over some of them
 * and builds the framework, and the loop then runs until it ends or throws. Both ways out go
 * through stop. While the framework is being built, the variable starting is the handlers' only
 * way to reach it.
 */
#include "WinMain.h"

#include "GameSettings.h"
#include "MyApplication.h"
#include "core/Debug.h"
#include "core/EngineGlobals.h"
#include "core/IOException.h"
#include "core/MemoryManagerException.h"
#include "core/Movra3DException.h"
#include "framework/EngineClasses.h"
#include "framework/Framework.h"
#include "framework/Settings.h"
#include "hal/winapi/Window.h"
#include "render/Font2D.h"
#include "render/ogles/OGLES1_Graphics3D.h"

#include <cstring>

namespace {

const int MAX_WORDS = 10;

const char* text(const char* s) {
    return s ? s : "";
}

// The framework while movra3DMain builds it, so that a failed start can stop it.
framework::Framework* starting = nullptr;

// Releases what the start made: the framework stops the engine; without one, the engine
// classes that were started are stopped.
void stop(framework::Framework* fw) {
    if (fw) {
        // The built-in font lives in the pool: it goes before the engine stop.
        if (core::engineGlobals)
            core::engineGlobals->defaultFont = nullptr;
        delete fw;
    } else {
        framework::deInitEngineClasses();
    }
}

// An I/O error logged itself when it was raised; anything else is logged here.
int fail(framework::Framework* fw, const char* what, const Movra3DException& e, bool logged) {
    if (!logged)
        core::Debug::log(1, "%s : %s\n", what, text(e.message));
    // The message is logged before the engine is taken down.
    stop(fw);
    return 2;
}

} // namespace

// The line must not be null and must outlive the words, which point into it. "a  b" gives "a", ""
// and "b"; an empty line gives 0 words.
int SplitCommandLine(char* line, char** words, int maxWords) {
    int count = 0;
    const size_t length = std::strlen(line);
    char* start = line;
    for (size_t i = 0; i < length; ++i) {
        bool end = false;
        if (line[i] == ' ') {
            line[i] = '\0';
            end = true;
        } else if (i == length - 1) {
            // The last word needs no NUL written, as the line's own terminator ends it.
            end = true;
        }
        if (end) {
            // Words beyond maxWords are still cut in the line but not recorded.
            if (count < maxWords)
                words[count++] = start;
            start = line + i + 1;
        }
    }
    return count;
}

framework::Framework* movra3DMain(framework::Settings& settings) {
    // Replaces the desktop size that WinMain put here; desktopWidth and desktopHeight keep the
    // real one.
    settings.display.width = GameSettings::screenWidth;
    settings.display.height = GameSettings::screenHeight;
    settings.system.minFrameTime = 1.0f / 60.0f;
    settings.renderer.showStatistics = false;
    settings.renderer.logFps = false;
    settings.system.console = false;
    settings.renderer.batcherShift = 10;
    settings.poolSize = 20971520;

    framework::Framework* fw = new framework::Framework(settings);
    // If the Framework constructor itself throws, this is still null and stop shuts down the
    // engine classes instead.
    starting = fw;
    render::OGLES1_Graphics3D* graphics = new ("movra3DMain", __LINE__) render::OGLES1_Graphics3D();
    core::Debug::log(0x1000, "createGraphics3D : GRAPHICS3D_TYPE_OPENGL_ES_1_X\n");
    graphics->type = render::Graphics3D::TYPE_OPENGL;
    fw->setGraphics3D(graphics);
    fw->setApp(new ("movra3DMain", __LINE__) MyApplication());
    // From here the caller holds the framework through the return value.
    starting = nullptr;
    return fw;
}

int WinMain(void*, void*, char* commandLine, int) {
    framework::Settings settings;
    char* words[MAX_WORDS] = {};
    const int count = SplitCommandLine(commandLine, words, MAX_WORDS);

    const int desktopWidth = winapi::GetSystemMetrics(winapi::SM_CXSCREEN);
    const int desktopHeight = winapi::GetSystemMetrics(winapi::SM_CYSCREEN);
    settings.display.width = desktopWidth;
    settings.display.height = desktopHeight;
    settings.desktopWidth = static_cast<unsigned short>(desktopWidth);
    settings.desktopHeight = static_cast<unsigned short>(desktopHeight);

    for (int i = 0; i < count; ++i)
        settings.system.argv[i] = words[i];
    settings.system.argc = count;

    framework::Framework* fw = nullptr;
    try {
        fw = movra3DMain(settings);
    } catch (const core::MemoryManagerException& e) {
        core::Debug::log(1, "createFramework failed : Memory manager error (%s)\n", text(e.message));
        stop(starting);
        // IOException is passed to fail as a Movra3DException, so its handler has to stand before
        // the general one, which would otherwise catch it and log it a second time.
        return 1;
    } catch (const core::IOException& e) {
        return fail(starting, "movra-game could not start", e, true);
    } catch (const Movra3DException& e) {
        return fail(starting, "movra-game could not start", e, false);
    }

    try {
        // From here on the handlers use fw, since starting is null again.
        fw->win32GameLoop();
    } catch (const core::MemoryManagerException&) {
        // The loop has logged it.
        stop(fw);
        return 1;
    } catch (const core::IOException& e) {
        return fail(fw, "movra-game stopped", e, true);
    } catch (const Movra3DException& e) {
        return fail(fw, "movra-game stopped", e, false);
    }
    stop(fw);
    return 0;
}
