#pragma once

#include "ContentModule.h"

#include "core/Ref.h"
#include "render/World.h"

#include <string>
#include <vector>

namespace render {
class Graphics3D;
}

// Every M3G scene of the game: the dog, the speed lines, each theme's world and
// obstacles, the title scene and the ending, built with the engine's classes on the
// headless renderer and written as compressed scene files.
class ScenesModule : public ContentModule {
public:
    ScenesModule();
    void make(ContentOutput& out) override;

    // The names of every scene file in Media/, in the order they are made.
    static std::vector<std::string> fileNames();
    // The scene of one of those names; null for any other name.
    static core::Ref<render::World> build(const std::string& name, render::Graphics3D* graphics);
    // A scene as its file's bytes.
    static std::vector<unsigned char> fileOf(render::World* world);
};
