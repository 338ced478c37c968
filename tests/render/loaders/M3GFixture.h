#pragma once

#include "LoaderFixture.h"

#include "core/DataIO.h"
#include "core/MemoryStream.h"
#include "render/Object3D.h"
#include "support/M3GBuilder.h"
#include "support/M3GRecord.h"

#include <functional>
#include <string>

namespace loader_test {

using movra_test::Bytes;
using movra_test::M3GBuilder;
using movra_test::M3GRecord;

// Object types of the chunks.
enum M3GType {
    ANIMATION_CONTROLLER = 1,
    ANIMATION_TRACK = 2,
    APPEARANCE = 3,
    BACKGROUND = 4,
    CAMERA = 5,
    COMPOSITING_MODE = 6,
    FOG = 7,
    POLYGON_MODE = 8,
    GROUP = 9,
    IMAGE2D = 10,
    TRIANGLE_STRIP_ARRAY = 11,
    LIGHT = 12,
    MATERIAL = 13,
    MESH = 14,
    MORPHING_MESH = 15,
    SKINNED_MESH = 16,
    TEXTURE2D = 17,
    SPRITE = 18,
    KEYFRAME_SEQUENCE = 19,
    VERTEX_ARRAY = 20,
    VERTEX_BUFFER = 21,
    WORLD = 22
};

// The message part of a core::IOException's text ("IO Name: x. Message: y").
inline std::string messageOf(const std::string& text) {
    size_t at = text.find(". Message: ");
    return at == std::string::npos ? text : text.substr(at + 11);
}

// M3G files from the byte builder through the loader front.
class M3GFixture : public LoaderFixture {
protected:
    void load(const Bytes& bytes) { loadBytes(bytes); }
    void load(const M3GBuilder& file) { loadBytes(file.build()); }

    // The message the load fails with, or "<no IOException>".
    std::string errorOf(const Bytes& bytes) {
        return messageOf(ioMessage([&] { loadBytes(bytes); }));
    }
    std::string errorOf(const M3GBuilder& file) { return errorOf(file.build()); }

    // The root of the last load with the index among the roots, as a T.
    template <class T> T* root(int index = 0) {
        if (index >= objects.size)
            return nullptr;
        return dynamic_cast<T*>(objects[index].get());
    }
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
