/*
 * Runs the game loop around one application, one renderer and one display. Each pass of step pumps
 * the system messages, lets processEvents turn the display's queue into flags and application
 * calls, works out the elapsed milliseconds and feeds them to the application as one or more
 * updates; win32GameLoop then draws if step reports a frame. The flags sleeping, skipFrame,
 * quitRequested and deviceReady carry decisions from the event dispatch to the rest of step.
 */
#include "framework/Framework.h"

#include "core/Debug.h"
#include "core/MemoryManagerException.h"
#include "core/Movra3DException.h"
#include "framework/EngineClasses.h"
#include "hal/OSEvent.h"
#include "hal/System.h"

#include <cstdio>

namespace framework {

namespace {

// Seconds to whole milliseconds, rounded; nothing for a step that is not above 0.
unsigned int toMilliseconds(float seconds) {
    // Written as a negated test so that NaN also gives 0. A step of 0.0166 becomes 16.6 + 0.5 =
    // 17.1 and is cut to 17.
    if (!(seconds > 0.0f))
        return 0;
    float ms = seconds * 1000.0f + 0.5f;
    // 4294967040 is the largest float below 2^32; casting a larger one to a 32-bit unsigned would
    // be undefined, so long steps stop at that value.
    if (ms >= 4294967040.0f)
        return 0xFFFFFF00u;
    return static_cast<unsigned int>(ms);
}

float toSeconds(unsigned int milliseconds) {
    return static_cast<float>(milliseconds * 0.001);
}

const char* text(const char* s) {
    return s ? s : "";
}

} // namespace

Framework::Framework(const Settings& settings)
    : settings(settings), fixedStepMs(0), minFrameMs(0), lastTime(0), currentTime(0), elapsed(0),
      sleepTime(0), sleeping(false), quitRequested(false), skipFrame(false), initialised(false),
      deviceReady(true), clock(&HAL::getTimeMs) {
    // A constructor that throws gets no destructor call, so the engine parts already started stay
    // up until deInitEngineClasses is called.
    try {
        start();
    } catch (const Movra3DException& e) {
        std::printf("INIT ERROR : %s FILE : %s LINE : %d\n", text(e.message), text(e.file), e.line);
        std::fflush(stdout);
        throw;
    } catch (...) {
        std::printf("FATAL UNKNOWN INIT ERROR\n");
        std::fflush(stdout);
        throw;
    }
}

void Framework::start() {
    initEngineClasses(&settings);
    if (settings.display.width > 0 && settings.display.height > 0)
        display = HAL::Display::createDisplayHandle(settings.display);
    if (display)
        display->events.clear();
    fixedStepMs = toMilliseconds(settings.system.fixedStep);
    minFrameMs = toMilliseconds(settings.system.minFrameTime);
    lastTime = clock();
    currentTime = 0;
    elapsed = 0;
    sleeping = false;
    quitRequested = false;
    skipFrame = false;
    sleepTime = settings.system.sleepTime;
    deviceReady = true;
    initialised = true;
}

Framework::~Framework() {
    if (!initialised)
        return;
    // Destructors never throw: report and finish the stop.
    try {
        // The references go before the engine stops: a Display takes itself off the globals' list
        // as it is destroyed, and deInitEngineClasses deletes that list.
        app = nullptr;
        graphics3D = nullptr;
        display = nullptr;
    } catch (...) {
        std::printf("FATAL UNKNOWN DEINIT ERROR\n");
    }
    try {
        deInitEngineClasses();
    } catch (...) {
        std::printf("FATAL UNKNOWN DEINIT ERROR\n");
    }
    std::fflush(stdout);
}

void Framework::setGraphics3D(render::Graphics3D* graphics) {
    graphics3D = graphics;
    if (!graphics)
        return;
    // The display is attached first, so createDevice gets a renderer that already has it.
    // deviceCreated sits on the application, so swapping the renderer later does not call
    // createDevice again.
    graphics->setDisplay(display, &settings.renderer);
    if (app && !app->deviceCreated) {
        app->createDevice(graphics);
        app->deviceCreated = true;
    }
}

void Framework::setApp(App* application) {
    app = application;
    if (application && graphics3D && !application->deviceCreated) {
        application->createDevice(graphics3D);
        application->deviceCreated = true;
    }
}

void Framework::win32GameLoop() {
    core::Debug::log(core::Debug::LEVEL_FRAMEWORK, "Framework: win32GameLoop started\n");
    try {
        int result;
        do {
            result = step(-1.0f);
            if (result == STEP_FRAME && app && graphics3D)
                app->render(graphics3D);
        } while (result != STEP_STOP);
    } catch (const core::MemoryManagerException& e) {
        core::Debug::log(core::Debug::LEVEL_ERROR, "Memory manager error (%s)\n", text(e.message));
        throw;
    }
    core::Debug::log(core::Debug::LEVEL_FRAMEWORK, "Framework: stopped\n");
}

bool Framework::update(unsigned int milliseconds) {
    return app->update(toSeconds(milliseconds));
}

int Framework::step(float dt) {
    if (!HAL::processMessages())
        return STEP_STOP;
    bool ready = processEvents();
    // A quit event ends the loop in every state, with or without an application.
    if (quitRequested)
        return STEP_STOP;
    if (!ready)
        return STEP_IDLE;
    // Without an application the pass still reports a frame, but win32GameLoop draws nothing and
    // no time is counted.
    if (!app) {
        elapsed = 0;
        return STEP_FRAME;
    }

    unsigned int now = clock();
    currentTime = now;
    if (dt < 0.0f) {
        // Unsigned subtraction stays right when the millisecond counter wraps: 5 - 4294967290
        // gives 11.
        elapsed = now - lastTime;
    } else {
        sleeping = false;
        // Added, not assigned, so calls too short for minFrameMs build up. The cast drops
        // fractions: 0.0166 s adds 16 ms.
        elapsed += static_cast<unsigned int>(static_cast<double>(dt) * 1000.0);
    }
    if (elapsed == 0)
        return STEP_IDLE;
    // lastTime has not moved yet, so the wait keeps counting: with a minimum of 10, measured
    // passes at 4, 8 and 12 ms give two idle results and then go on with 12.
    if (minFrameMs != 0 && elapsed < minFrameMs)
        return STEP_IDLE;
    lastTime = now;

    if (skipFrame) {
        skipFrame = false;
        elapsed = 0;
        return STEP_IDLE;
    }
    // lastTime was moved above, so time spent asleep is not handed to the application. sleeping
    // stays set until a WAKE event or a step with its own dt clears it.
    if (sleeping && sleepTime != 0) {
        HAL::sleep(sleepTime);
        return HAL::processMessages() ? STEP_IDLE : STEP_STOP;
    }

    // With a fixed step of 20, 65 ms gives three updates of 20 and drops the last 5; 55 gives two
    // and then one of 15; 40 gives two of 20, the second from the call below the loop.
    if (fixedStepMs != 0 && elapsed > fixedStepMs) {
        do {
            // The quit message stops the loop here as in the other pumps.
            if (!HAL::processMessages())
                return STEP_STOP;
            if (!update(fixedStepMs))
                return STEP_STOP;
            elapsed -= fixedStepMs;
        } while (elapsed > fixedStepMs);
        if (elapsed <= 10) {
            elapsed = 0;
            return STEP_FRAME;
        }
    }
    if (!update(elapsed))
        return STEP_STOP;
    elapsed = 0;
    return STEP_FRAME;
}

bool Framework::processEvents() {
    // Held for the dispatch: a handler may drop the framework's reference.
    core::Ref<HAL::Display> queueOwner = display;
    if (!queueOwner)
        return deviceReady;
    int count = queueOwner->events.size;
    for (int i = 0; i < count; ++i) {
        // Copied: a handler may queue more events and move the storage.
        HAL::OSEvent event = queueOwner->events[i];
        switch (event.type) {
        case HAL::OSEvent::SLEEP:
            if (sleepTime != 0) {
                core::Debug::log(core::Debug::LEVEL_FRAMEWORK,
                                 "* sleep mode activated (sleep time = %d ms) *\n", sleepTime);
                sleeping = true;
            }
            if (app)
                app->activate(false);
            break;
        case HAL::OSEvent::WAKE:
            if (sleeping) {
                core::Debug::log(core::Debug::LEVEL_FRAMEWORK, "* sleep mode deactivated *\n");
                unsigned int now = clock();
                currentTime = now;
                elapsed = now - lastTime;
                lastTime = now;
            }
            sleeping = false;
            if (app)
                app->activate(true);
            break;
        case HAL::OSEvent::RESIZE:
            core::Debug::log(core::Debug::LEVEL_FRAMEWORK, "* windows size changed");
            if (graphics3D) {
                graphics3D->resetGraphics3D(0);
                if (app)
                    app->resize(queueOwner->width > 0 ? queueOwner->width : 1,
                                queueOwner->height > 0 ? queueOwner->height : 1);
            }
            break;
        case HAL::OSEvent::DEVICE_LOST:
            core::Debug::log(core::Debug::LEVEL_FRAMEWORK, "Framework : lostDevice");
            if (graphics3D)
                graphics3D->resetBuffers(event.a != 0);
            if (app)
                app->lostDevice();
            // From here step returns STEP_IDLE until DEVICE_RESET, but it goes on dispatching
            // events, since the reset arrives through the same queue.
            deviceReady = false;
            break;
        case HAL::OSEvent::DEVICE_RESET:
            core::Debug::log(core::Debug::LEVEL_FRAMEWORK, "Framework : resetDevice");
            if (graphics3D) {
                graphics3D->resetGraphics3D(1);
                graphics3D->resetDevice();
            }
            if (app)
                app->resetDevice(graphics3D);
            deviceReady = true;
            break;
        case HAL::OSEvent::QUIT:
            // Only noted here: the events behind it are still dispatched, and step stops once
            // processEvents returns.
            quitRequested = true;
            break;
        case HAL::OSEvent::SKIP_FRAME:
            skipFrame = true;
            break;
        default:
            break;
        }
    }
    if (count > 0)
        queueOwner->events.clear();
    return deviceReady;
}

} // namespace framework
