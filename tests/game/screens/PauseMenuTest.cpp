/*
 * Checks the pause menu's five buttons, the icons that follow the control scheme and mute state,
 * and the level snapshot drawn behind them. SetUp puts the settings into a known state, loads the
 * menu and installs it, and the tests then click through the fixture's three-frame click. Screen
 * changes are read from engine->current and log, icons from the crop of each sprite, and sound
 * from the volumes of the recording sources. The control scheme and mute flag outlive a test, so
 * TearDown puts them back.
 */
#include "screens/PauseMenu.h"
#include "ScreenFixture.h"

#include <filesystem>

namespace {

using screens_test::ScreenFixture;

// Notes where it is drawn instead of batching.
class RecordingSprite : public render::Sprite3D {
public:
    explicit RecordingSprite(render::Texture2D* texture) : render::Sprite3D(nullptr, texture) {}
    // Reads the position from the translation column of the matrix. y is negated because the
    // transform has y pointing up, while the tests count screen pixels downwards: a stored -360 is
    // reported as 360.
    void render(render::Graphics3D*, const slm::mat4* transform, int) override {
        draws.push_back({transform->m[12], -transform->m[13], transform->m[14]});
    }
    struct Draw {
        float x, y, z;
    };
    std::vector<Draw> draws;
};

class PauseMenuTest : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // This icon file is not among those the base fixture copies. The copy needs the media
        // directory made by ScreenFixture::SetUp and has to be there before menu->Load().
        std::filesystem::copy_file(std::string(MOVRA_GAME_DIR) + "/Media/" + PauseMenu::ICON_FILE,
                                   media + "/" + PauseMenu::ICON_FILE);
        savedScheme = GameSettings::controlScheme;
        GameSettings::controlScheme = 0;
        soundMuted = false;
        menu = new PauseMenu();
        menu->Load();
        engine->current = GameEngine::GAME;
        install(GameEngine::PAUSE_MENU, menu.get());
        log.clear();
    }
    void TearDown() override {
        menu = nullptr;
        GameSettings::controlScheme = savedScheme;
        soundMuted = false;
        ScreenFixture::TearDown();
    }

    Sprite* face(int button) { return menu->buttons[button]->image; }
    void clickButton(int button) { click(face(button)->x, face(button)->y); }
    // The crop of a button's icon.
    std::pair<int, int> icon(int button) {
        const render::Sprite3D* sprite = face(button)->sprite;
        EXPECT_EQ(64, sprite->cropWidth);
        EXPECT_EQ(64, sprite->cropHeight);
        return {sprite->cropX, sprite->cropY};
    }
    std::vector<float> volumes() const {
        std::vector<float> result;
        for (const movra_test::RecordingAudioSource* source : manager->sources)
            result.push_back(source->volume);
        return result;
    }
    // Builds the list that volumes() should return: six effects first, then resize adds five more
    // entries holding the song volume. This is the order of manager->sources, with songs at 6 to
    // 10.
    static std::vector<float> volumes(float effects, float songs) {
        std::vector<float> result(6, effects);
        result.resize(11, songs);
        return result;
    }

    core::Ref<PauseMenu> menu;
    int savedScheme = 0;
};

