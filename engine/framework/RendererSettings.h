#pragma once

namespace HAL {
class Display;
}

namespace framework {

// The renderer's part of the start-up settings; the renderer copies it whole when it is
// attached to the display.
struct RendererSettings {
    typedef void (*DisplayCallback)(HAL::Display* display);
    typedef bool (*SwapIntervalCallback)(int interval);

    DisplayCallback swapBuffersCallback;
    DisplayCallback makeCurrentCallback;
    DisplayCallback createContextCallback;
    DisplayCallback destroyContextCallback;
    SwapIntervalCallback setSwapIntervalCallback;
    int batcherCount;
    int dynamicBufferReserve;
    int batcherShift;
    bool showStatistics;
    bool logFps;
    bool defaultLight;
    bool lighting;
    bool texturing;
    bool vertexColors;
    // Batcher flag bits 1 depth write, 2 depth test, 4 normals, 8 per-vertex colours.
    bool batcherFlags[4];
    bool forceMipmaps;

    void setDefaults() {
        swapBuffersCallback = nullptr;
        makeCurrentCallback = nullptr;
        createContextCallback = nullptr;
        destroyContextCallback = nullptr;
        setSwapIntervalCallback = nullptr;
        batcherCount = 6;
        dynamicBufferReserve = 1024;
        batcherShift = 5;
        showStatistics = true;
        logFps = true;
        defaultLight = true;
        lighting = true;
        texturing = true;
        vertexColors = true;
        batcherFlags[0] = false;
        batcherFlags[1] = false;
        batcherFlags[2] = false;
        batcherFlags[3] = true;
        forceMipmaps = false;
    }
};

} // namespace framework
