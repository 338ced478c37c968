#pragma once

#include "DemoScene.h"
#include "core/Ref.h"
#include "framework/App.h"

#include <string>

namespace HAL {
class Display;
class Input;
} // namespace HAL
namespace render {
class Mesh;
}

// What the command line asks of the demo.
struct DemoOptions {
    int frames = 0;     // frames to draw; 0: until the window is closed
    bool fps = false;   // log the frame rate once a second
    bool stats = false; // the renderer's statistics overlay
    bool pick = false;  // move the mouse to pickX, pickY once the window is up
    int pickX = 0;      // window pixels, from the top left
    int pickY = 0;
    std::string screenshot; // PNG file of the last frame drawn (the first without frames)
};

// The demo's application: counts frames, logs the frame rate once a second when asked,
// ends the loop after the frames asked for, picks the mesh under the mouse every frame
// and logs it when it changes, and draws its scene every frame.
class DemoApp : public framework::App {
public:
    explicit DemoApp(const DemoOptions& options);
    ~DemoApp() override;

    bool update(float seconds) override;
    void render(render::Graphics3D* graphics) override;
    void createDevice(render::Graphics3D* graphics) override;
    void lostDevice() override;
    void resetDevice(render::Graphics3D* graphics) override;
    void activate(bool active) override;
    void resize(int width, int height) override;

    DemoOptions options;
    int updates;
    int framesDrawn;
    bool screenshotFailed; // the asked-for screenshot could not be written
    int framesThisSecond;
    float secondTime;
    bool pickPosted;
    DemoScene* scene; // made with the device
    core::Ref<HAL::Input> mouse;
    core::Ref<HAL::Display> display;
    render::Mesh* picked; // not counted: the scene holds it

private:
    void pickUnderMouse();
    // Writes the frame drawn so far; false with a logged error when it cannot.
    bool writeScreenshot(render::Graphics3D* graphics);
};
