#pragma once

// Ending scene files for the screens' tests: the shipped one copied into the fixture's
// media folder, or a World of the tests' own whose children are boxes and lights.

#include "TitleSceneFile.h"
#include "m3g/M3GFileWriter.h"
#include "render/Light.h"
#include "render/World.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace screens_test {

inline void copyShippedMedia(const std::string& media, const std::string& name) {
    const std::filesystem::path to = media + "/" + name;
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(std::string(MOVRA_GAME_DIR) + "/Media/" + name, to,
                               std::filesystem::copy_options::overwrite_existing);
}

// A World whose children are boxes, except those marked as lights.
inline core::Ref<render::World> endingWorld(render::Graphics3D* graphics, int children, int lightAt = -1) {
    core::Ref<render::World> world = new render::World();
    for (int i = 0; i < children; ++i) {
        if (i == lightAt) {
            core::Ref<render::Light> light = new render::Light();
            world->addChild(light);
        } else {
            world->addChild(titleBox(graphics));
        }
    }
    return world;
}

inline void writeSceneFile(const std::string& path, render::Object3D* root) {
    const std::vector<unsigned char> bytes = m3g::M3GFileWriter::write(root);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace screens_test
