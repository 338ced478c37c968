// The application started in the build's game folder, with the shipped content and a
// recording audio manager, on the headless renderer.

#include "../RecordingAudio.h"
#include "GameEngine.h"
#include "Globals.h"
#include "MyApplication.h"
#include "headless/HeadlessEngine.h"
#include "screens/Credits.h"
#include "screens/Ending.h"
#include "screens/PauseMenu.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Runs the application's own startup once and checks it two ways: by the screens left in the
// machine's slots, and by the loading log, whose lines show how often a scene file was opened. The
// options built here switch that log on, so the load count depends on them.
headless::HeadlessEngine::Options loadingLog() {
    headless::HeadlessEngine::Options options;
    options.debugMask = 4;
    return options;
}

TEST(ScreensAtStartTest, SevenScreensExistAndTheEndingSceneIsLoadedForTheCreditsAndForTheEnding) {
    char buffer[4096];
    ASSERT_NE(nullptr, getcwd(buffer, sizeof buffer));
    const std::string saved = buffer;
    ASSERT_EQ(0, chdir(MOVRA_GAME_DIR));
    {
        // The renderer and the log are declared before the application, so both outlive it; the
        // recording manager keeps a pointer to the log.
        headless::HeadlessEngine engine(loadingLog());
        std::vector<std::string> log;
        core::Ref<MyApplication> app = new MyApplication(new movra_test::RecordingAudioManager(&log));
        // Capturing starts just before createDevice, so the text holds what startup logs from
        // there on.
        movra_test::LogCapture capture;
        app->createDevice(engine.getGraphics());

        GameEngine* screens = app->engine;
        ASSERT_EQ(GameEngine::SCREEN_COUNT, screens->screens.size);
        EXPECT_EQ(GameEngine::MAIN_MENU, screens->current) << "no start leads anywhere else";
        EXPECT_NE(nullptr, dynamic_cast<PauseMenu*>(screens->screens[GameEngine::PAUSE_MENU].get()));
        Credits* credits = dynamic_cast<Credits*>(screens->screens[GameEngine::CREDITS].get());
        Ending* ending = dynamic_cast<Ending*>(screens->screens[GameEngine::ENDING].get());
        ASSERT_NE(nullptr, credits);
        ASSERT_NE(nullptr, ending);
        ASSERT_NE(nullptr, credits->scene.get());
        ASSERT_NE(nullptr, ending->scene.get());
        // Two distinct scene objects, which agrees with the two loads counted below.
        EXPECT_NE(credits->scene.get(), ending->scene.get());

        // Each load of the file is one line of the loading log.
        const std::string text = capture.text();
        int loads = 0;
        const std::string line = "Loader loading stream: \"";
        for (std::string::size_type at = text.find(line); at != std::string::npos;
             at = text.find(line, at + 1)) {
            const std::string::size_type end = text.find('"', at + line.size());
            const std::string name = text.substr(at + line.size(), end - at - line.size());
            // The size check comes first because the unsigned subtraction would wrap for a shorter
            // name; for "a/ending.m3g", 12 characters, the comparison starts at 2.
            if (name.size() >= 10 && name.compare(name.size() - 10, 10, "ending.m3g") == 0)
                ++loads;
        }
        EXPECT_EQ(2, loads) << text.substr(0, 2000);
        // Released while the renderer still exists and the game folder is still current.
        app = nullptr;
    }
    EXPECT_EQ(0, chdir(saved.c_str()));
}

} // namespace
