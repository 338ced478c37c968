/*
 * Builds small level catalogues and checks how the level selection screen lays out its buttons,
 * draws a level's details, reacts to clicks and shows its messages. A test first fills the
 * catalogue with addGroup or addLevel and then calls open, which loads a new screen and enters it
 * for one group. The screen and the test share that catalogue and GameSettings, so a test can
 * raise a notice or switch groups and call Enter again. What gets drawn is observed by swapping a
 * sprite of the open screen for one that records its draws.
 */
#include "screens/Levelselect.h"
#include "ScreenFixture.h"

namespace {

using screens_test::ScreenFixture;

// Notes the crop of every draw instead of batching it.
class RecordingSprite : public render::Sprite3D {
public:
    explicit RecordingSprite(render::Texture2D* texture) : render::Sprite3D(nullptr, texture) {}
    void render(render::Graphics3D*, const slm::mat4* transform, int) override {
        // Elements 12 and 13 of the matrix are its translation. The y is negated so that the tests
        // can compare it with screen positions, which grow downwards.
        draws.push_back({cropX, cropY, scale.x, transform->m[12], -transform->m[13]});
    }
    struct Draw {
        int cropX, cropY;
        float scale, x, y;
    };
    std::vector<Draw> draws;
};

class LevelselectTest : public ScreenFixture {
protected:
    void TearDown() override {
        screen = nullptr;
        ScreenFixture::TearDown();
    }

    // Builds the screen over the catalogue the test made and enters it for the group.
    void open(int group) {
        // The setting counts groups from 0 while the catalogue numbers them from 1, so open(1)
        // shows the levels added with addGroup(2, ...).
        GameSettings::currentLevelGroup = static_cast<signed char>(group);
        screen = new Levelselect();
        screen->Load();
        engine->current = GameEngine::MAP;
        install(GameEngine::LEVELSELECT, screen.get());
        log.clear();
    }
    // Returns the first button of that name, or null if there is none. Look a button up again
    // after Enter, which builds the buttons anew.
    Button* named(const char* name) {
        for (int i = 0; i < screen->buttons.size; ++i)
            if (screen->buttons[i]->name.compare(name) == 0)
                return screen->buttons[i];
        return nullptr;
    }
    void clickButton(Button* button) { click(button->image->x, button->image->y); }
    RecordingSprite* recordMedals() {
        RecordingSprite* medals = new RecordingSprite(levelSelectIcons);
        // Call this after open, which makes a new screen with its own icon. The screen keeps the
        // recorder, so the returned pointer is good as long as the icon is not replaced.
        screen->medalIcon = medals;
        return medals;
    }

