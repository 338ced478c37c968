/*
 * Drives GameEngine through screen changes and checks which screen is current, which songs are
 * stopped or restarted, and in what order. Recording screens and recording audio sources write
 * into one shared log, so a single comparison covers calls from both sides. The fixture fills the
 * global song table, registers one screen for each index and empties the log, so a test sees just
 * the calls it causes. Tests place the engine on a starting screen by writing its current index
 * directly, then switch or resume and read the log.
 */
#include "Assets.h"
#include "GameEngine.h"
#include "GameState.h"
#include "Globals.h"
#include "RecordingAudio.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using movra_test::RecordingAudioSource;

// Counts its calls into the shared log.
class RecordingScreen : public GameState {
public:
    RecordingScreen(std::vector<std::string>* log, int index) : log(log), index(index) {}
    ~RecordingScreen() override { log->push_back("Release(" + std::to_string(index) + ")"); }
    void Update(float, float) override {}
    void Render() override {}
    void Load() override { log->push_back("Load(" + std::to_string(index) + ")"); }
    void Enter() override { log->push_back("Enter(" + std::to_string(index) + ")"); }
    // Not owned. It must outlive the screen, because the destructor still writes to it.
    std::vector<std::string>* log;
    int index;
};

class ScreenSwitchTest : public movra_test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        for (int i = 0; i < SONG_COUNT; ++i) {
            sources.emplace_back(&log, i, "testi", 0);
        }
        // The pointers are taken in a second loop because emplace_back may move the vector's
        // elements while it grows, which would leave earlier pointers dangling.
        for (int i = 0; i < SONG_COUNT; ++i)
            songs[i] = &sources[i];
        engine = new GameEngine();
        for (int i = 0; i < GameEngine::SCREEN_COUNT; ++i)
            engine->AddScreen(new RecordingScreen(&log, i));
        // Adding the screens logged a Load for each one; dropping those lines lets every test
        // start from an empty log.
        log.clear();
    }
    void TearDown() override {
        // Dropping the engine releases its screens, and their destructors write to the log, which
        // is still alive here.
        engine = nullptr;
        // The song table is global and outlives this fixture, while the sources it points to are
        // destroyed with it.
        for (audio::IAudioSource*& song : songs)
            song = nullptr;
        EngineFixture::TearDown();
    }

    // The song calls of the log, without the screens' calls.
    std::vector<std::string> songCalls() const {
        std::vector<std::string> result;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Only Enter lines are dropped; a stray Load or Release would stay in the result and
        // fail the comparison.
        for (const std::string& line : log)
            if (line.rfind("Enter", 0) != 0)
                result.push_back(line);
        return result;
    }

    std::vector<std::string> log;
    std::vector<RecordingAudioSource> sources;
    core::Ref<GameEngine> engine;
};

// The full restart sequence: looping off and then stop for each of the five songs in index order,
// and after that song 0 played with its looping flag set.
const std::vector<std::string> RESTART = {"loop(0,0)", "stop(0)", "loop(1,0)",  "stop(1)",
                                          "loop(2,0)", "stop(2)", "loop(3,0)",  "stop(3)",
                                          "loop(4,0)", "stop(4)", "play2d(0,1)"};

TEST_F(ScreenSwitchTest, StartsAtTheCreditsIndexWithNoSnapshot) {
    EXPECT_EQ(GameEngine::CREDITS, GameEngine().current);
    EXPECT_EQ(nullptr, GameEngine().snapshotTexture.get());
}