TEST_F(PauseMenuTest, ResumeStandsInTheMiddleAndTheOthersInTheLeftColumn) {
    ASSERT_EQ(PauseMenu::BUTTON_COUNT, menu->buttons.size);
    struct Expected {
        const char* name;
        int cropX, cropY;
        float x, y, size;
    };
    // The column's centres are 180 pixels apart, a quarter of the 720-pixel height, starting half
    // a step down at 90. RESUME is larger and sits at the centre of the 1280 by 720 screen.
    const Expected expected[] = {{"RESUME", 0, 0, 640.0f, 360.0f, 216.0f},
                                 {"RESTART", 64, 0, 90.0f, 90.0f, 144.0f},
                                 {"CONTROLS", 0, 64, 90.0f, 270.0f, 144.0f},
                                 {"SOUND", 0, 192, 90.0f, 450.0f, 144.0f},
                                 {"EXIT", 0, 128, 90.0f, 630.0f, 144.0f}};
    for (int i = 0; i < PauseMenu::BUTTON_COUNT; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(0, menu->buttons[i]->name.compare(expected[i].name));
        EXPECT_EQ(std::make_pair(expected[i].cropX, expected[i].cropY), icon(i));
        EXPECT_NEAR(expected[i].x, face(i)->x, 1e-3f);
        EXPECT_NEAR(expected[i].y, face(i)->y, 1e-3f);
        EXPECT_FLOAT_EQ(expected[i].size, face(i)->drawnWidth);
        EXPECT_FLOAT_EQ(expected[i].size, face(i)->drawnHeight);
        EXPECT_FLOAT_EQ(face(i)->scale, face(i)->baseScale);
        EXPECT_EQ(0xFFFFFFFFu, face(i)->sprite->color) << "opaque";
    }
    // One clamped, linearly filtered texture for all five.
    render::Texture2D* icons = face(0)->sprite->texture;
    for (int i = 1; i < PauseMenu::BUTTON_COUNT; ++i)
        EXPECT_EQ(icons, face(i)->sprite->texture.get());
    EXPECT_EQ(render::Texture2D::WRAP_CLAMP, icons->wrappingS);
    EXPECT_EQ(render::Texture2D::WRAP_CLAMP, icons->wrappingT);
    EXPECT_EQ(render::Texture2D::FILTER_LINEAR, icons->imageFilter);
    EXPECT_EQ(render::Texture2D::FILTER_BASE_LEVEL, icons->levelFilter);
}

TEST_F(PauseMenuTest, ResumeGoesBackToTheLevelWithoutEnteringIt) {
    clickButton(PauseMenu::RESUME);
    EXPECT_EQ(GameEngine::GAME, engine->current);
    EXPECT_TRUE(songCalls().empty());
    for (const std::string& line : log)
        EXPECT_NE(0u, line.rfind("Enter", 0)) << line;
}

TEST_F(PauseMenuTest, RestartEntersTheLevelAgainAndLeavesTheMusicToIt) {
    clickButton(PauseMenu::RESTART);
    EXPECT_EQ(GameEngine::GAME, engine->current);
    EXPECT_TRUE(songCalls().empty());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ("Enter(1)", log.back());
}

TEST_F(PauseMenuTest, ExitRestartsSongZeroEvenWhenItPlaysThenEntersTheLevelSelection) {
    songs[0]->play2d(true);
    log.clear();
    clickButton(PauseMenu::EXIT);
    EXPECT_EQ(GameEngine::LEVELSELECT, engine->current);
    EXPECT_EQ(songRestart(), songCalls());
    EXPECT_EQ("Enter(3)", log.back());
}

