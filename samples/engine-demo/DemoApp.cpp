#include "DemoApp.h"

#include "core/Debug.h"
#include "hal/Display.h"
#include "hal/GLExtensions.h"
#include "hal/Input.h"
#include "hal/winapi/Constants.h"
#include "hal/winapi/Messages.h"
#include "hal/winapi/Types.h"
#include "render/Graphics3D.h"
#include "render/Mesh.h"

#include "common/PngWriter.h"

#include <cstring>
#include <vector>

namespace {

const int PICK_UPDATE = 10;
const float SCRIPTED_STEP = 1.0f / 60.0f;

} // namespace

DemoApp::DemoApp(const DemoOptions& options_)
    : options(options_), updates(0), framesDrawn(0), screenshotFailed(false), framesThisSecond(0),
      secondTime(0.0f), pickPosted(false), scene(nullptr), picked(nullptr) {}

DemoApp::~DemoApp() {
    delete scene;
}

bool DemoApp::update(float seconds) {
    ++updates;
    ++framesThisSecond;
    secondTime += seconds;
    if (secondTime >= 1.0f) {
        if (options.fps)
            core::Debug::log(core::Debug::LEVEL_FRAMEWORK, "engine-demo: %.1f fps\n",
                             framesThisSecond / secondTime);
        framesThisSecond = 0;
        secondTime = 0.0f;
    }
    if (scene) {
        // A run of a given number of frames shows the same frames on any machine.
        scene->update(options.frames > 0 ? SCRIPTED_STEP : seconds);
        pickUnderMouse();
    }
    // The mouse move goes through the window's message queue like one from the
    // platform, so the next pass's pump hands it to the input state. It waits a few
    // frames, until the events of the window's start have been handled. In a run of a
    // given number of frames it is posted every frame, so a pointer event of the desktop
    // arriving late cannot move it away.
    if (options.pick && (!pickPosted || options.frames > 0) && display && updates >= PICK_UPDATE) {
        pickPosted = true;
        winapi::PostMessageW(display->window, winapi::WM_MOUSEMOVE, 0,
                             winapi::MAKELPARAM(static_cast<winapi::WORD>(options.pickX),
                                                static_cast<winapi::WORD>(options.pickY)));
    }
    return options.frames <= 0 || framesDrawn < options.frames;
}

void DemoApp::pickUnderMouse() {
    if (!mouse)
        return;
    float x = mouse->readInput(HAL::Input::MOUSE_X);
    float y = mouse->readInput(HAL::Input::MOUSE_Y);
    render::Mesh* mesh = scene->pick(x, y);
    if (mesh == picked)
        return;
    picked = mesh;
    scene->showPicked(mesh);
    if (mesh)
        core::Debug::log(core::Debug::LEVEL_FRAMEWORK, "engine-demo: picked %s (user ID %d)\n",
                         mesh->getName().c_str(), mesh->getUserID());
    else
        core::Debug::log(core::Debug::LEVEL_FRAMEWORK, "engine-demo: picked nothing\n");
}

void DemoApp::render(render::Graphics3D* graphics) {
    graphics->bindTarget();
    if (scene)
        scene->draw(graphics);
    ++framesDrawn;
    if (!options.screenshot.empty() && framesDrawn == (options.frames > 0 ? options.frames : 1)) {
        // What the scene batched is drawn now; the statistics overlay comes after.
        graphics->flushBatchers();
        if (!writeScreenshot(graphics))
            screenshotFailed = true;
    }
    graphics->releaseTarget();
}

bool DemoApp::writeScreenshot(render::Graphics3D* graphics) {
    const int width = graphics->viewportWidth;
    const int height = graphics->viewportHeight;
    if (width <= 0 || height <= 0)
        return false;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    HAL::gl.glFinish();
    HAL::gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    HAL::gl.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    // OpenGL reads the bottom row first. The picture is opaque whatever the blending
    // left in the frame's alpha.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    std::vector<unsigned char> topFirst(pixels.size());
    for (int y = 0; y < height; ++y)
        std::memcpy(&topFirst[static_cast<size_t>(y) * rowBytes],
                    &pixels[static_cast<size_t>(height - 1 - y) * rowBytes], rowBytes);
    bool written = tools::writePng(options.screenshot, width, height, 4, topFirst.data());
    if (!written)
        core::Debug::log(core::Debug::LEVEL_ERROR, "engine-demo: cannot write the screenshot %s\n",
                         options.screenshot.c_str());
    else
        core::Debug::log(core::Debug::LEVEL_FRAMEWORK, "engine-demo: screenshot %s\n",
                         options.screenshot.c_str());
    return written;
}

void DemoApp::createDevice(render::Graphics3D* graphics) {
    delete scene;
    scene = nullptr;
    scene = new DemoScene(graphics);
    display = graphics->display;
    mouse = HAL::Input::createInputHandle(HAL::Input::MOUSE);
}

void DemoApp::lostDevice() {}

void DemoApp::resetDevice(render::Graphics3D*) {}

void DemoApp::activate(bool) {}

void DemoApp::resize(int width, int height) {
    core::Debug::log(core::Debug::LEVEL_FRAMEWORK, "engine-demo: window %d x %d\n", width, height);
    if (scene)
        scene->resize(width, height);
}
