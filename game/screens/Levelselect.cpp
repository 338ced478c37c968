/*
 * Shows one level group at a time and starts the level picked there. Enter rebuilds the button
 * list from levelInfo, Update turns presses into a selection, a lock message or a screen switch,
 * and Render draws whatever the selection names. The list index ties these together: level buttons
 * come first, so an index in the list is also the level's position in its group, and Button::value
 * carries the 1-based catalogue index. SelectedLevel turns the selection into a checked index, or
 * -1, before the level lists are read for PLAY or drawing. A single message slot, messageId plus
 * the timer, serves both lock hints and unlock notices.
 */
#include "screens/Levelselect.h"

#include "GameEngine.h"
#include "GameSettings.h"
#include "Globals.h"
#include "LevelInfo.h"
#include "Sprite.h"
#include "render/Graphics3D.h"
#include "slm/transform.h"

#include <algorithm>
#include <cstdio>

namespace {

const float LOCK_MESSAGE_SECONDS = 2.0f;
const float NOTICE_SECONDS = 3.0f;
// The next-group notice waits until the timer has climbed past this.
const float GROUP_NOTICE_AFTER = 0.5f;
const float SELECTED_GROWTH = 1.2f;

const unsigned int MESSAGE_COLOR = 0xFF3333FFu;
const unsigned int NOTICE_COLOR = 0x44DD44FFu;
const unsigned int RECORD_COLOR = 0xFFFFFFFFu;

// The two lines of each message; id 0 draws nothing, ids 1 and 2 are the notices, broken
// like the others so that the longer one fits the screen at the message's full size.
struct MessageLines {
    const char* first;
    const char* second;
};
// Indexed directly by the MESSAGE_ ids of the header, so the rows must stay in the order of that
// enum.
const MessageLines MESSAGES[] = {
    {nullptr, nullptr},
    {"New level", "unlocked!"},
    {"New level group", "unlocked!"},
    {"Collect 5", "golden bones!"},
    {"Collect 10", "golden bones!"},
    {"Collect 15", "golden bones!"},
    {"Complete", "more levels!"},
    {"Collect 23", "golden bones!"},
};
const int MESSAGE_COUNT = static_cast<int>(sizeof MESSAGES / sizeof MESSAGES[0]);

// Medal crops of "Misc/levelselecticons.png".
struct Medal {
    int cropX, cropY;
};
const Medal GOLD = {128, 128};
const Medal SILVER = {192, 0};
const Medal BRONZE = {128, 0};

// The levels every list of the catalogue holds.
int levelCount() {
    if (!levelInfo)
        return 0;
    const LevelInfo& c = *levelInfo;
    // The shortest list sets the limit, so an index below it is valid in each of the five lists
    // even when their lengths differ. Without a catalogue the count is 0 and the loops over levels
    // do nothing.
    return std::min({c.times.size, c.goldenBones.size, c.themes.size, c.levelGroups.size, c.unlocked.size});
}

float glyphHeight() {
    return gameFont->measuredHeight;
}

// Cuts one 480 by 320 page out of the background texture and stretches it to the whole screen. The
// theme pages start at 0, 320, 640, 960 and 1280, and the golden bone page follows at 1600.
core::Ref<render::Sprite3D> picture(int cropY) {
    core::Ref<render::Sprite3D> sprite =
        new ("Levelselect::Levelselect", __LINE__) render::Sprite3D(nullptr, backgroundTexture);
    sprite->cropX = 0;
    sprite->cropY = cropY;
    sprite->cropWidth = 480;
    sprite->cropHeight = 320;
    sprite->setScale(GameSettings::screenWidth / 480.0f, GameSettings::screenHeight / 320.0f, 1.0f);
    return sprite;
}

core::Ref<Button> iconButton(render::Texture2D* texture, float cropX, float cropY, float cropWidth,
                             const char* name) {
    core::Ref<Sprite> face = new ("Levelselect::GetLevels", __LINE__)
        Sprite(core::Ref<render::Texture2D>(texture), false, cropX, cropY, cropWidth, 64.0f);
    // Makes a 64-high crop a fifth of the screen height: with a height of 320 the scale is 0.2 *
    // 320 / 64 = 1. It is also kept as baseScale, the resting size from which the selected button
    // is enlarged.
    const float scale = 0.2f * GameSettings::screenHeight / 64.0f;
    face->baseScale = scale;
    face->SetScale(scale);
    core::Ref<Button> button = new ("Levelselect::GetLevels", __LINE__) Button(face);
    button->name = core::String(name);
    return button;
}

} // namespace

