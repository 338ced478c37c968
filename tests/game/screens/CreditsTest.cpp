/*
 * Puts the credits screen through timed frames and touches and compares its scroll position, fling
 * speed, ending clock and camera view with worked-out numbers or with a second copy of the scene.
 * The shipped picture and scene are copied into the media folder before Load, and the loaded
 * screen is then installed in the engine. GameSettings::endingReached is shared static state that
 * selects plain credits or the ending on Enter, so it is set before entering and put back to 0
 * around each test. Some tests write scroll directly, to reach the far end without thousands of
 * frames.
 */
#include "screens/Credits.h"
#include "EndingSceneFile.h"
#include "SceneLookup.h"
#include "ScreenFixture.h"
#include "screens/Ending.h"
#include "slm/transform.h"
#include "support/IOExceptionText.h"

#include <cmath>

namespace {

using screens_test::ScreenFixture;

const float FRAME = 1.0f / 60.0f;

class CreditsTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        screens_test::copyShippedMedia(media, Credits::PICTURE_FILE);
        screens_test::copyShippedMedia(media, Ending::SCENE_FILE);
        GameSettings::endingReached = 0;
        credits = new Credits();
        credits->Load();
        install(GameEngine::CREDITS, credits.get());
        log.clear();
    }
    void TearDown() override {
        // The test's own reference goes before the base teardown, while the fixture the screen was
        // built on still stands.
        credits = nullptr;
        GameSettings::endingReached = 0;
        ScreenFixture::TearDown();
    }

    // Enters the credits again, after the last level when ending is set.
    void enter(bool ending) {
        GameSettings::endingReached = ending ? 1 : 0;
        credits->Enter();
    }
    // Seconds of frames without a touch.
    void run(float seconds, float step = FRAME) {
        // Rounds instead of truncating: 2.5 / 0.05 in floats may land just under 50, and a cast
        // alone would then run 49 frames.
        for (int n = static_cast<int>(std::lround(seconds / step)); n > 0; --n)
            frame(step);
    }
    Sprite* back() { return credits->buttons[0]->image; }

    core::Ref<Credits> credits;
};

TEST_F(CreditsTest, ThePictureFillsTheWidthAndBackSitsInTheCorner) {
    // The drawn height is the crop height times this scale: 1700 * 2.5 = 4250 for the plain
    // credits and 2048 * 2.5 = 5120 for the ending. The scroll limits in the later tests are built
    // on these two heights.
    EXPECT_FLOAT_EQ(2.5f, credits->picture->scale.x);
    EXPECT_FLOAT_EQ(2.5f, credits->picture->scale.y);
    EXPECT_EQ(1700, credits->picture->cropHeight);
    EXPECT_FLOAT_EQ(4250.0f, credits->DrawnHeight());
    enter(true);
    EXPECT_EQ(2048, credits->picture->cropHeight);
    EXPECT_FLOAT_EQ(5120.0f, credits->DrawnHeight());

    ASSERT_EQ(1, credits->buttons.size);
    EXPECT_EQ(0, credits->buttons[0]->name.compare("BACK"));
    EXPECT_FLOAT_EQ(1190.0f, back()->x);
    EXPECT_FLOAT_EQ(630.0f, back()->y);
    EXPECT_FLOAT_EQ(144.0f, back()->drawnWidth);
    EXPECT_EQ(64, back()->sprite->cropX);
    EXPECT_EQ(0, back()->sprite->cropY);
    EXPECT_EQ(render::Texture2D::FILTER_LINEAR, back()->sprite->texture->imageFilter);
}

TEST_F(CreditsTest, WithoutTouchesThePictureRises36PixelsASecond) {
    // 60 frames of 0.6 pixels give 36. The 50 longer frames below add 1.8 each, so 36 + 90 = 126:
    // the speed depends on the time passed and not on the number of frames.
    run(1.0f);
    EXPECT_NEAR(36.0f, credits->scroll, 1e-3f);
    run(2.5f, 0.05f);
    EXPECT_NEAR(126.0f, credits->scroll, 1e-3f);
}

