/*
 * Drives MyApplication through construction, device creation, updates, rendering and release with
 * recorders in place of the audio manager, the renderer and, in some tests, the screen. The
 * recorders write to one shared log, so the order of events across them can be checked by
 * comparing positions in it. The application publishes its parts through globals such as
 * gameEngine, which the frame recorder reads as well.
 */
#include "GameEngine.h"
#include "GameState.h"
#include "Globals.h"
#include "MyApplication.h"
#include "RecordingAudio.h"
#include "headless/HeadlessEngine.h"
#include "headless/RecordingGraphics3D.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using movra_test::RecordingAudioManager;

// Notes each frame it presents in the shared log, with the number of screens made by then.
class FrameRecorder : public headless::RecordingGraphics3D {
public:
    explicit FrameRecorder(std::vector<std::string>* log) : log(log) {
        settings.setDefaults();
        useHeadlessTextures();
    }
    void swapBuffers() override {
        headless::RecordingGraphics3D::swapBuffers();
        // Logs -1 when no screen machine is published. The number tells how far screen creation
        // had come when the frame was shown.
        log->push_back("frame(" + std::to_string(gameEngine ? gameEngine->screens.size : -1) + ")");
    }
    std::vector<std::string>* log;
};

// Records what the application hands the current screen.
class ClockScreen : public GameState {
public:
    // The log is borrowed and must outlive the screen, because the destructor still writes to it.
    ClockScreen(std::vector<std::string>* log) : log(log) {}
    ~ClockScreen() override { log->push_back("screen released"); }
    void Update(float milliseconds, float seconds) override {
        updates.push_back(milliseconds);
        steps.push_back(seconds);
    }
    void Render() override { log->push_back("render"); }
    void Load() override {}
    void Enter() override {}
    std::vector<std::string>* log;
    std::vector<float> updates;
    std::vector<float> steps;
};

// Runs in the build's game folder, where the content lies, with a recording audio manager.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        char buffer[4096];
        ASSERT_NE(nullptr, getcwd(buffer, sizeof buffer));
        // Kept before the folder changes, since TearDown must bring the process back for the tests
        // that follow.
        saved = buffer;
        ASSERT_EQ(0, chdir(MOVRA_GAME_DIR));
        // The fixture keeps a plain pointer for looking at the sources and does not delete the
        // manager itself.
        manager = new RecordingAudioManager(&log);
        app = new MyApplication(manager);
    }
    void TearDown() override {
        // Released while the log still exists, because shutting down the audio and the screens
        // writes to it.
        app = nullptr;
        EXPECT_EQ(0, chdir(saved.c_str()));
    }

    // Gives the first position of the line, or -1 if it was never logged. As -1 is less than every
    // real position, a missing line would pass an order check unless its presence is checked too.
    int indexOf(const std::string& line) const {
        auto it = std::find(log.begin(), log.end(), line);
        return it == log.end() ? -1 : static_cast<int>(it - log.begin());
    }

    headless::HeadlessEngine engine;
    std::vector<std::string> log;
    RecordingAudioManager* manager = nullptr;
    core::Ref<MyApplication> app;
    std::string saved;
};

TEST_F(ApplicationTest, TheConstructorPublishesTheScreenMachineAndTheSoundManager) {
    EXPECT_EQ(app->engine.get(), gameEngine);
    EXPECT_EQ(app->sound.get(), soundManager);
    EXPECT_EQ(manager, app->sound->manager);
    EXPECT_EQ(GameEngine::CREDITS, app->engine->current);
    EXPECT_EQ(0, app->totalMilliseconds);
    EXPECT_FALSE(app->deviceCreated);
}