Levelselect::Levelselect() : messageId(MESSAGE_NONE), shownGroup(0), selected(0) {
    message = new ("Levelselect::Levelselect", __LINE__) MessageTimer(MESSAGE_COLOR);
    camera = new ("Levelselect::Levelselect", __LINE__) Camera(slm::mat4(13.0f));
    input = new ("Levelselect::Levelselect", __LINE__) Input();
    themePicture = picture(0);
    goldenBonePicture = picture(1600);
    medalIcon = new ("Levelselect::Levelselect", __LINE__) render::Sprite3D(nullptr, levelSelectIcons);
    infoText = new ("Levelselect::Levelselect", __LINE__) Text(core::String(""), true);
    GetLevels();
    input->Init();
    UseScreenCamera();
}

Levelselect::~Levelselect() {
    // The renderer is given a null camera before the rig is released, so that it is not left with
    // the camera of a screen that is gone.
    gameRenderer->setCamera(nullptr, slm::mat4(1.0f));
    buttons.clear();
    infoText = nullptr;
    medalIcon = nullptr;
    goldenBonePicture = nullptr;
    themePicture = nullptr;
    input = nullptr;
    camera = nullptr;
    message = nullptr;
}

void Levelselect::UseScreenCamera() {
    render::Camera* screen = camera->screenCamera;
    gameRenderer->setCamera(screen, *screen->getCompositeTransform());
}

// Nothing to read here: the pictures use textures held in globals, and the buttons are built by
// the constructor and again by Enter.
void Levelselect::Load() {}

// Expects an empty list, since the layout below takes buttons[0] to buttons[n - 1] to be the level
// buttons. The constructor starts with an empty list and Enter clears it first.
void Levelselect::GetLevels() {
    const float W = GameSettings::screenWidth;
    const float H = GameSettings::screenHeight;
    const int g = GameSettings::currentLevelGroup;
    const int levels = levelCount();

    int made = 0;
    for (int i = 0; i < levels; ++i) {
        // The catalogue numbers its groups from 1, while currentLevelGroup counts from 0.
        if (levelInfo->levelGroups[i] != g + 1)
            continue;
        // The icon atlas has a row for each group and a column for each position, so the third
        // level of group index 1 is cropped at (128, 64). Locked levels advance the column too,
        // which keeps the later icons matched to their levels.
        core::Ref<Button> button = levelInfo->unlocked[i]
                                       ? iconButton(levelIcons, 64.0f * made, 64.0f * g, 64.0f, "")
                                       : iconButton(levelSelectIcons, 0.0f, 192.0f, 64.0f, "LOCK");
        // Stored one higher than the catalogue index, so that a value above 0 marks a level button
        // and the first level can be told from a button without one.
        button->value = i + 1;
        buttons.push_back(button);
        ++made;
    }

    const int n = made;
    if (n > 0) {
        const float w = buttons[0]->image->drawnWidth;
        const float h = buttons[0]->image->drawnHeight;
        // Spreads the column evenly with equal margins at top and bottom. For H = 320, h = 64 and
        // four buttons the centres are 40, 120, 200 and 280; three buttons get wider margins,
        // about 53, 160 and 267. A single button is handled apart, which also keeps n - 1 from
        // being zero in the last case.
        for (int j = 0; j < n; ++j) {
            Sprite* face = buttons[j]->image;
            if (n == 1)
                face->SetPosition(w / 1.3f, H / 2.0f);
            else if (n == 3)
                face->SetPosition(w / 1.6f, h / 2.0f + h / 3.0f + j * (H - h - h / 1.5f) / 2.0f);
            else
                face->SetPosition(w / 1.6f, h / 2.0f + h / 8.0f + j * (H - h - h / 4.0f) / (n - 1));
        }
    }

    core::Ref<Button> back = iconButton(levelSelectIcons, 64.0f, 0.0f, 64.0f, "BACK");
    Sprite* face = back->image;
    // The centre lies 0.625 of the icon's size from the right and bottom edges, leaving a gap of
    // an eighth of that size.
    face->SetPosition(W - face->drawnWidth / 1.6f, H - face->drawnHeight / 1.6f);
    buttons.push_back(back);

    core::Ref<Button> play = iconButton(levelSelectIcons, 0.0f, 64.0f, 128.0f, "PLAY");
    play->image->SetPosition(static_cast<float>(GameSettings::screenWidth / 2),
                             static_cast<float>(GameSettings::screenHeight / 2) + H / 2.85f);
    buttons.push_back(play);
}

void Levelselect::Enter() {
    message->timer = 0.0f;
    // Must be compared before shownGroup is overwritten, or a change of group would go unnoticed
    // and the old position would carry over into the new group.
    if (GameSettings::currentLevelGroup != shownGroup)
        selected = 0;
    shownGroup = GameSettings::currentLevelGroup;
    // Rebuilt on each entry, because a level may have been unlocked since and then needs its own
    // icon in place of LOCK.
    buttons.clear();
    GetLevels();
    for (int i = 0; i < buttons.size; ++i) {
        Button* button = buttons[i];
        if (button->value <= 0)
            continue;
        Sprite* face = button->image;
        if (i == selected) {
            face->sprite->setColor(SELECTED_COLOR);
            face->SetScaleXY(face->baseScale * SELECTED_GROWTH, face->baseScale * SELECTED_GROWTH);
        } else {
            face->sprite->setColor(UNSELECTED_COLOR);
            face->SetScaleXY(face->baseScale, face->baseScale);
        }
    }
    UseScreenCamera();
}

