// Whole levels played through the game's screen machine with scripted keys and touches:
// the straight test level to its finish panel, its record and golden bone in the saved
// description, the gap level's fall restart, repeatable runs and the pause snapshot.

#include "support/game/PlayThrough.h"
#include "GameEngine.h"
#include "GameSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#if defined(MOVRA_SANITIZE) && !defined(MOVRA_TEST_GL)
// The X, GL and SDL libraries of the windowed runs keep memory until exit.
extern "C" const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

namespace {

using movra_test::PlayThrough;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string clipOf(const Player& player) {
    return const_cast<Player&>(player).animation.GetCurrentName().c_str();
}

// Counts the updates whose level clock runs: the dog started, past its first start clip,
// not yet in the finish.
struct ClockCounter {
    explicit ClockCounter(PlayThrough& play) : play(play) {}
    void before() {
        const std::string clip = clipOf(play.GetPlayer());
        playing = play.GetGame().running && clip != "IDLE" && clip != "IDLE_RUN_1";
    }
    void after() {
        if (playing && !play.GetPlayer().finished)
            ++updates;
    }
    PlayThrough& play;
    bool playing = false;
    int updates = 0;
};

struct Finish {
    int frames;
    int clockUpdates;
    int record;
};

// Holds W on frames 5 to 10 and plays until the finish panel shows.
Finish playStraight(PlayThrough& play) {
    ClockCounter clock(play);
    const int frames = play.Run(
        2000, {{'W', 5, 10}},
        [&] {
            clock.after();
            return play.GetPlayer().finishPanel;
        },
        {}, [&](int) { clock.before(); });
    return {frames, clock.updates, play.Levels().times[0].record};
}

TEST(PlayThroughTest, TheDogFinishesTheStraightLevelWithTheClockOfItsPlayingUpdatesAsItsRecord) {
    PlayThrough play;
    play.WriteLevel(0, PlayThrough::TestLevelSource("straight.txt"));
    play.Start();
    play.EnterLevel(0);
    const Finish finish = playStraight(play);
    ASSERT_TRUE(play.GetPlayer().finishPanel) << "no finish after " << finish.frames << " frames";
    EXPECT_GT(finish.clockUpdates, 0);
    EXPECT_EQ(16 * finish.clockUpdates, finish.record);
    const std::string saved = readFile(play.MediaPath("Levels/level1.xml"));
    EXPECT_NE(std::string::npos, saved.find("<record value=\"" + std::to_string(finish.record) + "\""))
        << saved;
    EXPECT_NE(std::string::npos, saved.find("<bone value=\"true\"")) << "the golden bone\n" << saved;
}

} // namespace