    core::Ref<Levelselect> screen;
};

TEST_F(LevelselectTest, LevelButtonsFormAColumnByTheirCount) {
    struct Case {
        int levels;
        std::vector<std::pair<float, float>> places;
    };
    // Three and four levels sit in the middle of equal slots: 720 / 3 = 240 gives 120, 360 and
    // 600, and 720 / 4 = 180 gives 90, 270, 450 and 630. Two levels take the outermost places of
    // the four-level column, and a single one is centred.
    const Case cases[] = {
        {1, {{110.77f, 360.0f}}},
        {2, {{90.0f, 90.0f}, {90.0f, 630.0f}}},
        {3, {{90.0f, 120.0f}, {90.0f, 360.0f}, {90.0f, 600.0f}}},
        {4, {{90.0f, 90.0f}, {90.0f, 270.0f}, {90.0f, 450.0f}, {90.0f, 630.0f}}},
    };
    for (int g = 0; g < 4; ++g)
        addGroup(g + 1, cases[g].levels);
    for (int g = 0; g < 4; ++g) {
        SCOPED_TRACE(cases[g].levels);
        open(g);
        // BACK and PLAY follow the level buttons, so their indices depend on the number of levels
        // in the group.
        ASSERT_EQ(cases[g].levels + 2, screen->buttons.size);
        for (int j = 0; j < cases[g].levels; ++j) {
            const Sprite* face = screen->buttons[j]->image;
            EXPECT_NEAR(cases[g].places[j].first, face->x, 0.01f);
            EXPECT_NEAR(cases[g].places[j].second, face->y, 0.01f);
            // The selected button is drawn enlarged. Dividing by its scale and multiplying by the
            // base scale takes that out, so one height fits selected and unselected buttons.
            EXPECT_FLOAT_EQ(144.0f, face->drawnHeight / face->scale * face->baseScale);
        }
        const Sprite* back = screen->buttons[cases[g].levels]->image;
        EXPECT_EQ(0, screen->buttons[cases[g].levels]->name.compare("BACK"));
        EXPECT_FLOAT_EQ(1190.0f, back->x);
        EXPECT_FLOAT_EQ(630.0f, back->y);
        const Sprite* play = screen->buttons[cases[g].levels + 1]->image;
        EXPECT_EQ(0, screen->buttons[cases[g].levels + 1]->name.compare("PLAY"));
        EXPECT_FLOAT_EQ(640.0f, play->x);
        EXPECT_NEAR(612.63f, play->y, 0.01f);
        EXPECT_FLOAT_EQ(288.0f, play->drawnWidth);
    }
}

TEST_F(LevelselectTest, LevelButtonsCarryTheirLevelNumbersAndLockedOnesAreLockButtons) {
    addGroup(1, 2);
    // The third argument is the number of locked levels, taken from the end of the group: the last
    // two of these four.
    addGroup(2, 4, 2);
    open(1);
    ASSERT_EQ(6, screen->buttons.size);
    // Level numbers run on through the catalogue: group 1 holds levels 1 and 2, so this group
    // starts at 3. BACK and PLAY carry 0.
    const int values[] = {3, 4, 5, 6, 0, 0};
    const char* names[] = {"", "", "LOCK", "LOCK", "BACK", "PLAY"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(values[i], screen->buttons[i]->value) << i;
        EXPECT_EQ(0, screen->buttons[i]->name.compare(names[i])) << i;
    }
    const render::Sprite3D* lock = screen->buttons[2]->image->sprite;
    EXPECT_EQ(levelSelectIcons, lock->texture.get());
    EXPECT_EQ(0, lock->cropX);
    EXPECT_EQ(192, lock->cropY);
}

TEST_F(LevelselectTest, EveryBuildCountsItsOwnButtonsSoTheIconCropsStayOnTheAtlas) {
    addGroup(1, 4, 1);
    addGroup(2, 4);
    open(0);
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        // Goes from group 0 to 1 and back to 0. A button count carried over from an earlier build
        // would move the crop of the first icon away from column 0 and in the end beyond the
        // atlas.
        GameSettings::currentLevelGroup = static_cast<signed char>(pass % 2);
        screen->Enter();
        const int unlocked = pass % 2 == 0 ? 3 : 4;
        for (int j = 0; j < unlocked; ++j) {
            const render::Sprite3D* icon = screen->buttons[j]->image->sprite;
            EXPECT_EQ(levelIcons, icon->texture.get());
            EXPECT_EQ(64 * j, icon->cropX);
            // The group picks the row and the position within the group picks the column, in cells
            // of 64 pixels.
            EXPECT_EQ(64 * (pass % 2), icon->cropY);
            EXPECT_LE(icon->cropX + icon->cropWidth, levelIcons->width);
        }
    }
}