TEST_F(CreditsTest, PastTheEndThePictureComesInAgainFromBelowAndDraggedAboveItsStartItJumpsToTheEnd) {
    // With D = 4250 and H = 720 the limit D + H/2 is 4610. The first frame reaches 4609.6 and
    // stays; the second reaches 4610.2, passes the limit and restarts at -H/2 = -360.
    credits->scroll = 4609.0f;
    frame(FRAME);
    EXPECT_NEAR(4609.6f, credits->scroll, 1e-3f) << "not past D + H/2 yet";
    frame(FRAME);
    EXPECT_EQ(-360.0f, credits->scroll);

    // Dragged down by 20 pixels from just below the start.
    credits->scroll = -350.0f;
    touch(640.0f, 300.0f);
    frame(FRAME);
    EXPECT_FLOAT_EQ(-350.0f, credits->scroll) << "the first frame of a touch only takes hold";
    // 20 pixels down would give -370, which lies above the start at -360, so the scroll wraps to D
    // = 4250. The frame before also shows that a held picture does not rise by itself, or it would
    // have gained 0.6.
    touch(640.0f, 320.0f);
    frame(FRAME);
    EXPECT_EQ(4250.0f, credits->scroll);
}

TEST_F(CreditsTest, ThePictureFollowsTheFinger) {
    touch(640.0f, 500.0f);
    frame(FRAME);
    EXPECT_TRUE(credits->dragging);
    touch(640.0f, 428.0f);
    frame(FRAME);
    EXPECT_NEAR(72.0f, credits->scroll, 1e-3f) << "72 pixels up";
    touch(640.0f, 464.0f);
    frame(FRAME);
    EXPECT_NEAR(36.0f, credits->scroll, 1e-3f);
    release();
    frame(FRAME);
    EXPECT_FALSE(credits->dragging);
}

TEST_F(CreditsTest, AnUpwardFlingOf100PixelsASecondIsGoneAfterAboutPoint13Seconds) {
    touch(640.0f, 360.0f);
    frame(FRAME);
    touch(640.0f, 360.0f - 7.2f); // dy -0.01
    frame(FRAME);
    EXPECT_NEAR(100.0f, credits->flingVelocity, 1e-2f);
    release();
    // Taken after the release but before the first free frame. Over the next 8 frames the rise
    // gives 8 * 0.6 = 4.8 pixels. The fling loses 12.5 a frame and averages 43.75, which adds
    // 43.75 * 8 / 60 = 5.83, about 10.63 in total.
    const float start = credits->scroll;
    for (int i = 0; i < 7; ++i)
        frame(FRAME);
    EXPECT_GT(credits->flingVelocity, 0.0f) << "still moving after 7 frames";
    frame(FRAME);
    EXPECT_NEAR(0.0f, credits->flingVelocity, 1e-3f) << "all but gone after 8 frames, 0.133 s";
    // The fling added its fading speed to the rise.
    EXPECT_NEAR(start + 8 * 36.0f * FRAME + (100.0f - 12.5f * 4.5f) * 8 * FRAME, credits->scroll, 0.1f);
    // Eight steps of 12.5 use up the 100, but rounding may leave a trace, hence the tolerance
    // above. One more frame must clamp the speed to exactly 0 and not turn it into a downward one.
    frame(FRAME);
    EXPECT_EQ(0.0f, credits->flingVelocity) << "and never below 0";

    // A downward fling fades at 1000 a second: -100 is gone after 6 frames.
    touch(640.0f, 360.0f);
    frame(FRAME);
    touch(640.0f, 360.0f + 7.2f);
    frame(FRAME);
    EXPECT_NEAR(-100.0f, credits->flingVelocity, 1e-2f);
    release();
    // Each frame takes 1000 / 60 = 16.7 off the speed, so five frames leave about -16.7 and the
    // sixth ends at exactly 0.
    for (int i = 0; i < 5; ++i)
        frame(FRAME);
    EXPECT_LT(credits->flingVelocity, 0.0f);
    frame(FRAME);
    EXPECT_EQ(0.0f, credits->flingVelocity);
}

