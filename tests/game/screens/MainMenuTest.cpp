/*
 * Drives a real MainMenu through whole frames and checks its layout, camera, animation, button
 * actions and one load error. SetUp loads the menu and installs it in the engine among recording
 * screens, so a click that leaves it shows up in engine->current and as an "Enter(n)" line in log.
 * Music calls land in the same log and are read back through songCalls(). The log therefore has to
 * be cleared before the action under test, or earlier calls would be counted with it.
 */
#include "screens/MainMenu.h"
#include "ScreenFixture.h"
#include "TitleSceneFile.h"
#include "core/IOException.h"
#include "slm/transform.h"
#include "support/IOExceptionText.h"

#include <fstream>

namespace {

using screens_test::ScreenFixture;

class MainMenuTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        menu = new MainMenu();
        menu->Load();
        install(GameEngine::MAIN_MENU, menu.get());
        log.clear();
    }
    void TearDown() override {
        // Dropped before the base class destroys the renderer and the headless engine, because a
        // reference left in the member would outlive both.
        menu = nullptr;
        ScreenFixture::TearDown();
    }

    // Searches by exact name and yields nullptr when nothing matches. clickButton dereferences the
    // result at once, so it must be given a name the menu really has.
    Button* button(const char* name) {
        for (int i = 0; i < menu->buttons.size; ++i)
            if (menu->buttons[i]->name.compare(name) == 0)
                return menu->buttons[i];
        return nullptr;
    }
    void clickButton(const char* name) {
        Sprite* face = button(name)->image;
        click(face->x, face->y);
    }

    core::Ref<MainMenu> menu;
};

TEST_F(MainMenuTest, ThePlayAndCreditsButtonsStandWhereTheLayoutPutsThem) {
    ASSERT_EQ(2, menu->buttons.size);
    EXPECT_EQ(0, menu->buttons[0]->name.compare("PLAY"));
    EXPECT_EQ(0, menu->buttons[1]->name.compare("CREDITS"));
    const Sprite* play = menu->buttons[0]->image;
    EXPECT_NEAR(882.76f, play->x, 0.01f);
    EXPECT_NEAR(522.0f, play->y, 0.01f);
    EXPECT_FLOAT_EQ(360.0f, play->drawnWidth);
    EXPECT_FLOAT_EQ(180.0f, play->drawnHeight);
    EXPECT_EQ(0, play->sprite->cropX);
    EXPECT_EQ(128, play->sprite->cropWidth);
    const Sprite* credits = menu->buttons[1]->image;
    EXPECT_FLOAT_EQ(90.0f, credits->x);
    EXPECT_FLOAT_EQ(630.0f, credits->y);
    EXPECT_FLOAT_EQ(144.0f, credits->drawnWidth);
    EXPECT_EQ(128, credits->sprite->cropX);
    EXPECT_EQ(mainMenuIcons, credits->sprite->texture.get());
}

TEST_F(MainMenuTest, TheTitleSceneIsSeenThroughTheRigsPerspectiveCamera) {
    ASSERT_NE(nullptr, menu->scene.get());
    EXPECT_EQ(menu->camera->perspectiveCamera.get(), menu->scene->activeCamera.get());
    const render::Camera* camera = menu->camera->perspectiveCamera;
    EXPECT_EQ(render::Camera::PERSPECTIVE, camera->projectionType);
    EXPECT_FLOAT_EQ(30.0f, camera->fovy);
    EXPECT_FLOAT_EQ(GameSettings::aspectRatio, camera->aspectRatio);
    EXPECT_FLOAT_EQ(0.1f, camera->nearPlane);
    EXPECT_FLOAT_EQ(400.0f, camera->farPlane);
}

// Song zero is already playing before the first click, so a menu that skipped the restart for a
// running song would fail against songRestart().
TEST_F(MainMenuTest, CreditsRestartsSongZeroEvenWhenItPlaysAndPlayLeavesTheMusicAlone) {
    songs[0]->play2d(true);
    log.clear();
    clickButton("CREDITS");
    EXPECT_EQ(GameEngine::CREDITS, engine->current);
    EXPECT_EQ(songRestart(), songCalls());
    EXPECT_EQ("Enter(5)", log.back()) << "the credits are entered after the music restarted";

    // The CREDITS click moved the engine on. Without making the menu current again, the next
    // frames would go to the recording screen in the credits slot.
    engine->current = GameEngine::MAIN_MENU;
    menu->Enter();
    log.clear();
    clickButton("PLAY");
    EXPECT_EQ(GameEngine::MAP, engine->current);
    EXPECT_TRUE(songCalls().empty());
    EXPECT_EQ("Enter(2)", log.back());
}

