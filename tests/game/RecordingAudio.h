/*
 * Stands in for the audio system in tests: playback is reduced to flags, and calls become text
 * lines in a vector that the test owns. The manager hands its log pointer to each source it makes,
 * so lines from both land in one list in call order. A source is numbered by its place in the
 * manager's list. The manager deletes it on releaseAllSources or on its own destruction, after
 * which pointers to it are dead.
 */
#pragma once

// An audio manager and sources that record every call as a line of one shared log,
// such as "play2d(3,1)" for the fourth source made, looping.

#include "audio/IAudioManager.h"
#include "audio/IAudioSource.h"

#include <functional>
#include <string>
#include <vector>

namespace movra_test {

class RecordingAudioSource : public audio::IAudioSource {
public:
    RecordingAudioSource(std::vector<std::string>* log, int index, std::string name, size_t length)
        : log(log), index(index), name(std::move(name)), length(length) {}

    bool play2d(bool toLoop) override {
        record("play2d(" + std::to_string(index) + "," + std::to_string(toLoop) + ")");
        playing = true;
        looping = toLoop;
        // Called last, so the callback already sees the source as playing, and a stop() made
        // inside it stays in force.
        if (onPlay)
            onPlay();
        return true;
    }
    void stop() override {
        record("stop(" + std::to_string(index) + ")");
        playing = false;
    }
    void loop(bool toLoop) override {
        record("loop(" + std::to_string(index) + "," + std::to_string(toLoop) + ")");
        looping = toLoop;
    }
    // The volume is kept but leaves no line in the log.
    void setVolume(float value) override { volume = value; }
    bool isPlaying() const override { return playing; }
    bool isLooping() const override { return looping; }
    float getVolume() const override { return volume; }
    const char* getName() const override { return name.c_str(); }

    std::vector<std::string>* log;
    int index;
    std::string name;
    size_t length;
    bool playing = false;
    bool looping = false;
    float volume = 1.0f;
    // Runs inside every play2d.
    std::function<void()> onPlay;

private:
    void record(const std::string& line) {
        // A source may be made without a log; the manager's own methods need one.
        if (log)
            log->push_back(line);
    }
};

class RecordingAudioManager : public audio::IAudioManager {
public:
    explicit RecordingAudioManager(std::vector<std::string>* log) : log(log) {}
    ~RecordingAudioManager() override { deleteSources(); }

    void update() override { log->push_back("update"); }
    audio::IAudioSource* createFromMemory(const char* name, const char*, size_t length,
                                          const char* extension) override {
        log->push_back(std::string("create(") + name + "," + std::to_string(length) + "," + extension + ")");
        // The number is the list size before the push: 0 for the first source, and 0 again after a
        // release.
        sources.push_back(new RecordingAudioSource(log, static_cast<int>(sources.size()), name, length));
        return sources.back();
    }
    void releaseAllSources() override {
        log->push_back("releaseAllSources");
        deleteSources();
    }
    void shutDown() override { log->push_back("shutDown"); }
    void unRegisterAllAudioDecoders() override { log->push_back("unRegisterAllAudioDecoders"); }
    void unRegisterAllDataSources() override { log->push_back("unRegisterAllDataSources"); }
    void unRegisterAllEventHandlers() override { log->push_back("unRegisterAllEventHandlers"); }

    std::vector<std::string>* log;
    std::vector<RecordingAudioSource*> sources;

private:
    void deleteSources() {
        for (RecordingAudioSource* source : sources)
            delete source;
        // Emptied so that the destructor, running after a release, deletes nothing twice.
        sources.clear();
    }
};

} // namespace movra_test
