#pragma once

#include "core/Ref.h"
#include "framework/App.h"
#include "framework/Settings.h"
#include "hal/Display.h"
#include "render/Graphics3D.h"

namespace framework {

// Starts and stops the engine, holds the window, the renderer and the application, and
// runs the game loop. Created once, from the general heap, by the program's entry.
class Framework {
public:
    // Results of step.
    enum { STEP_FRAME = 0, STEP_IDLE = 1, STEP_STOP = 2 };

    typedef unsigned int (*Clock)();

    // Starts the engine and opens the window when the descriptor has a size. Prints what
    // escapes the start on standard output and passes it on.
    explicit Framework(const Settings& settings);
    // Releases the application, the renderer and the display, then stops the engine.
    ~Framework();

    // Attaches the renderer to the display; either attachment that comes second calls
    // the application's createDevice.
    void setGraphics3D(render::Graphics3D* graphics);
    void setApp(App* application);

    // Runs frame steps, drawing after each one that leaves a frame, until one stops.
    void win32GameLoop();

    // One pass: 0 a frame may be drawn, 1 nothing happened, 2 stop. A negative dt
    // measures the time on the clock; otherwise dt seconds are added and sleep mode ends.
    int step(float dt);

    // Dispatches the display's queued events and empties the queue; returns deviceReady.
    bool processEvents();

    Settings settings;
    unsigned int fixedStepMs;
    unsigned int minFrameMs;
    unsigned int lastTime;
    unsigned int currentTime;
    unsigned int elapsed;
    int sleepTime;
    bool sleeping;
    bool quitRequested;
    bool skipFrame;
    core::Ref<App> app;
    core::Ref<HAL::Display> display;
    core::Ref<render::Graphics3D> graphics3D;
    bool initialised;
    bool deviceReady;
    // The loop's time source in milliseconds; HAL::getTimeMs unless a test replaces it.
    Clock clock;

private:
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    void start();
    // Sends one update; false when the application ends the loop.
    bool update(unsigned int milliseconds);
};

} // namespace framework