// The position matters just for the bonus group: its locked second level, position 1, gives the
// "Collect 10" message. Other groups ask for more completed levels whatever the position.
int Levelselect::LockMessage(int levelGroup, int position, int current) {
    if (levelGroup != BONUS_LEVEL_GROUP)
        return MESSAGE_COMPLETE_MORE;
    static const int BONUS_MESSAGES[] = {MESSAGE_COLLECT_5, MESSAGE_COLLECT_10, MESSAGE_COLLECT_15,
                                         MESSAGE_COLLECT_23};
    if (position >= 0 && position < 4)
        return BONUS_MESSAGES[position];
    return current;
}

int Levelselect::SelectedLevel() const {
    if (selected < 0 || selected >= buttons.size)
        return -1;
    // A button whose value is 0 becomes -1 here and is refused like an index outside the
    // catalogue, so callers need to test only for a negative result.
    const int level = buttons[selected]->value - 1;
    return level >= 0 && level < levelCount() ? level : -1;
}

void Levelselect::Update(float, float seconds) {
    message->Advance(seconds);
    input->Update();
    for (int i = 0; i < buttons.size; ++i) {
        Button* button = buttons[i];
        if (button->Update(input->touches)) {
            message->timer = 0.0f;
            // LOCK buttons carry a level value as well, so this test has to come before the one on
            // value; otherwise a press on a locked level would select it.
            if (button->name.compare("LOCK") == 0) {
                message->Show(LOCK_MESSAGE_SECONDS);
                messageId = LockMessage(levelInfo->levelGroups[button->value - 1], i, messageId);
            } else if (button->value > 0) {
                selected = i;
            } else if (button->name.compare("PLAY") == 0) {
                // A selection without a level (a group without levels) plays nothing.
                const int level = SelectedLevel();
                if (level >= 0) {
                    GameSettings::currentLevel = static_cast<signed char>(level);
                    // The selection can still rest on a locked level, because Enter sets it to 0
                    // without looking at the lock. PLAY then stays on this screen.
                    if (levelInfo->unlocked[level]) {
                        gameEngine->SwitchScreen(GameEngine::GAME, GameEngine::MUSIC_KEEP);
                        // Leaves just the button loop, so no further button reacts in this frame;
                        // the notice checks below still run.
                        break;
                    }
                }
            } else if (button->name.compare("BACK") == 0) {
                gameEngine->SwitchScreen(GameEngine::MAP, GameEngine::MUSIC_KEEP);
                break;
            }
        }
        if (button->value > 0) {
            Sprite* face = button->image;
            if (i == selected) {
                face->sprite->setColor(SELECTED_COLOR);
                face->SetScale(face->baseScale * SELECTED_GROWTH);
            } else {
                face->sprite->setColor(UNSELECTED_COLOR);
            }
        }
    }

    // Each flag is cleared as its notice is shown, so one unlock is announced once. Enter and
    // button presses set the timer to zero, which holds a waiting notice back until the timer has
    // advanced again.
    if (levelInfo->levelUnlockedNotice && message->timer > 0.0f) {
        message->Show(NOTICE_SECONDS);
        levelInfo->levelUnlockedNotice = false;
        messageId = MESSAGE_LEVEL_UNLOCKED;
    }
    if (levelInfo->groupUnlockedNotice && message->timer > GROUP_NOTICE_AFTER) {
        message->Show(NOTICE_SECONDS);
        messageId = MESSAGE_GROUP_UNLOCKED;
        levelInfo->groupUnlockedNotice = false;
    }
}

core::String Levelselect::FormatTime(int milliseconds) {
    const int s = milliseconds / 1000;
    char text[48];
    // Hundredths are cut off, not rounded: 83456 ms gives 83 s and prints as 1:23:45.
    std::snprintf(text, sizeof text, "%01d:%02d:%02d", s / 60, s % 60, milliseconds % 1000 / 10);
    return core::String(text);
}

void Levelselect::DrawPicture(render::Sprite3D* picture, float x, float y) {
    // Screen y grows downwards while the scene's y grows upwards, hence the minus sign.
    const slm::mat4 at = slm::translate(slm::vec3(x, -y, -1.0f));
    gameRenderer->currentScope = 0xFFFF;
    picture->render(gameRenderer, &at, 0xFFFF);
}

