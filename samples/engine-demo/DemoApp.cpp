#include "DemoApp.h"

#include "core/Debug.h"
#include "render/Graphics3D.h"
#include "render/RenderTarget.h"

DemoApp::DemoApp(int frameLimit, bool logFps)
    : frameLimit(frameLimit), logFps(logFps), frames(0), framesThisSecond(0), secondTime(0.0f), scene(nullptr) {}

DemoApp::~DemoApp() { delete scene; }

bool DemoApp::update(float seconds) {
    ++frames;
    ++framesThisSecond;
    secondTime += seconds;
    if (secondTime >= 1.0f) {
        if (logFps)
            core::Debug::log(0x10000, "engine-demo: %.1f fps\n", framesThisSecond / secondTime);
        framesThisSecond = 0;
        secondTime = 0.0f;
    }
    if (scene)
        scene->update(seconds);
    return frameLimit <= 0 || frames < frameLimit;
}

void DemoApp::render(render::Graphics3D* graphics) {
    graphics->renderTarget = nullptr;
    graphics->makeCurrent();
    graphics->frameActive = true;
    graphics->beginFrame();
    graphics->clear(nullptr);
    if (scene)
        scene->draw(graphics);
    graphics->releaseTarget();
}

void DemoApp::createDevice(render::Graphics3D* graphics) {
    delete scene;
    scene = new DemoScene(graphics);
}

void DemoApp::lostDevice() {}

void DemoApp::resetDevice(render::Graphics3D*) {}

void DemoApp::activate(bool) {}

void DemoApp::resize(int width, int height) { core::Debug::log(0x10000, "engine-demo: window %d x %d\n", width, height); }