TEST_F(CreditsTest, TheEndingRisesSlowlyStopsAt4520AndIgnoresTouches) {
    enter(true);
    run(1.0f);
    EXPECT_NEAR(50.0f, credits->scroll, 1e-3f);
    touch(640.0f, 600.0f);
    frame(FRAME);
    // The finger travels 500 pixels up, yet the scroll may gain just the two frames' own rise of
    // 0.83 pixels each.
    touch(640.0f, 100.0f);
    frame(FRAME);
    EXPECT_NEAR(50.0f + 2 * 50.0f * FRAME, credits->scroll, 1e-3f) << "no drag";
    EXPECT_FALSE(credits->dragging);
    release();

    // 12.5 pixels a step of 0.25 s: the step that passes D - H / 1.2 = 4520 is the last.
    credits->scroll = 0.0f;
    run(90.0f, 0.25f);
    EXPECT_FLOAT_EQ(4500.0f, credits->scroll);
    // From 4500 the steps go to 4512.5 and 4525, and the remaining 38 of the 40 steps change
    // nothing. The limit is tested before a step and the result is not clamped, so the picture may
    // rest up to one step past 4520.
    run(10.0f, 0.25f);
    EXPECT_FLOAT_EQ(4525.0f, credits->scroll);
    run(5.0f, 0.25f);
    EXPECT_FLOAT_EQ(4525.0f, credits->scroll);
    // The same rule with short frames: 4519.5 is still below 4520, so one step of 0.83 is taken
    // and the picture rests at 4520.33.
    credits->scroll = 4519.5f;
    run(1.0f);
    EXPECT_NEAR(4520.33f, credits->scroll, 1e-2f);
}

TEST_F(CreditsTest, TheEndingClockPlaysTenSecondsOnceThenLoopsFrom8666) {
    enter(true);
    // Entry i is the clock after i + 1 steps of 250 ms. Entry 40 would be 10250, which is above
    // 10000, so the clock is set to 8666 and counts on from there; the excess of 250 is dropped.
    std::vector<int> clocks;
    for (int i = 0; i < 44; ++i) {
        frame(0.25f);
        clocks.push_back(credits->endingClock);
    }
    EXPECT_EQ(250, clocks[0]);
    EXPECT_EQ(10000, clocks[39]) << "10000 itself is not above the end";
    EXPECT_EQ(8666, clocks[40]);
    EXPECT_EQ(8916, clocks[41]);
    EXPECT_EQ(9416, clocks[43]);

    // Whole milliseconds: the fractions of each step are lost.
    enter(true);
    EXPECT_EQ(0, credits->endingClock);
    // 0.0166 s is 16.6 ms and counts as 16, so two frames give 32 where a clock that kept the
    // fractions would show 33.
    frame(0.0166f);
    frame(0.0166f);
    EXPECT_EQ(32, credits->endingClock);

    // Without the ending the clock stands.
    enter(false);
    run(1.0f);
    EXPECT_EQ(0, credits->endingClock);
}