// Only 0 and 1 are swapped; 2 and -1 survive the click unchanged. A cropX of -1 in the table means
// that the icon must stay as it was before the click. For scheme 0 the click gives scheme 1 and
// the crop (64, 64).
TEST_F(PauseMenuTest, ControlsTogglesBetweenTheTwoSchemesOnlyAndItsIconFollows) {
    struct Case {
        int before, after;
        int cropX;
    };
    const Case cases[] = {{0, 1, 64}, {1, 0, 0}, {2, 2, -1}, {-1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        GameSettings::controlScheme = c.before;
        menu->Enter();
        const std::pair<int, int> shown = icon(PauseMenu::CONTROLS);
        clickButton(PauseMenu::CONTROLS);
        EXPECT_EQ(c.after, GameSettings::controlScheme);
        EXPECT_EQ(c.cropX < 0 ? shown : std::make_pair(c.cropX, 64), icon(PauseMenu::CONTROLS));
        EXPECT_EQ(GameEngine::PAUSE_MENU, engine->current) << "the menu stays";
    }
    // Twice from 0 is 0 again, with the knob's icon.
    GameSettings::controlScheme = 0;
    menu->Enter();
    clickButton(PauseMenu::CONTROLS);
    clickButton(PauseMenu::CONTROLS);
    EXPECT_EQ(0, GameSettings::controlScheme);
    EXPECT_EQ(std::make_pair(0, 64), icon(PauseMenu::CONTROLS));
}

// Unmuting sets fixed volumes, 0.5 for songs and 1 for effects. The third click shows that muting
// works again after a full round.
TEST_F(PauseMenuTest, SoundMutesEverySourceAndRestoresSongsToHalfAndEffectsToFull) {
    ASSERT_EQ(11u, manager->sources.size());
    clickButton(PauseMenu::SOUND);
    EXPECT_TRUE(soundMuted);
    EXPECT_EQ(volumes(0.0f, 0.0f), volumes());
    EXPECT_EQ(std::make_pair(64, 192), icon(PauseMenu::SOUND));

    clickButton(PauseMenu::SOUND);
    EXPECT_FALSE(soundMuted);
    EXPECT_EQ(volumes(1.0f, 0.5f), volumes());
    EXPECT_EQ(std::make_pair(0, 192), icon(PauseMenu::SOUND));

    clickButton(PauseMenu::SOUND);
    EXPECT_EQ(volumes(0.0f, 0.0f), volumes());
    EXPECT_EQ(GameEngine::PAUSE_MENU, engine->current);
}

TEST_F(PauseMenuTest, EnteringShowsTheSchemeAndMuteStateSetElsewhere) {
    GameSettings::controlScheme = 1;
    // Called directly and not through the SOUND button, so the icon can only be right if Enter
    // reads the current state.
    Assets::Mute();
    menu->Enter();
    EXPECT_EQ(std::make_pair(64, 64), icon(PauseMenu::CONTROLS));
    EXPECT_EQ(std::make_pair(64, 192), icon(PauseMenu::SOUND));
    GameSettings::controlScheme = 0;
    Assets::Unmute();
    menu->Enter();
    EXPECT_EQ(std::make_pair(0, 64), icon(PauseMenu::CONTROLS));
    EXPECT_EQ(std::make_pair(0, 192), icon(PauseMenu::SOUND));
}

TEST_F(PauseMenuTest, EnteringForgetsATouchThatIsAlreadyDownAndRestoresTheButtonsSizes) {
    Sprite* resume = face(PauseMenu::RESUME);
    // A frame without a finger comes first, so the touch that follows is seen as a new press. The
    // width then becomes 216 * 1.2 = 259.2, and Enter must bring back 216 at once, without waiting
    // for another frame.
    frame();
    touch(resume->x, resume->y);
    frame();
    EXPECT_FLOAT_EQ(216.0f * 1.2f, resume->drawnWidth) << "pressed";
    menu->Enter();
    EXPECT_FLOAT_EQ(216.0f, resume->drawnWidth);
    frame();
    release();
    frame();
    EXPECT_EQ(GameEngine::PAUSE_MENU, engine->current);
}

TEST_F(PauseMenuTest, TheSnapshotIsDrawnOverTheWholeScreenBehindTheButtons) {
    // Any loaded texture will do, since the overridden render only notes its position. Exactly one
    // draw is expected for the one frame, centred at (640, 360) and at depth -1.
    core::Ref<RecordingSprite> snapshot = new RecordingSprite(levelSelectIcons);
    engine->snapshotSprite = snapshot.get();
    frame();
    ASSERT_EQ(1u, snapshot->draws.size());
    EXPECT_FLOAT_EQ(640.0f, snapshot->draws[0].x);
    EXPECT_FLOAT_EQ(360.0f, snapshot->draws[0].y);
    EXPECT_FLOAT_EQ(-1.0f, snapshot->draws[0].z);
    EXPECT_EQ(menu->camera->screenCamera.get(), gameRenderer->currentCamera.get());
}

} // namespace