// Draws from back to front: theme picture, golden bone overlay, buttons, times, message. Without a
// selected level, or with a theme outside 1 to 5, the theme picture keeps its last crop.
void Levelselect::Render() {
    const float W = GameSettings::screenWidth;
    const float H = GameSettings::screenHeight;
    const int level = SelectedLevel();

    if (level >= 0) {
        const int theme = levelInfo->themes[level];
        if (theme >= 1 && theme <= 5)
            themePicture->cropY = 320 * (theme - 1);
    }
    DrawPicture(themePicture, W / 2.0f, H / 2.0f);
    if (level >= 0) {
        const core::Vector<bool>& collected = levelInfo->goldenBones[level].collected;
        if (collected.size > 0 && collected[0])
            DrawPicture(goldenBonePicture, W / 2.0f, H / 2.0f);
    }

    for (int i = 0; i < buttons.size; ++i)
        buttons[i]->Render();

    if (level >= 0)
        DrawTimes(level);
    DrawMessage();
}

// The level must be a valid catalogue index. One Text and one medal sprite serve all four rows, so
// each row is drawn before the next one changes them.
void Levelselect::DrawTimes(int level) {
    const float W = GameSettings::screenWidth;
    const float H = GameSettings::screenHeight;
    const LevelTimes& t = levelInfo->times[level];

    auto placeMedal = [this](const Medal& medal, float scale, float x, float y) {
        medalIcon->cropX = medal.cropX;
        medalIcon->cropY = medal.cropY;
        medalIcon->cropWidth = 64;
        medalIcon->cropHeight = 64;
        medalIcon->setScale(scale, scale, 1.0f);
        DrawPicture(medalIcon, x, y);
    };

    const float y = H / 1.5f;
    infoText->color = RECORD_COLOR;
    infoText->baseScale = 0.14f * H / glyphHeight();
    if (t.record > 0) {
        infoText->SetText(FormatTime(t.record));
        infoText->SetScale(infoText->baseScale);
        infoText->SetPosition(W / 1.9f, y);
    } else {
        infoText->SetText("No record");
        infoText->SetScale(infoText->baseScale);
        infoText->SetPosition(W / 2.0f, y);
    }
    infoText->Render(false);
    if (t.record > 0) {
        // A record equal to a limit still earns that medal. With gold at 30000 and silver at
        // 45000, a record of 30000 shows gold, 45000 silver and anything slower bronze.
        const Medal& medal = t.record <= t.gold ? GOLD : t.record <= t.silver ? SILVER : BRONZE;
        // The offset uses the width of the record text, so the text has to be set and scaled
        // first.
        placeMedal(medal, 0.13f * H / 64.0f, W / 1.9f - infoText->width / 1.4f, y);
    }

    struct Line {
        int time;
        unsigned int color;
        Medal medal;
    };
    const Line lines[3] = {
        {t.gold, 0xFFD800FFu, GOLD}, {t.silver, 0x758AB5FFu, SILVER}, {t.bronze, 0xD97F3BFFu, BRONZE}};
    infoText->baseScale = 0.1f * H / glyphHeight();
    infoText->SetScale(infoText->baseScale);
    const float h = infoText->scale * glyphHeight();
    for (int k = 0; k < 3; ++k) {
        // Rows start one line height below a sixth of the screen: for H = 320 and h = 32 they lie
        // at about 85, 117 and 149, above the record at 213.
        const float lineY = (k + 1) * h + static_cast<float>(GameSettings::screenHeight / 6);
        infoText->color = lines[k].color;
        infoText->SetText(FormatTime(lines[k].time));
        infoText->SetPosition(W / 1.92f, lineY);
        infoText->Render(false);
        placeMedal(lines[k].medal, 0.1f * H / 64.0f, W / 2.65f, lineY);
    }
}

const char* Levelselect::MessageLine(int id, int line) {
    // Keeps the table lookup in range; DrawMessage takes the null as a sign to draw nothing.
    if (id <= MESSAGE_NONE || id >= MESSAGE_COUNT || line < 0 || line > 1)
        return nullptr;
    return line == 0 ? MESSAGES[id].first : MESSAGES[id].second;
}

void Levelselect::DrawMessage() {
    if (!message->PopIn())
        return;
    const char* first = MessageLine(messageId, 0);
    if (!first)
        return;
    const float y = GameSettings::screenHeight / 3.5f;
    const float h = message->LineHeight();
    // Relies on the enum order: the two unlock notices have the lowest ids above 0 and are green,
    // the lock hints after them red.
    message->text->color = messageId <= MESSAGE_GROUP_UNLOCKED ? NOTICE_COLOR : MESSAGE_COLOR;
    message->DrawLine(first, y + h);
    message->DrawLine(MessageLine(messageId, 1), y + 2.0f * h);
}