TEST_F(ApplicationTest, CreateDeviceStartsTheTitleMusicBeforeTheOnlyLoadingFrameThenMakesTheOtherScreens) {
    core::Ref<FrameRecorder> graphics = new FrameRecorder(&log);
    app->createDevice(graphics);

    EXPECT_EQ(graphics.get(), gameRenderer);
    EXPECT_NE(nullptr, app->assets.get());
    ASSERT_EQ(11u, manager->sources.size()) << "six effects and five songs";
    // Sources are numbered in the order they are made: 0 to 5 are the effects and 6 to 10 the
    // songs. So play2d(6,1) below is song 0 and stop(10) is the last song.
    EXPECT_EQ(songs[0], manager->sources[6]);

    // The index is still 5 when the title screen is entered: the songs stop, song 0 loops.
    const int play = indexOf("play2d(6,1)");
    const int frame = indexOf("frame(1)");
    ASSERT_GE(play, 0);
    ASSERT_GE(frame, 0) << "the loading frame is drawn while only the title screen exists";
    EXPECT_LT(play, frame);
    EXPECT_LT(indexOf("stop(10)"), play);
    EXPECT_EQ(1, std::count_if(log.begin(), log.end(),
                               [](const std::string& l) { return l.rfind("frame", 0) == 0; }))
        << "one frame only before the loop starts";

    EXPECT_EQ(GameEngine::SCREEN_COUNT, app->engine->screens.size);
    EXPECT_EQ(GameEngine::MAIN_MENU, app->engine->current);
    EXPECT_NE(nullptr, app->engine->snapshotTexture.get()) << "the snapshot is built before the screens";
    // The application is a fixture member and would outlive the local renderer reference, so it is
    // released first by hand.
    app = nullptr;
    graphics = nullptr;
}

TEST_F(ApplicationTest, TheClockAddsEveryWholeMillisecondOfEachStep) {
    ClockScreen* screen = new ClockScreen(&log);
    app->engine->AddScreen(screen);
    // The constructor makes no screens, so the one just added has index 0.
    app->engine->current = 0;
    struct Step {
        float seconds;
        int milliseconds;
    };
    // Many of these steps have no exact float form: 0.020f and 0.033f lie slightly below their
    // decimal values and must still give 20 and 33. A real fraction is dropped, so 0.0166 gives 16
    // and 0.0999 gives 99.
    const Step steps[] = {{0.017f, 17}, {0.018f, 18}, {0.020f, 20}, {0.033f, 33}, {0.0166f, 16},
                          {0.005f, 5},  {0.009f, 9},  {0.029f, 29}, {0.0f, 0},    {0.0999f, 99}};
    int total = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(s.milliseconds, MyApplication::StepMilliseconds(s.seconds)) << s.seconds;
        EXPECT_TRUE(app->update(s.seconds));
        total += s.milliseconds;
        EXPECT_EQ(total, app->totalMilliseconds);
        // The first argument of the screen's Update is the running total, not the step: after
        // 0.017 and 0.018 it is 35.
        EXPECT_EQ(static_cast<float>(total), screen->updates.back());
        EXPECT_EQ(s.seconds, screen->steps.back()) << "the screen gets the step unchanged";
    }
    EXPECT_EQ(static_cast<long>(std::size(steps)), std::count(log.begin(), log.end(), std::string("update")))
        << "the audio manager is updated once a frame";
}

TEST_F(ApplicationTest, EachFrameDrawsTheCurrentScreenBetweenTheClearAndThePresent) {
    core::Ref<FrameRecorder> graphics = new FrameRecorder(&log);
    app->engine->AddScreen(new ClockScreen(&log));
    app->engine->current = 0;
    app->render(graphics);
    // The whole log is compared, so a second render or present would fail as well.
    ASSERT_EQ((std::vector<std::string>{"render", "frame(1)"}), log);
    EXPECT_EQ(1, graphics->count("beginFrame"));
    EXPECT_EQ(1, graphics->count("clearBuffers"));
    EXPECT_EQ(nullptr, graphics->renderTarget.get());
    app = nullptr;
    graphics = nullptr;
}

TEST_F(ApplicationTest, ReleasingTheApplicationShutsTheAudioDownBeforeTheScreensGo) {
    // The screen's destructor logs its release, which marks the moment the screens go.
    app->engine->AddScreen(new ClockScreen(&log));
    app = nullptr;
    const int shutDown = indexOf("shutDown");
    const int released = indexOf("screen released");
    ASSERT_GE(shutDown, 0);
    ASSERT_GE(released, 0);
    EXPECT_LT(shutDown, released);
}

} // namespace
