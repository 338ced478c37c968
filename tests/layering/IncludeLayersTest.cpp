// Every #include of engine/, game/ and tools/ against the layer table of the design
// notes, kept here as its own copy: the folders are the layers, and an include that
// reaches up a layer is one of the table's named crossings, never a new one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path SOURCE(MOVRA_SOURCE_DIR);

// A layer: the folder prefix (relative to the source root) its files start with, and
// what its includes may name besides the standard and system libraries. Allowed entries
// are prefixes of the included path as written (rooted at engine/, game/ or tools/);
// the first layer whose folder matches a file is its layer.
struct Layer {
    const char* folder;
    std::vector<std::string> allowed;
    bool sdl; // SDL2 and SDL2_mixer headers
};

const std::vector<Layer>& layers() {
    static const std::vector<Layer> table = {
        // memory, log, exceptions, containers, strings, streams, file system, XML glue;
        // maths. The platform layer for files, clock and debugger output.
        {"engine/core/",
         {"core/", "slm/", "hal/File.h", "hal/FileCalls.h", "hal/GeneralFile.h", "hal/System.h",
          "hal/HALException.h"},
         false},
        {"engine/slm/", {"core/", "slm/"}, false},
        // The platform layer; SDL2 only inside winapi/.
        {"engine/hal/winapi/", {"core/", "slm/", "hal/"}, true},
        {"engine/hal/", {"core/", "slm/", "hal/"}, false},
        // Settings, start and stop, loop: the renderer's interface.
        {"engine/framework/", {"core/", "slm/", "hal/", "framework/", "render/Graphics3D.h"}, false},
        // Loader front, PNG, M3G.
        {"engine/render/loaders/",
         {"core/", "slm/", "hal/", "render/", "framework/RendererSettings.h"},
         false},
        // Scene graph, renderer, OpenGL back end; the loaders for image restore and the
        // built-in font; the renderer's own settings block.
        {"engine/render/", {"core/", "slm/", "hal/", "render/", "framework/RendererSettings.h"}, false},
        // The stand-in for the audio library: SDL2 and SDL2_mixer.
        {"engine/audio/", {"core/", "audio/"}, true},
        // The game: everything.
        {"game/", {"core/", "slm/", "hal/", "framework/", "render/", "audio/", "game/", ""}, true},
        // The tools: the engine and the game for the records they write.
        {"tools/", {"core/", "slm/", "hal/", "framework/", "render/", "audio/", "game/", ""}, true},
    };
    return table;
}

const Layer* layerOf(const std::string& file) {
    for (const Layer& layer : layers())
        if (file.rfind(layer.folder, 0) == 0)
            return &layer;
    return nullptr;
}

bool isSdl(const std::string& header) {
    return header.rfind("SDL", 0) == 0 || header.rfind("SDL2/", 0) == 0;
}

// Where a quoted include is found: in the file's own folder or a folder above it within
// its top folder (a tool's own include root), else rooted at engine/, game/ or tools/.
// Gives "" for the file's own tree, else the root it was found under, "?" for nowhere.
std::string rootOf(const fs::path& file, const std::string& top, const std::string& header) {
    for (fs::path folder = file.parent_path(); folder != SOURCE / top; folder = folder.parent_path())
        if (fs::exists(folder / header))
            return top == "engine" && folder != file.parent_path() ? "engine" : "";
    for (const char* root : {"engine", "game", "tools"})
        if (fs::exists(SOURCE / root / header))
            return root;
    return "?";
}

// Named crossings of single files: the engine globals hold the renderer and the font.
bool namedCrossing(const std::string& file, const std::string& header) {
    return file.rfind("engine/core/EngineGlobals.", 0) == 0 &&
           (header == "render/Graphics3D.h" || header == "render/Font2D.h");
}

struct Violation {
    std::string file;
    std::string header;
    std::string why;
};

std::vector<Violation> violations() {
    static const std::regex include("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]");
    std::vector<Violation> found;
    for (const char* top : {"engine", "game", "tools"}) {
        if (!fs::exists(SOURCE / top))
            continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(SOURCE / top)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            const std::string file = fs::relative(entry.path(), SOURCE).generic_string();
            const Layer* layer = layerOf(file);
            if (!layer) {
                found.push_back({file, "", "the file is in no layer of the table"});
                continue;
            }
            std::ifstream in(entry.path());
            std::string line;
            std::smatch match;
            while (std::getline(in, line)) {
                if (!std::regex_search(line, match, include))
                    continue;
                const std::string header = match[2];
                if (match[1] == "<") {
                    if (isSdl(header) && !layer->sdl)
                        found.push_back({file, header, "SDL outside the platform layer and the audio layer"});
                    continue;
                }
                const std::string root = rootOf(entry.path(), top, header);
                if (root == "?") {
                    found.push_back({file, header, "found neither beside the file nor under a source root"});
                    continue;
                }
                if (root == "game" && file.rfind("engine/", 0) == 0) {
                    found.push_back({file, header, "nothing under engine/ includes game/"});
                    continue;
                }
                if (root == "") // beside the file: its own layer
                    continue;
                // Engine headers are named rooted at engine/; game and tool headers by their root.
                const std::string named = root == "engine" ? header : root + "/" + header;
                bool allowed =
                    namedCrossing(file, header) ||
                    std::any_of(layer->allowed.begin(), layer->allowed.end(), [&](const std::string& p) {
                        return p.empty() ? root != "engine" : named.rfind(p, 0) == 0;
                    });
                if (!allowed)
                    found.push_back({file, header, std::string("not allowed for ") + layer->folder});
            }
        }
    }
    return found;
}

TEST(IncludeLayers, EveryIncludeFollowsTheLayerTable) {
    std::string report;
    for (const Violation& v : violations())
        report += v.file + ": \"" + v.header + "\": " + v.why + "\n";
    EXPECT_EQ("", report);
}

} // namespace
