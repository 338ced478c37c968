// The credits on a window: rising over the plain clear, and after the last level over
// the ending scene, at their start and where they come to rest.

#include "ScreenDrawFixture.h"

#include "screens/Credits.h"

namespace {

using screens_test::Rgb;
using screens_test::Shot;

// The game's orange lettering, with some room for the filtering.
bool orange(const Rgb& p) {
    return p.r > 200 && p.g > 90 && p.g < 175 && p.b < 80;
}
bool white(const Rgb& p) {
    return p.r > 225 && p.g > 225 && p.b > 225;
}
bool black(const Rgb& p) {
    return p.r < 8 && p.g < 8 && p.b < 8;
}
bool backButton(const Rgb& p) {
    return p.r > 200 && p.g < 140 && p.b < 120 && p.r > p.g + 60;
}

class CreditsDrawTest : public screens_test::ScreenDrawFixture {
protected:
    void SetUp() override {
        ScreenDrawFixture::SetUp();
        credits = new Credits();
        credits->Load();
    }
    void TearDown() override {
        credits = nullptr;
        ScreenDrawFixture::TearDown();
    }

    void enter(bool ending) {
        GameSettings::endingReached = ending ? 1 : 0;
        show(GameEngine::CREDITS, credits.get());
    }
    // Frames of a quarter of a second until the ending clock reaches the time, then the
    // picture put where the test wants it, then a frame that moves nothing.
    void runTo(int milliseconds, float scroll) {
        while (credits->endingClock < milliseconds)
            frame(0.25f);
        credits->scroll = scroll;
        frame(0.0f);
    }

    core::Ref<Credits> credits;
};

TEST_F(CreditsDrawTest, TheCreditsRiseOverThePlainClear) {
    enter(false);
    frame(0.0f);
    const Shot start = shoot("start");
    // The picture's top edge at the middle of the screen: black above, the name below.
    EXPECT_EQ(0, start.count(640, 170, 640, 170, [](const Rgb& p) { return !black(p); }))
        << "nothing above the picture";
    EXPECT_GT(start.count(640, 590, 400, 90, orange), 20000) << "Movra";
    EXPECT_GT(start.count(640, 590, 420, 100, white), 4000) << "its white outline";
    EXPECT_GT(start.count(1190, 630, 60, 60, backButton), 4000) << "BACK";

    // Two thousand pixels on: names in orange, notices in white, in one column.
    credits->scroll = 2000.0f;
    frame(0.0f);
    const Shot libraries = shoot("libraries");
    EXPECT_GT(libraries.count(640, 360, 560, 360, orange), 8000);
    EXPECT_GT(libraries.count(640, 360, 560, 360, white), 15000);
    EXPECT_EQ(0, libraries.count(50, 360, 40, 360, [](const Rgb& p) { return p.brightness() > 40; }))
        << "the left margin stays clear";
    EXPECT_GT(libraries.count(1190, 630, 60, 60, backButton), 4000);
}

TEST_F(CreditsDrawTest, AtTheEndOfTheGameTheEndingScenePlaysBehindThePicture) {
    enter(true);
    runTo(3000, 0.0f);
    const Shot start = shoot("start");
    // The scene fills the screen; the picture begins at its middle.
    EXPECT_GT(start.colours(640, 180, 620, 170), 12) << "the ending scene above the picture";
    EXPECT_LT(start.count(640, 180, 620, 170, black), 100) << "lit, not the clear";
    EXPECT_GT(start.mean(640, 180, 620, 170).brightness(), 80);
    EXPECT_GT(start.count(640, 590, 400, 90, orange), 15000) << "Movra over the scene";
    EXPECT_GT(start.count(1190, 630, 60, 60, backButton), 4000);

    // At rest near the end of the picture, the last words stand in the middle over the
    // scene's repeated stretch.
    runTo(9300, 4520.0f);
    const Shot end = shoot("end");
    EXPECT_GT(end.count(640, 360, 560, 200, orange), 25000) << "The End";
    EXPECT_GT(end.colours(640, 60, 620, 50), 8) << "the scene above the last words";
    EXPECT_GT(end.colours(640, 690, 500, 25), 8) << "and below them";
    EXPECT_LT(end.count(640, 360, 640, 360, black), 100);
    EXPECT_GT(end.count(1190, 630, 60, 60, backButton), 4000);
}

} // namespace
