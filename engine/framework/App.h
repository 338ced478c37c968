#pragma once

#include "core/Object.h"

namespace render {
class Graphics3D;
}

namespace framework {

// The application the game loop drives. The framework holds it by reference.
class App : public core::Object {
public:
    App() : deviceCreated(false) {}
    ~App() override {}

    // One update by the step in seconds; false ends the loop.
    virtual bool update(float seconds) = 0;
    // After each frame step that leaves a frame to draw.
    virtual void render(render::Graphics3D* graphics) = 0;
    // Once, as soon as both the application and the renderer are attached.
    virtual void createDevice(render::Graphics3D* graphics) = 0;
    virtual void lostDevice() = 0;
    virtual void resetDevice(render::Graphics3D* graphics) = 0;
    // False when the window loses the focus, true when it gets it back.
    virtual void activate(bool active) = 0;
    // The display's new size, never below 1.
    virtual void resize(int width, int height) = 0;

    // Set once createDevice has run.
    bool deviceCreated;
};

} // namespace framework
