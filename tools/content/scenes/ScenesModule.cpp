/*
 * Turns a fixed list of file names into scene files: make walks the list, builds each named scene,
 * serialises it and hands the bytes to the content output. The list and the dispatch in build must
 * name the same files, since a name that build doesn't know yields null.
 */
#include "ScenesModule.h"

#include "ContentOutput.h"
#include "DogScene.h"
#include "EndingScene.h"
#include "ObstacleScene.h"
#include "SpeedLinesScene.h"
#include "ThemeWorldScene.h"
#include "TitleScene.h"

#include "headless/HeadlessEngine.h"
#include "m3g/M3GFileWriter.h"

namespace {

// Its constructor runs during static initialisation and passes the module's name to the base
// class.
ScenesModule instance;

const char* const THEME_FOLDER = "Themes/Theme";

} // namespace

ScenesModule::ScenesModule() : ContentModule("scenes") {}

std::vector<std::string> ScenesModule::fileNames() {
    std::vector<std::string> names = {"Misc/dog2.m3g", "Misc/speedlines.m3g"};
    for (int theme = 1; theme <= 5; ++theme) {
        names.push_back(THEME_FOLDER + std::to_string(theme) + "/world.m3g");
        names.push_back(THEME_FOLDER + std::to_string(theme) + "/Obstacles.m3g");
    }
    names.push_back("Misc/start.m3g");
    names.push_back("Misc/ending.m3g");
    return names;
}

core::Ref<render::World> ScenesModule::build(const std::string& name, render::Graphics3D* graphics) {
    if (name == "Misc/dog2.m3g")
        return scenes::DogScene::build(graphics);
    if (name == "Misc/speedlines.m3g")
        return scenes::SpeedLinesScene::build(graphics);
    if (name == "Misc/start.m3g")
        return scenes::TitleScene::build(graphics);
    if (name == "Misc/ending.m3g")
        return scenes::EndingScene::build(graphics);
    // Theme folders are tried one by one: Themes/Theme3/world.m3g matches at theme 3, while a
    // folder for theme 6 falls through to null.
    for (int theme = 1; theme <= 5; ++theme) {
        const std::string folder = THEME_FOLDER + std::to_string(theme);
        if (name == folder + "/world.m3g")
            return scenes::ThemeWorldScene::build(graphics, theme);
        if (name == folder + "/Obstacles.m3g")
            return scenes::ObstacleScene::build(graphics, theme);
    }
    return nullptr;
}

std::vector<unsigned char> ScenesModule::fileOf(render::World* world) {
    return m3g::M3GFileWriter::write(world, true);
}

void ScenesModule::make(ContentOutput& out) {
    // Declared outside the loop, so one renderer serves every scene and outlives each world.
    headless::HeadlessEngine engine;
    for (const std::string& name : fileNames()) {
        core::Ref<render::World> world = build(name, engine.getGraphics());
        out.writeMedia(name, fileOf(world));
    }
}