TEST_F(LevelselectTest, ALockButtonSaysWhatUnlocksItsLevel) {
    struct Case {
        int group, position, current, expected;
    };
    // In group 6 the first four positions ask for golden bones. Later positions there hand back
    // the message passed in as current, hence 5 and 3, and the other groups ask for more completed
    // levels.
    const Case cases[] = {
        {6, 0, 0, Levelselect::MESSAGE_COLLECT_5},
        {6, 1, 0, Levelselect::MESSAGE_COLLECT_10},
        {6, 2, 0, Levelselect::MESSAGE_COLLECT_15},
        {6, 3, 0, Levelselect::MESSAGE_COLLECT_23},
        {6, 4, 5, 5},
        {6, 7, 3, 3},
        {1, 0, 0, Levelselect::MESSAGE_COMPLETE_MORE},
        {5, 2, 0, Levelselect::MESSAGE_COMPLETE_MORE},
        {8, 0, 0, Levelselect::MESSAGE_COMPLETE_MORE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Levelselect::LockMessage(c.group, c.position, c.current))
            << c.group << " " << c.position;
}

TEST_F(LevelselectTest, PressingALockButtonShowsItsMessageForTwoSeconds) {
    addGroup(6, 4, 3);
    open(5);
    clickButton(screen->buttons[2]);
    EXPECT_EQ(Levelselect::MESSAGE_COLLECT_15, screen->messageId);
    // The timer starts at minus the duration and counts upwards, so -2 means that the full two
    // seconds are still to come.
    EXPECT_FLOAT_EQ(-2.0f, screen->message->timer);
    EXPECT_EQ(0, screen->selected) << "a lock button is not selected by a press";
    // Any other click ends the message at once.
    clickButton(screen->buttons[0]);
    EXPECT_FALSE(screen->message->Showing());
    EXPECT_EQ(0, screen->selected);
}

TEST_F(LevelselectTest, EveryMessageLineFitsTheScreenAtItsLargest) {
    const char* const expected[8][2] = {{nullptr, nullptr},
                                        {"New level", "unlocked!"},
                                        {"New level group", "unlocked!"},
                                        {"Collect 5", "golden bones!"},
                                        {"Collect 10", "golden bones!"},
                                        {"Collect 15", "golden bones!"},
                                        {"Complete", "more levels!"},
                                        {"Collect 23", "golden bones!"}};
    core::Ref<Text> text = new Text(core::String(""), true);
    // The pop multiplies the scale by 1.16 while it is below full size, so the last step can
    // overshoot by almost that factor. The widths are measured at this upper bound.
    text->SetScale(MessageTimer::FullScale() * 1.16f);
    for (int id = 0; id < 8; ++id) {
        for (int line = 0; line < 2; ++line) {
            SCOPED_TRACE(std::to_string(id) + " " + std::to_string(line));
            const char* shown = Levelselect::MessageLine(id, line);
            if (!expected[id][line]) {
                EXPECT_EQ(nullptr, shown);
                continue;
            }
            ASSERT_NE(nullptr, shown);
            EXPECT_STREQ(expected[id][line], shown);
            text->SetText(shown);
            EXPECT_LT(text->width, 1280.0f);
        }
    }
    // An id past the end of the table gives null, as message 0 does.
    EXPECT_EQ(nullptr, Levelselect::MessageLine(8, 0));
}

TEST_F(LevelselectTest, TimesPrintAsMinutesSecondsAndHundredths) {
    // Hundredths are cut off and not rounded: 61234 ms is 1 minute, 1 second and 234 ms, shown as
    // 23. 999 ms stays at 99 and does not carry into the seconds. Minutes are not padded and may
    // take two digits.
    const std::pair<int, const char*> cases[] = {
        {61234, "1:01:23"}, {0, "0:00:00"}, {999, "0:00:99"}, {59999, "0:59:99"}, {600000, "10:00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(0, Levelselect::FormatTime(c.first).compare(c.second)) << c.first;
}

TEST_F(LevelselectTest, TheRecordMedalIsTheBestWhoseTimeTheRecordDoesNotExceed) {
    struct Case {
        int record;
        int cropX, cropY;
    };
    // Gold 20000, silver 25000, bronze 30000: gold (128, 128), silver (192, 0), bronze (128, 0).
    const Case cases[] = {{19000, 128, 128}, {20000, 128, 128}, {20001, 192, 0},
                          {25000, 192, 0},   {25001, 128, 0},   {40000, 128, 0}};
    for (const Case& c : cases) {
        Level level;
        level.record = c.record;
        addLevel(level);
    }
    open(0);
    RecordingSprite* medals = recordMedals();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(cases[i].record);
        // Set directly instead of by a click, so nothing but the level data differs between the
        // renders.
        screen->selected = i;
        medals->draws.clear();
        screen->Render();
        ASSERT_EQ(4u, medals->draws.size()) << "the record medal, then gold, silver and bronze";
        EXPECT_EQ(cases[i].cropX, medals->draws[0].cropX);
        EXPECT_EQ(cases[i].cropY, medals->draws[0].cropY);
        // A 64-pixel cell is drawn at 13 percent of the screen height: 0.13 * 720 = 93.6 pixels, a
        // scale of 1.4625.
        EXPECT_NEAR(0.13f * 720 / 64, medals->draws[0].scale, 1e-5f);
        EXPECT_NEAR(480.0f, medals->draws[0].y, 1e-3f);
        const int lineCrops[3][2] = {{128, 128}, {192, 0}, {128, 0}};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(lineCrops[k][0], medals->draws[1 + k].cropX);
            EXPECT_EQ(lineCrops[k][1], medals->draws[1 + k].cropY);
            EXPECT_NEAR(1280 / 2.65f, medals->draws[1 + k].x, 1e-3f);
            EXPECT_NEAR(192.0f + 72.0f * k, medals->draws[1 + k].y, 1e-3f);
        }
    }
}

TEST_F(LevelselectTest, ALevelWithoutARecordShowsNoRecordAndNoRecordMedal) {
    addGroup(1, 1);
    open(0);
    RecordingSprite* medals = recordMedals();
    screen->Render();
    // These are the gold, silver and bronze lines. A fourth draw would be the record medal.
    EXPECT_EQ(3u, medals->draws.size());
    // The info text was used last for the bronze line; the record line came first.
    EXPECT_EQ(0, screen->infoText->text.compare("0:30:00"));
}

TEST_F(LevelselectTest, TheThemePictureFollowsTheSelectedLevel) {
    // Theme n is cropped at 320 * (n - 1), so 3 gives 640 and 5 gives 1280. Themes 9 and 0 come
    // straight after 5 to show that they leave 1280 in place, and theme 1 then shows that the crop
    // can still return to 0.
    const int themes[] = {3, 5, 9, 0, 1};
    for (int theme : themes) {
        Level level;
        level.theme = theme;
        level.group = 2;
        addLevel(level);
    }
    open(1);
    const int crops[] = {640, 1280, 1280, 1280, 0}; // outside 1 to 5 the crop stays
    for (int i = 0; i < 5; ++i) {
        screen->selected = i;
        screen->Render();
        EXPECT_EQ(crops[i], screen->themePicture->cropY) << i;
    }
}

TEST_F(LevelselectTest, TheGoldenBonePictureShowsWhenTheFirstGoldenBoneIsCollected) {
    Level level;
    level.goldenBones = {true, false};
    addLevel(level);
    // A level with just its second golden bone collected must not show the picture.
    level.goldenBones = {false, true};
    addLevel(level);
    level.goldenBones = {};
    addLevel(level);
    open(0);
    RecordingSprite* golden = new RecordingSprite(backgroundTexture);
    screen->goldenBonePicture = golden;
    const size_t expected[] = {1, 0, 0};
    for (int i = 0; i < 3; ++i) {
        golden->draws.clear();
        screen->selected = i;
        screen->Render();
        EXPECT_EQ(expected[i], golden->draws.size()) << i;
    }
}

TEST_F(LevelselectTest, TheSelectionStaysWithinAGroupAndGoesBackToTheFirstLevelInAnother) {
    addGroup(1, 4);
    addGroup(2, 3);
    open(0);
    clickButton(screen->buttons[2]);
    EXPECT_EQ(2, screen->selected);
    frame(); // the buttons before the clicked one were coloured before it was selected
    EXPECT_EQ(Levelselect::SELECTED_COLOR, screen->buttons[2]->image->sprite->color);
    EXPECT_EQ(Levelselect::UNSELECTED_COLOR, screen->buttons[0]->image->sprite->color);

    // Entering the same group again rebuilds the buttons but keeps the selection. The selected one
    // starts at 1.2 times its base scale with its drawn matrix already at the target, so it does
    // not grow into place again.
    screen->Enter();
    EXPECT_EQ(2, screen->selected);
    const Sprite* face = screen->buttons[2]->image;
    EXPECT_FLOAT_EQ(face->baseScale * 1.2f, face->scale) << "enlarged at once";
    EXPECT_EQ(face->targetMatrix, face->drawMatrix);
    EXPECT_EQ(Levelselect::UNSELECTED_COLOR, screen->buttons[1]->image->sprite->color);

    // This is the second group. The remembered position 2 would exist here too, so the return to 0
    // comes from the change of group and not from a range check.
    GameSettings::currentLevelGroup = 1;
    screen->Enter();
    EXPECT_EQ(0, screen->selected);
    EXPECT_EQ(1, screen->shownGroup);
    EXPECT_EQ(Levelselect::SELECTED_COLOR, screen->buttons[0]->image->sprite->color);
}

TEST_F(LevelselectTest, PlayStartsAnUnlockedLevelWithoutTouchingTheMusic) {
    addGroup(1, 4);
    addGroup(2, 4);
    open(1);
    clickButton(screen->buttons[1]);
    clickButton(named("PLAY"));
    EXPECT_EQ(GameEngine::GAME, engine->current);
    // The stored level is an index from 0 over the whole catalogue: four levels of group 1 plus
    // position 1 give 5.
    EXPECT_EQ(5, GameSettings::currentLevel);
    EXPECT_EQ("Enter(1)", log.back());
    EXPECT_TRUE(songCalls().empty());
}

TEST_F(LevelselectTest, PlayOnALockedSelectionStoresTheLevelButStays) {
    addGroup(1, 4);
    // addGroup locks levels from the end of a group, so a locked first level has to be added by
    // itself before the two open ones.
    Level locked;
    locked.group = 2;
    locked.unlocked = false;
    addLevel(locked);
    addGroup(2, 2);
    open(1);
    ASSERT_EQ(0, screen->buttons[0]->name.compare("LOCK"));
    EXPECT_EQ(0, screen->selected) << "the locked first level starts selected";
    clickButton(named("PLAY"));
    EXPECT_EQ(GameEngine::LEVELSELECT, engine->current);
    // The index 4 is stored although the game does not start, so a changed currentLevel is no sign
    // that play has begun.
    EXPECT_EQ(4, GameSettings::currentLevel);
}

TEST_F(LevelselectTest, BackLeadsToTheMapWithoutTouchingTheMusic) {
    addGroup(1, 2);
    open(0);
    clickButton(named("BACK"));
    EXPECT_EQ(GameEngine::MAP, engine->current);
    EXPECT_EQ("Enter(2)", log.back());
    EXPECT_TRUE(songCalls().empty());
}

TEST_F(LevelselectTest, AGroupWithoutLevelsSelectsBackAndReadsNoLevelData) {
    addGroup(1, 2);
    // Gives the first level of the catalogue a theme and a record that would show up if the screen
    // read level data for the empty group: theme 4 would move the crop to 960.
    levels->themes[0] = 4;
    levels->times[0].record = 100;
    open(2);
    ASSERT_EQ(2, screen->buttons.size);
    EXPECT_EQ(0, screen->buttons[screen->selected]->name.compare("BACK"));
    RecordingSprite* medals = recordMedals();
    RecordingSprite* golden = new RecordingSprite(backgroundTexture);
    screen->goldenBonePicture = golden;
    // A marker text: the record and time lines share this object, so any of them being written
    // would replace it.
    screen->infoText->SetText("untouched");
    screen->Render();
    EXPECT_EQ(0, screen->themePicture->cropY) << "no theme of another level";
    EXPECT_TRUE(medals->draws.empty());
    EXPECT_TRUE(golden->draws.empty());
    EXPECT_EQ(0, screen->infoText->text.compare("untouched")) << "no record or times";

    GameSettings::currentLevel = 7;
    clickButton(named("PLAY"));
    EXPECT_EQ(GameEngine::LEVELSELECT, engine->current);
    EXPECT_EQ(7, GameSettings::currentLevel) << "PLAY does nothing";
}

TEST_F(LevelselectTest, TheGroupNoticeFollowsTheLevelNoticeThreeAndAHalfSecondsLater) {
    addGroup(1, 4);
    open(0);
    levels->levelUnlockedNotice = true;
    levels->groupUnlockedNotice = true;
    screen->Enter();
    // One frame raises a single notice. The level notice goes first and has its flag cleared,
    // while the group flag has to wait for its turn.
    frame(0.1f);
    EXPECT_FALSE(levels->levelUnlockedNotice);
    EXPECT_TRUE(levels->groupUnlockedNotice);
    EXPECT_EQ(Levelselect::MESSAGE_LEVEL_UNLOCKED, screen->messageId);
    EXPECT_FLOAT_EQ(-3.0f, screen->message->timer);
    // 3.5 seconds: 35 frames of 0.1 s bring the timer to 0.5, which is not yet past it.
    for (int i = 0; i < 35; ++i)
        frame(0.1f);
    EXPECT_TRUE(levels->groupUnlockedNotice);
    frame(0.1f);
    EXPECT_FALSE(levels->groupUnlockedNotice);
    EXPECT_EQ(Levelselect::MESSAGE_GROUP_UNLOCKED, screen->messageId);
    EXPECT_FLOAT_EQ(-3.0f, screen->message->timer);
}

TEST_F(LevelselectTest, AFrameWhoseClickEndedAMessageRaisesNoNotice) {
    addGroup(1, 4);
    open(0);
    release();
    frame();
    // The press gets a frame of its own, so that the notice can be raised between press and
    // release. The click is completed in the release frame, which is the one under test.
    touch(screen->buttons[1]->image->x, screen->buttons[1]->image->y);
    frame();
    release();
    levels->levelUnlockedNotice = true;
    frame();
    // Shows that the click was handled in this frame. The waiting notice is not lost: the next
    // frame, without a click, takes it up.
    EXPECT_EQ(1, screen->selected);
    EXPECT_TRUE(levels->levelUnlockedNotice);
    frame();
    EXPECT_FALSE(levels->levelUnlockedNotice);
}

TEST_F(LevelselectTest, TheMessagePopsInFromATinySizeAndCollapsesAfterwards) {
    addGroup(1, 1);
    open(0);
    Text* text = screen->message->text;
    // Collapsed text is 0.01 * 720 = 7.2 pixels high and full text 0.14 * 720 = 100.8, whatever
    // the font's measured height.
    const float collapsed = 0.01f * 720 / font->measuredHeight;
    const float full = 0.14f * 720 / font->measuredHeight;
    screen->Render();
    EXPECT_FLOAT_EQ(collapsed, text->scale);
    screen->messageId = Levelselect::MESSAGE_COMPLETE_MORE;
    // Just Render is called below, so the timer stands still and the message cannot run out during
    // the 40 draws.
    screen->message->Show(2.0f);
    float expected = collapsed;
    for (int i = 0; i < 40; ++i) {
        screen->Render();
        // The scale grows once per draw, not by time. From 1 to 14 percent takes 18 steps, since
        // 1.16 to the 18th is about 14.46; after that it stays put, slightly above full size.
        if (expected < full)
            expected *= 1.16f;
        EXPECT_NEAR(expected, text->scale, 1e-4f) << i;
    }
    EXPECT_GE(text->scale, full);
    EXPECT_LT(text->scale, full * 1.16f);
    EXPECT_EQ(0, text->text.compare("more levels!"));
    // Both lines use the same text object, so after a draw it holds the second line and its
    // position, which shifts down as the letters grow.
    EXPECT_NEAR(720 / 3.5f + 2 * text->scale * font->measuredHeight, text->y, 1e-3f);
    // At 0 the message no longer shows, and the next draw goes back to the collapsed size in one
    // step, ready for another pop.
    screen->message->timer = 0.0f;
    screen->Render();
    EXPECT_FLOAT_EQ(collapsed, text->scale);
}

} // namespace
