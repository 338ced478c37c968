/*
 * Checks the ending screen on the shipped scene: what Load sets up, what entering does to the
 * music, and how the animated nodes steer the camera over time. The fixture copies the media files
 * before Load and then puts the screen straight into the engine's table without entering it.
 * Entering is left to the test that watches the song calls. The expected camera views come from a
 * second copy of the scene animated to the same time.
 */
#include "screens/Ending.h"
#include "EndingSceneFile.h"
#include "SceneLookup.h"
#include "ScreenFixture.h"
#include "screens/Credits.h"
#include "slm/transform.h"

namespace {

using screens_test::ScreenFixture;

class EndingTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        screens_test::copyShippedMedia(media, Credits::PICTURE_FILE);
        screens_test::copyShippedMedia(media, Ending::SCENE_FILE);
        ending = new Ending();
        ending->Load();
        engine->screens.data[GameEngine::ENDING] = ending.get();
        log.clear();
    }
    void TearDown() override {
        ending = nullptr;
        ScreenFixture::TearDown();
    }

    core::Ref<Ending> ending;
};

TEST_F(EndingTest, ItsOwnCopyOfTheSceneIsSeenThroughItsRigFromChildrenFiveAndSix) {
    ASSERT_NE(nullptr, ending->scene.get());
    EXPECT_EQ(ending->camera->perspectiveCamera.get(), ending->scene->activeCamera.get());
    EXPECT_EQ(ending->scene->getChild(5), ending->eyeNode.get());
    EXPECT_EQ(ending->scene->getChild(6), ending->targetNode.get());
    // The eye node rests at the origin until the scene is animated, which is the state in which
    // the fixed view is used.
    EXPECT_EQ(slm::vec3(0.0f, 0.0f, 0.0f), ending->eyeNode->translation);

    core::Ref<Credits> credits = new Credits();
    credits->Load();
    EXPECT_NE(credits->scene.get(), ending->scene.get()) << "each screen loads the file";

    EXPECT_EQ(0, ending->label->text.compare("TESTI"));
    EXPECT_EQ(0.0f, ending->time);
    EXPECT_EQ(0, ending->texts.size);
    ASSERT_EQ(1, ending->buttons.size);
    const Sprite* back = ending->buttons[0]->image;
    EXPECT_EQ(0, ending->buttons[0]->name.compare("BACK"));
    EXPECT_FLOAT_EQ(1190.0f, back->x);
    EXPECT_FLOAT_EQ(630.0f, back->y);
    EXPECT_FLOAT_EQ(144.0f, back->drawnWidth);
}

TEST_F(EndingTest, EnteringRestartsSongZeroAndTheSceneRunsInMilliseconds) {
    // The song is already playing before the screen is entered, so the calls logged afterwards
    // show a restart and not merely a first start.
    songs[0]->play2d(true);
    log.clear();
    install(GameEngine::ENDING, ending.get());
    EXPECT_EQ(songRestart(), songCalls());

    // Before the animation has moved the nodes, the view is the fixed one.
    const slm::vec3 up(0.0f, 1.0f, 0.0f);
    gameRenderer->bindTarget();
    ending->Render();
    gameRenderer->releaseTarget();
    EXPECT_EQ(slm::lookAt(slm::vec3(2.0f, 2.0f, 2.0f), slm::vec3(1.0f, 1.0f, 1.0f), up),
              ending->camera->perspectiveCamera->transform);
    // 12 frames of 0.25 s make 3 s, which the scene must receive as 3000 ms to match the copy
    // animated below.
    for (int i = 0; i < 12; ++i)
        frame(0.25f);
    EXPECT_FLOAT_EQ(3.0f, ending->time);
    core::Ref<render::World> copy = LoadWorld(core::String(Ending::SCENE_FILE));
    core::Ref<render::Mesh> eye = GetChildMesh(copy, 5);
    core::Ref<render::Mesh> target = GetChildMesh(copy, 6);
    copy->animate(3000);
    EXPECT_EQ(eye->translation, ending->eyeNode->translation);
    // The eye sits two units below its node and looks straight at the target node, without a sway.
    EXPECT_EQ(slm::lookAt(eye->translation - slm::vec3(0.0f, 2.0f, 0.0f), target->translation, up),
              ending->camera->perspectiveCamera->transform);

    log.clear();
    click(1190.0f, 630.0f);
    EXPECT_EQ(GameEngine::MAIN_MENU, engine->current);
    EXPECT_EQ(songRestart(), songCalls());
}

} // namespace
