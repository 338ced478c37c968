#pragma once

#include "LoaderFixture.h"

#include "core/DataIO.h"
#include "core/MemoryStream.h"
#include "headless/RecordingGraphics3D.h"
#include "render/Object3D.h"
#include "support/M3GBuilder.h"
#include "support/M3GRecord.h"
#include "support/M3GScenes.h"

#include <functional>
#include <string>

namespace loader_test {

using movra_test::Bytes;
using movra_test::M3GBuilder;
using movra_test::M3GRecord;
using movra_test::M3GScenes;

// The message part of a core::IOException's text ("IO Name: x. Message: y").
inline std::string messageOf(const std::string& text) {
    size_t at = text.find(". Message: ");
    return at == std::string::npos ? text : text.substr(at + 11);
}

// M3G files from the byte builder through the loader front, with a headless
// renderer as the engine's current renderer for the textures.
class M3GFixture : public LoaderFixture {
protected:
    void SetUp() override {
        LoaderFixture::SetUp();
        renderer = new headless::RecordingGraphics3D();
        renderer->settings.setDefaults();
        renderer->useHeadlessTextures();
    }
    void TearDown() override {
        objects.clear();
        renderer->releaseDefaultObjects();
        renderer = nullptr;
        LoaderFixture::TearDown();
    }

    void load(const Bytes& bytes) {
        core::Ref<core::Stream> stream =
            new core::MemoryStream(bytes.data(), static_cast<int>(bytes.size()), false);
        render::Loader::loadStream(stream, core::String(), renderer, objects);
    }
    void load(const M3GBuilder& file) { load(file.build()); }
    void loadFile(const char* name) { render::Loader::load(core::String(name), renderer, objects); }

    // The message the load fails with, or "<no IOException>".
    std::string errorOf(const Bytes& bytes) {
        return messageOf(ioMessage([&] { load(bytes); }));
    }
    std::string errorOf(const M3GBuilder& file) { return errorOf(file.build()); }

    // The root of the last load with the index among the roots, as a T.
    template <class T> T* root(int index = 0) {
        if (index >= objects.size)
            return nullptr;
        return dynamic_cast<T*>(objects[index].get());
    }

    core::Ref<headless::RecordingGraphics3D> renderer;
};

// Runs a record reader over the bytes with the bytes as its budget. Gives
// the bytes it consumed, or -1 with the message of its core::IOException.
inline int readRecord(const Bytes& bytes, const std::function<void(core::DataIO&)>& reader,
                      std::string* message = nullptr, unsigned int budget = 0xFFFFFFFFu) {
    core::Ref<core::Stream> stream =
        new core::MemoryStream(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()), false);
    unsigned int limit = budget == 0xFFFFFFFFu ? static_cast<unsigned int>(bytes.size()) : budget;
    core::Ref<core::DataIO> io = new core::DataIO(stream, limit);
    try {
        reader(*io);
    } catch (const core::IOException& e) {
        if (message)
            *message = messageOf(e.message ? e.message : "");
        return -1;
    }
    return static_cast<int>(limit - io->getBudget());
}

} // namespace loader_test
