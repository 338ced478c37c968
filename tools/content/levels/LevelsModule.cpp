/*
 * Turns the level table and the numbered level sources into a map and a description for each
 * level. The table is parsed first and sets how many levels there are; each source is then parsed
 * for its golden bones and compiled. The bone count goes into the description, together with
 * whatever progress an existing description file holds. An exception ends the whole pass, while a
 * description that cannot be parsed only skips its own rewrite.
 */
#include "levels/LevelsModule.h"

#include "ContentOutput.h"
#include "levels/DescriptionWriter.h"
#include "levels/LevelCatalogue.h"
#include "levels/MapCompiler.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

LevelsModule instance;

std::string levelFile(const char* folder, int number, const char* extension) {
    return std::string(folder) + "level" + std::to_string(number) + extension;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

LevelsModule::LevelsModule() : ContentModule("levels") {}

void LevelsModule::make(ContentOutput& out) {
    const std::string catalogueName = "levels/catalogue.txt";
    std::vector<LevelCatalogue::Level> levels =
        LevelCatalogue::parse(out.readData(catalogueName), catalogueName);
    if (levels.empty())
        throw std::runtime_error(catalogueName + ": no levels");
    int count = static_cast<int>(levels.size());
    // Only the next number is probed: with 12 levels in the table, a file levels/level13.txt stops
    // the run, so a new source cannot be forgotten in the table.
    std::string extra = levelFile("levels/", count + 1, ".txt");
    if (std::filesystem::exists(out.dataPath(extra)))
        throw std::runtime_error(extra + " has no entry in " + catalogueName);

    for (int number = 1; number <= count; ++number) {
        const LevelCatalogue::Level& level = levels[static_cast<size_t>(number - 1)];
        std::string sourceName = levelFile("levels/", number, ".txt");
        std::string source = out.readData(sourceName);
        // compile returns only bytes, so the source is parsed here as well to get at its records.
        int goldenBones = MapCompiler::countGoldenBones(MapCompiler::parse(source, sourceName));
        out.writeMedia(levelFile("Levels/", number, ".map"), MapCompiler::compile(source, sourceName));

        std::string descriptionName = levelFile("Levels/", number, ".xml");
        std::string path = out.mediaPath(descriptionName);
        DescriptionWriter::Progress progress = DescriptionWriter::fresh(level, goldenBones);
        if (std::filesystem::exists(path)) {
            std::string existing = readFile(path);
            DescriptionWriter::Progress saved;
            if (!DescriptionWriter::readProgress(existing, saved)) {
                std::cerr << "movra-content: " << descriptionName
                          << " does not parse; it is left as it is (delete it for a fresh one)\n";
                // The map of this level has been handed over already; only the description is
                // skipped.
                continue;
            }
            // The new bone count goes into the merge because the source may have gained or lost
            // golden bones since the file was saved.
            progress = DescriptionWriter::merge(saved, goldenBones);
        }
        out.writeMedia(descriptionName, DescriptionWriter::print(level, progress));
    }
}