TEST_F(ScreenSwitchTest, TheMusicRuleRestartsSongZeroUnlessTheScreenLeftIsTheMap) {
    struct Case {
        int from;
        int to;
        GameEngine::Music music;
        bool restarts;
    };
    // The rows vary the screen left as well as the music argument. MAP to MAIN_MENU occurs twice:
    // under MUSIC_RULE the music goes on, under MUSIC_RESTART it starts again, so the explicit
    // request wins over the rule.
    const Case cases[] = {
        {GameEngine::CREDITS, GameEngine::MAIN_MENU, GameEngine::MUSIC_RULE, true}, // the start
        {GameEngine::MAIN_MENU, GameEngine::MAP, GameEngine::MUSIC_KEEP, false},
        {GameEngine::MAIN_MENU, GameEngine::CREDITS, GameEngine::MUSIC_RESTART, true},
        {GameEngine::MAP, GameEngine::LEVELSELECT, GameEngine::MUSIC_RULE, false},
        {GameEngine::MAP, GameEngine::MAIN_MENU, GameEngine::MUSIC_RULE, false},
        {GameEngine::MAP, GameEngine::MAIN_MENU, GameEngine::MUSIC_RESTART, true},
        {GameEngine::LEVELSELECT, GameEngine::GAME, GameEngine::MUSIC_KEEP, false},
        {GameEngine::GAME, GameEngine::LEVELSELECT, GameEngine::MUSIC_RULE, true},
        {GameEngine::GAME, GameEngine::GAME, GameEngine::MUSIC_KEEP, false},
        {GameEngine::PAUSE_MENU, GameEngine::LEVELSELECT, GameEngine::MUSIC_RULE, true},
        {GameEngine::CREDITS, GameEngine::MAIN_MENU, GameEngine::MUSIC_RULE, true},
        {GameEngine::ENDING, GameEngine::MAIN_MENU, GameEngine::MUSIC_RULE, true},
    };
    for (const Case& c : cases) {
        log.clear();
        // Writing the index directly puts the engine on the starting screen without logging
        // anything.
        engine->current = c.from;
        engine->SwitchScreen(c.to, c.music);
        SCOPED_TRACE("from " + std::to_string(c.from) + " to " + std::to_string(c.to));
        EXPECT_EQ(c.to, engine->current);
        // This has to stop the test on failure, since back() on an empty vector is undefined.
        ASSERT_FALSE(log.empty());
        EXPECT_EQ("Enter(" + std::to_string(c.to) + ")", log.back()) << "Enter runs last, on the new screen";
        EXPECT_EQ(c.restarts ? RESTART : std::vector<std::string>(), songCalls());
    }
}

TEST_F(ScreenSwitchTest, ResumeSetsTheIndexWithoutEnterOrMusic) {
    engine->current = GameEngine::PAUSE_MENU;
    engine->ResumeScreen(GameEngine::GAME);
    EXPECT_EQ(GameEngine::GAME, engine->current);
    EXPECT_TRUE(log.empty());
}

TEST_F(ScreenSwitchTest, AddedScreensAreLoadedInIndexOrderAndReleasedLastFirst) {
    // Declared outside the inner block so that it is still there when the engine's end releases
    // the screens into it.
    std::vector<std::string> local;
    {
        core::Ref<GameEngine> other = new GameEngine();
        for (int i = 0; i < 3; ++i)
            other->AddScreen(new RecordingScreen(&local, i));
        EXPECT_EQ((std::vector<std::string>{"Load(0)", "Load(1)", "Load(2)"}), local);
        EXPECT_EQ(3, other->screens.size);
        local.clear();
    }
    EXPECT_EQ((std::vector<std::string>{"Release(2)", "Release(1)", "Release(0)"}), local);
}

TEST_F(ScreenSwitchTest, StopMusicTurnsLoopingOffAndStopsEverySong) {
    // Every song is started first, so that the flags checked at the end have something to be reset
    // from.
    for (RecordingAudioSource& s : sources)
        s.play2d(true);
    log.clear();
    Assets::StopMusic();
    // Leaving out the last entry, the play2d of song 0, leaves the ten loop and stop calls.
    EXPECT_EQ(std::vector<std::string>(RESTART.begin(), RESTART.end() - 1), log);
    for (const RecordingAudioSource& s : sources) {
        EXPECT_FALSE(s.playing);
        EXPECT_FALSE(s.looping);
    }
}

} // namespace
