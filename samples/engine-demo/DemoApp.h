#pragma once

#include "DemoScene.h"
#include "framework/App.h"

// The demo's application: counts frames, logs the frame rate once a second when asked,
// ends the loop after a given number of frames, and draws its scene every frame.
class DemoApp : public framework::App {
public:
    // frameLimit 0: run until the window is closed.
    DemoApp(int frameLimit, bool logFps);
    ~DemoApp() override;

    bool update(float seconds) override;
    void render(render::Graphics3D* graphics) override;
    void createDevice(render::Graphics3D* graphics) override;
    void lostDevice() override;
    void resetDevice(render::Graphics3D* graphics) override;
    void activate(bool active) override;
    void resize(int width, int height) override;

    int frameLimit;
    bool logFps;
    int frames;
    int framesThisSecond;
    float secondTime;
    DemoScene* scene; // made with the device
};
