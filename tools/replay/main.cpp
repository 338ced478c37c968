// movra-replay-finder: finds the keys that finish a level and collect its first golden
// bone, and writes them as a replay.
//
//     movra-replay-finder --level N [--out FILE] [--source FILE] [--content DIR]
//                         [--beam B] [--step S] [--max-frames F] [--seed S]
//                         [--parallel P] [--prefix REPLAY [--prefix-frames F]] [--verbose]
//     movra-replay-finder --targets DIR
//     movra-replay-finder --level N --trace REPLAY [--source FILE] [--content DIR]
//
// --targets rewrites the medal times of DIR/catalogue.txt from the replays beside it
// (DIR/levelN.replay): gold a little under each replay's time, silver and bronze above.
// --trace plays a replay and prints the dog's state on every frame. --prefix starts
// the search after the first F frames of a replay (all of them without
// --prefix-frames), played from the level's entry with the replay's seed.
// --source plays a level source text (see tools/content/levels/MapCompiler.h) in place
// of the content's map. Exits 0 when a replay was written, 1 when none was found, 2 on
// wrong arguments or errors.

#include "content/levels/MapCompiler.h"
#include "replay/GameRun.h"
#include "replay/LevelTargets.h"
#include "replay/ReplaySearch.h"

#include <filesystem>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

int usage() {
    std::cerr << "usage: movra-replay-finder --level N [--out FILE] [--source FILE] [--content DIR]\n"
                 "       [--beam B] [--step S] [--max-frames F] [--seed S] [--parallel P]\n"
                 "       [--prefix REPLAY [--prefix-frames F]] [--verbose]\n"
                 "       movra-replay-finder --targets DIR\n";
    return 2;
}

int number(const char* text, int low, int high) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < low || value > high)
        throw std::invalid_argument(std::string("not a number in range: ") + text);
    return static_cast<int>(value);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Plays a replay and prints the dog's state on every frame.
int trace(const ReplaySearch::Options& options, const std::string& path) {
    const Replay replay = Replay::parse(readFile(path), path);
    GameRun game(options.content, replay.seed);
    if (!options.map.empty())
        game.WriteMap(options.level, options.map);
    game.Start();
    game.EnterLevel(options.level);
    const Player& p = game.GetPlayer();
    for (size_t f = 0; f < replay.frames.size() + 120; ++f) {
        const unsigned char keys = f < replay.frames.size() ? replay.frames[f] : 0;
        game.Frame(keys);
        Player& player = game.GetPlayer();
        std::printf(
            "%5zu %-4s x %6.2f y %6.2f z %7.2f speed %5.2f vy %6.2f side %5.2f roll %5.2f %s%s%s%s%s %s\n",
            f + 1, Replay::keyText(keys).c_str(), p.transform.m[12], p.transform.m[13], p.transform.m[14],
            p.speed, p.verticalVelocity, p.sideVelocity, p.roll, p.grounded ? "G" : "-",
            p.jumping ? "J" : "-", p.wallRunning ? "W" : "-", p.balancing ? "B" : "-", p.finished ? "F" : "-",
            player.animation.GetCurrentName().c_str());
        if (game.Lost() || p.finishPanel)
            break;
    }
    return 0;
}

int updateTargets(const std::string& folder) {
    int times[30] = {};
    for (int n = 1; n <= 30; ++n) {
        const std::string path = folder + "/level" + std::to_string(n) + ".replay";
        if (std::filesystem::exists(path))
            times[n - 1] = Replay::parse(readFile(path), path).time;
    }
    const std::string catalogue = folder + "/catalogue.txt";
    const std::string text = LevelTargets::updateCatalogue(readFile(catalogue), times, 30);
    std::ofstream out(catalogue, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + catalogue);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ReplaySearch::Options options;
    options.content = MOVRA_GAME_DIR;
    int level = 0;
    std::string out, source, tracePath, prefixPath;
    int prefixFrames = -1;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            const bool hasValue = i + 1 < argc;
            if (a == "--verbose")
                options.verbose = true;
            else if (!hasValue)
                return usage();
            else if (a == "--trace")
                tracePath = argv[++i];
            else if (a == "--targets")
                return updateTargets(argv[++i]);
            else if (a == "--level")
                level = number(argv[++i], 1, 30);
            else if (a == "--out")
                out = argv[++i];
            else if (a == "--source")
                source = argv[++i];
            else if (a == "--content")
                options.content = argv[++i];
            else if (a == "--beam")
                options.beam = number(argv[++i], 1, 200);
            else if (a == "--step")
                options.step = number(argv[++i], 1, 60);
            else if (a == "--max-frames")
                options.maxFrames = number(argv[++i], 1, 36000);
            else if (a == "--seed")
                options.seed = static_cast<unsigned int>(number(argv[++i], 0, 1 << 30));
            else if (a == "--prefix")
                prefixPath = argv[++i];
            else if (a == "--prefix-frames")
                prefixFrames = number(argv[++i], 0, 36000);
            else if (a == "--parallel")
                options.parallel = number(argv[++i], 1, 64);
            else
                return usage();
        }
        if (level == 0)
            return usage();

        options.level = level - 1;
        if (!source.empty())
            options.map = MapCompiler::compile(readFile(source), source);
        if (!tracePath.empty())
            return trace(options, tracePath);
        if (!prefixPath.empty()) {
            const Replay prefix = Replay::parse(readFile(prefixPath), prefixPath);
            options.prefix = prefix.frames;
            if (prefixFrames >= 0 && static_cast<size_t>(prefixFrames) < options.prefix.size())
                options.prefix.resize(static_cast<size_t>(prefixFrames));
            options.seed = prefix.seed;
        }

        const ReplaySearch::Result result = ReplaySearch::run(options);
        if (!result.found) {
            std::fprintf(stderr, "level %d: no run found; the best reached z %.1f\n", level, result.reached);
            if (!out.empty()) {
                std::ofstream file(out + ".partial", std::ios::binary | std::ios::trunc);
                file << result.replay.print("The keys to the furthest state of a search that found no run.");
            }
            return 1;
        }
        std::ostringstream comment;
        comment << "Level " << level << ": the keys of a run found by movra-replay-finder (beam "
                << options.beam << ", " << options.step << " frames an action),\n"
                << result.frames << " frames from the level's entry to the finish panel.";
        const std::string text = result.replay.print(comment.str());
        if (out.empty()) {
            std::cout << text;
        } else {
            std::ofstream file(out, std::ios::binary | std::ios::trunc);
            file << text;
            if (!file)
                throw std::runtime_error("cannot write " + out);
        }
        std::fprintf(stderr, "level %d: finished in %d ms (%d frames)\n", level, result.replay.time,
                     result.frames);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "movra-replay-finder: " << e.what() << "\n";
        return 2;
    }
}