TEST_F(CreditsTest, TheEndingSceneIsAnimatedToTheClockAndSeenAlongItsCameraPath) {
    ASSERT_NE(nullptr, credits->scene.get());
    EXPECT_EQ(credits->camera->perspectiveCamera.get(), credits->scene->activeCamera.get());
    EXPECT_EQ(credits->scene->getChild(3), credits->eyeNode.get());
    EXPECT_EQ(credits->scene->getChild(4), credits->targetNode.get());
    const render::Camera* camera = credits->camera->perspectiveCamera;
    EXPECT_EQ(render::Camera::PERSPECTIVE, camera->projectionType);
    EXPECT_FLOAT_EQ(30.0f, camera->fovy);
    EXPECT_FLOAT_EQ(GameSettings::aspectRatio, camera->aspectRatio);
    EXPECT_FLOAT_EQ(0.1f, camera->nearPlane);
    EXPECT_FLOAT_EQ(400.0f, camera->farPlane);

    // Before the animation has moved the two nodes, the view is the fixed one.
    enter(true);
    // Render is called by hand between binding and releasing the target, so no update runs and the
    // nodes have not been animated yet.
    gameRenderer->bindTarget();
    credits->Render();
    gameRenderer->releaseTarget();
    const slm::vec3 up(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(slm::lookAt(slm::vec3(2.0f, 2.0f, 2.0f), slm::vec3(1.0f, 1.0f, 1.0f), up), camera->transform);

    // Three seconds in, the nodes stand where the scene's own tracks put them.
    run(3.0f, 0.25f);
    ASSERT_EQ(3000, credits->endingClock);
    // A second load of the same file, animated to the same time, supplies the expected positions
    // independently of the screen's own nodes.
    core::Ref<render::World> copy = LoadWorld(core::String(Ending::SCENE_FILE));
    core::Ref<render::Mesh> eye = GetChildMesh(copy, 3);
    core::Ref<render::Mesh> target = GetChildMesh(copy, 4);
    copy->animate(3000);
    EXPECT_EQ(eye->translation, credits->eyeNode->translation);
    EXPECT_EQ(target->translation, credits->targetNode->translation);
    // Keeps the comparison meaningful: with the eye still at the origin, the fixed view might be
    // in use and the path would go untested.
    ASSERT_FALSE(eye->translation == slm::vec3(0.0f, 0.0f, 0.0f));
    // The target sways with the scroll: after 12 steps of 12.5 pixels the scroll is 150, so the
    // offset is 0.8 * cos(1.5), about 0.06. The eye is placed one unit below its node.
    const slm::vec3 bob(0.0f, 0.8f * std::cos(credits->scroll / 100.0f), 0.0f);
    EXPECT_EQ(slm::lookAt(eye->translation - up, target->translation + bob, up), camera->transform);
}

TEST_F(CreditsTest, EnteringStartsThePictureAgainAndKeepsTheFling) {
    run(2.0f);
    credits->flingVelocity = 40.0f;
    credits->dragging = true;
    enter(false);
    EXPECT_EQ(0.0f, credits->scroll);
    EXPECT_EQ(40.0f, credits->flingVelocity);
    EXPECT_TRUE(credits->dragging);
    EXPECT_EQ(credits->camera->screenCamera.get(), gameRenderer->currentCamera.get());
}

TEST_F(CreditsTest, BackReturnsToTheTitleWithSongZeroRestartedAlsoAtTheEnding) {
    for (bool ending : {false, true}) {
        SCOPED_TRACE(ending);
        // The click of the first pass has left the engine at the main menu, so the second pass has
        // to be put back on the credits.
        engine->current = GameEngine::CREDITS;
        enter(ending);
        log.clear();
        click(back()->x, back()->y);
        EXPECT_EQ(GameEngine::MAIN_MENU, engine->current);
        EXPECT_EQ(songRestart(), songCalls());
        EXPECT_EQ("Enter(0)", log.back());
    }
}

TEST_F(CreditsTest, AnEndingSceneWithoutSevenChildrenOrWithoutMeshesAtThreeToSixIsAnErrorNamingTheFile) {
    const std::string path = media + "/" + Ending::SCENE_FILE;
    struct Case {
        int children, lightAt;
        const char* message;
    };
    // Six children are one too few. A light at 4 or 6 breaks a node used by one of the two
    // screens, and still both must refuse the file, since each checks the whole range 3 to 6.
    const Case cases[] = {
        {6, -1, "The ending scene holds fewer than seven children"},
        {0, -1, "The ending scene holds fewer than seven children"},
        {7, 4, "The ending scene's children 3 to 6 must be meshes"},
        {7, 6, "The ending scene's children 3 to 6 must be meshes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children);
        SCOPED_TRACE(c.lightAt);
        core::Ref<render::World> world = screens_test::endingWorld(gameRenderer, c.children, c.lightAt);
        screens_test::writeSceneFile(path, world);
        core::Ref<Credits> other = new Credits();
        EXPECT_EQ(movra_test::ioText(Ending::SCENE_FILE, c.message),
                  movra_test::ioMessage([&] { other->Load(); }));
        core::Ref<Ending> ending = new Ending();
        EXPECT_EQ(movra_test::ioText(Ending::SCENE_FILE, c.message),
                  movra_test::ioMessage([&] { ending->Load(); }));
    }
    // A file that holds no World.
    core::Ref<render::Mesh> box = screens_test::titleBox(gameRenderer);
    screens_test::writeSceneFile(path, box);
    core::Ref<Credits> other = new Credits();
    EXPECT_EQ(movra_test::ioText(Ending::SCENE_FILE, "The ending scene holds no World"),
              movra_test::ioMessage([&] { other->Load(); }));

    // Seven children with meshes at 3 to 6 will do; a light elsewhere is fine.
    screens_test::writeSceneFile(path, screens_test::endingWorld(gameRenderer, 7, 1));
    EXPECT_EQ("<no IOException>", movra_test::ioMessage([&] { other->Load(); }));
}

} // namespace
