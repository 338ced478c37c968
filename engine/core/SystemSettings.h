#pragma once

namespace core {

// The system part of the start-up settings, copied into the engine globals.
struct SystemSettings {
    char* argv[10];
    float fixedStep;
    float minFrameTime;
    int argc;
    int debugMask;
    int sleepTime;
    bool flipStatistics;
    bool console;
    bool releaseUploadedData;

    void setDefaults() {
        for (char*& word : argv)
            word = nullptr;
        fixedStep = 0.0f;
        minFrameTime = 0.0f;
        argc = 0;
        debugMask = 12;
        sleepTime = 100;
        flipStatistics = false;
        console = true;
        releaseUploadedData = true;
    }
};

} // namespace core
