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
#include "render/RenderTarget.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace {

const int PICK_UPDATE = 10;
const float SCRIPTED_STEP = 1.0f / 60.0f;

// RGBA pixels with the bottom row first, as OpenGL reads them.
bool encodePng(png_structp png, png_infop info, FILE* file, int width, int height,
               std::vector<unsigned char>& pixels) {
    std::vector<png_bytep> rows(height);
    for (int y = 0; y < height; ++y)
        rows[y] = &pixels[static_cast<size_t>(height - 1 - y) * width * 4];
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    return true;
}

} // namespace

DemoApp::DemoApp(const DemoOptions& options_)
    : options(options_), updates(0), framesDrawn(0), framesThisSecond(0), secondTime(0.0f), pickPosted(false),
      scene(nullptr), picked(nullptr) {}

DemoApp::~DemoApp() {
    delete scene;
}

bool DemoApp::update(float seconds) {
    ++updates;
    ++framesThisSecond;
    secondTime += seconds;
    if (secondTime >= 1.0f) {
        if (options.fps)
            core::Debug::log(0x10000, "engine-demo: %.1f fps\n", framesThisSecond / secondTime);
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
        core::Debug::log(0x10000, "engine-demo: picked %s (user ID %d)\n", mesh->getName().c_str(),
                         mesh->getUserID());
    else
        core::Debug::log(0x10000, "engine-demo: picked nothing\n");
}

void DemoApp::render(render::Graphics3D* graphics) {
    graphics->renderTarget = nullptr;
    graphics->makeCurrent();
    graphics->frameActive = true;
    graphics->beginFrame();
    graphics->clear(nullptr);
    if (scene)
        scene->draw(graphics);
    ++framesDrawn;
    if (!options.screenshot.empty() && framesDrawn == (options.frames > 0 ? options.frames : 1)) {
        // What the scene batched is drawn now; the statistics overlay comes after.
        graphics->flushBatchers();
        writeScreenshot(graphics);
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

    FILE* file = std::fopen(options.screenshot.c_str(), "wb");
    if (!file) {
        core::Debug::log(1, "engine-demo: cannot write the screenshot %s\n", options.screenshot.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = info && encodePng(png, info, file, width, height, pixels);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (std::fclose(file) != 0)
        written = false;
    if (!written)
        core::Debug::log(1, "engine-demo: cannot write the screenshot %s\n", options.screenshot.c_str());
    else
        core::Debug::log(0x10000, "engine-demo: screenshot %s\n", options.screenshot.c_str());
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
    core::Debug::log(0x10000, "engine-demo: window %d x %d\n", width, height);
    if (scene)
        scene->resize(width, height);
}
