#pragma once

// Builds a scene of the scenes module, writes it as its file and reads the file
// back through the engine's loader, on the headless renderer.

#include "scenes/ScenesModule.h"

#include "core/MemoryStream.h"
#include "core/String.h"
#include "headless/HeadlessEngine.h"
#include "render/World.h"
#include "render/loaders/Loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace movra_test {

class SceneFileFixture : public ::testing::Test {
protected:
    void SetUp() override { engine = new headless::HeadlessEngine(); }
    void TearDown() override {
        loaded.clear();
        delete engine;
    }

    // The file's objects, in the loader's order of roots.
    core::Vector<core::Ref<render::Object3D>> read(const std::vector<unsigned char>& bytes,
                                                   const std::string& name) {
        core::Ref<core::MemoryStream> stream =
            new core::MemoryStream(bytes.data(), static_cast<int>(bytes.size()), false);
        core::Vector<core::Ref<render::Object3D>> objects;
        render::Loader::loadStream(stream, core::String(name.c_str()), engine->getGraphics(), objects);
        return objects;
    }

    std::vector<unsigned char> bytesOf(const std::string& name) {
        core::Ref<render::World> built = ScenesModule::build(name, engine->getGraphics());
        EXPECT_NE(nullptr, built.ptr) << name;
        return built ? ScenesModule::fileOf(built) : std::vector<unsigned char>();
    }

    // The world of the named scene as its file gives it back; null on failure.
    render::World* load(const std::string& name) {
        core::Vector<core::Ref<render::Object3D>> objects = read(bytesOf(name), name);
        render::World* world = objects.size == 1 ? dynamic_cast<render::World*>(objects[0].ptr) : nullptr;
        EXPECT_NE(nullptr, world) << name;
        loaded.push_back(world);
        return world;
    }

    headless::HeadlessEngine* engine = nullptr;
    std::vector<core::Ref<render::World>> loaded;
};

} // namespace movra_test
