// m3g-dump FILE: loads an M3G file with the engine's reader, on the headless
// renderer, and prints its object tree. Exit 0 when the file loads; 1 with
// the loader's message when it is refused; 2 for a wrong command line.

#include "core/IOException.h"
#include "core/MemoryManagerException.h"
#include "core/Movra3DException.h"
#include "core/String.h"
#include "headless/HeadlessEngine.h"
#include "m3g/SceneTreePrinter.h"
#include "render/Object3D.h"
#include "render/loaders/Loader.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: m3g-dump FILE\n");
        return 2;
    }
    std::string path = argv[1];
    size_t slash = path.rfind('/');
    std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    try {
        headless::HeadlessEngine engine;
        headless::HeadlessEngine::mount(directory.empty() ? "./" : directory.c_str(), false);
        core::Vector<core::Ref<render::Object3D>> objects;
        render::Loader::load(core::String(name.c_str()), engine.getGraphics(), objects);
        std::fputs(m3g::SceneTreePrinter::print(objects).c_str(), stdout);
        return 0;
    } catch (const Movra3DException& e) {
        std::fprintf(stderr, "m3g-dump: %s\n", e.message ? e.message : "");
        return 1;
    }
}