// The camera swings 0.05 around a height of 3.5, so it peaks at 3.55. bobAngle grows by 50 a
// second: 0.0166 * 50 = 0.83. Each frame of 16.6 ms adds only 16 to the clock, so ten frames give
// 160 and not 166.
TEST_F(MainMenuTest, TheCameraBobsAroundItsHeightAndTheAnimationKeepsWholeMilliseconds) {
    const slm::mat4& transform = menu->camera->perspectiveCamera->transform;
    frame(0.0166f);
    EXPECT_EQ(16, menu->animationClock) << "the fraction of a millisecond is lost";
    EXPECT_FLOAT_EQ(0.83f, menu->bobAngle);
    EXPECT_EQ(
        slm::lookAt(slm::vec3(-5.0f, 3.55f, 4.7f), slm::vec3(1.0f, 1.0f, 1.0f), slm::vec3(0.0f, 1.0f, 0.0f)),
        transform)
        << "the first frame stands at the top of the bob";
    for (int i = 0; i < 9; ++i)
        frame(0.0166f);
    EXPECT_EQ(160, menu->animationClock);

    // Half a period on, the camera is at the bottom of its bob.
    menu->bobAngle = 3.14159265f * 100.0f;
    frame(0.0f);
    EXPECT_NEAR(3.45f, transform.m[13], 1e-4f);
}

TEST_F(MainMenuTest, TheTitleSceneIsAnimatedToTheClock) {
    render::Node* box = menu->scene->children[2];
    for (int i = 0; i < 30; ++i)
        frame(1.0f / 60.0f);
    // 30 frames of 16 ms: 480 ms of the one-second rise.
    EXPECT_EQ(480, menu->animationClock);
    EXPECT_NEAR(1.0f + 0.48f * screens_test::TITLE_BOX_RISE, box->translation.y, 1e-4f);
}

TEST_F(MainMenuTest, EnteringAgainRestartsTheAnimationAndTheBob) {
    for (int i = 0; i < 32; ++i)
        frame(0.025f);
    ASSERT_EQ(800, menu->animationClock);
    menu->Enter();
    EXPECT_EQ(0, menu->animationClock);
    EXPECT_EQ(0.0f, menu->bobAngle);
    frame(0.0f);
    EXPECT_NEAR(3.55f, menu->camera->perspectiveCamera->transform.m[13], 1e-5f);
    render::Node* box = menu->scene->children[2];
    EXPECT_FLOAT_EQ(1.0f, box->translation.y) << "the scene is back at time 0";
}

// The finger goes down before Enter and comes up after it. If the press were remembered, the
// release over PLAY would complete a click and lead to the map.
TEST_F(MainMenuTest, EnteringForgetsATouchThatIsAlreadyDown) {
    Sprite* face = button("PLAY")->image;
    touch(face->x, face->y);
    frame();
    menu->Enter();
    frame();
    release();
    frame();
    EXPECT_EQ(GameEngine::MAIN_MENU, engine->current);
}

TEST_F(MainMenuTest, ATitleSceneThatHoldsNoWorldIsAnErrorNamingTheFile) {
    // A file whose only root is a mesh.
    core::Ref<render::Mesh> box = screens_test::titleBox(gameRenderer);
    const std::vector<unsigned char> bytes = m3g::M3GFileWriter::write(box);
    {
        // The inner block closes the stream, which flushes the file before Load reads it. Only the
        // test's temporary copy of the scene is overwritten.
        std::ofstream out(media + "/Misc/start.m3g", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    core::Ref<MainMenu> other = new MainMenu();
    EXPECT_EQ(movra_test::ioText("Misc/start.m3g", "The title scene holds no World"),
              movra_test::ioMessage([&] { other->Load(); }));
}

} // namespace
