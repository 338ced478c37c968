/*
 * Lets the player choose a level group, showing each group's medal score or lock. LAYOUT fixes the
 * order of the buttons, and that order carries meaning: button b stands for catalogue group b + 1,
 * and the last one is BACK. RefreshGroups works out score and open state from levelInfo and stores
 * them in the buttons, where Update reads them to accept or refuse a press and Render to draw a
 * score or a lock. It runs on Load and on each Enter, so results of levels played in between show
 * up.
 */
#include "screens/Map.h"

#include "GameEngine.h"
#include "GameSettings.h"
#include "Globals.h"
#include "LevelInfo.h"
#include "render/Graphics3D.h"
#include "render/Image2D.h"
#include "slm/transform.h"

#include <algorithm>
#include <cstdio>

namespace {

// Where the buttons stand: crops of "Misc/map.png", scales as fractions of the screen
// height over the crop height, centres as fractions of the screen.
struct Layout {
    const char* name;
    float cropX, cropY, cropWidth, cropHeight;
    float heightFraction;
};

// The row number is the button's index in the list and, for the groups, the 0-based group number,
// so rows can't be reordered without changing what a press opens.
const Layout LAYOUT[Map::BUTTON_COUNT] = {
    {"", 0, 0, 128, 192, 0.48f},      {"", 128, 0, 128, 192, 0.48f},      {"", 256, 0, 128, 192, 0.48f},
    {"", 384, 0, 128, 192, 0.48f},    {"FINAL", 0, 192, 128, 192, 0.48f}, {"BONUS", 128, 192, 96, 128, 0.3f},
    {"BACK", 256, 192, 64, 64, 0.2f},
};

const int BACK_BUTTON = 6;
// The first five buttons show a score or a lock; the bonus button gets the golden bone count
// instead.
const int SCORED_BUTTONS = 5;
const float PRESS_SCALE = 1.1f;
const float MESSAGE_SECONDS = 2.0f;

// The levels every list of the catalogue holds.
int levelCount() {
    if (!levelInfo)
        return 0;
    const LevelInfo& c = *levelInfo;
    // The shortest list limits the index, so the loops below can read each of these four lists
    // without further checks.
    return std::min({c.times.size, c.goldenBones.size, c.levelGroups.size, c.unlocked.size});
}

float glyphHeight() {
    return gameFont->measuredHeight;
}

} // namespace

Map::Map() {
    const float W = GameSettings::screenWidth;
    const float H = GameSettings::screenHeight;

    message = new ("Map::Map", __LINE__) MessageTimer(0xFF8800FFu);
    camera = new ("Map::Map", __LINE__) Camera(slm::mat4(13.0f));
    input = new ("Map::Map", __LINE__) Input();
    input->Init();

    mapPicture = new ("Map::Map", __LINE__) render::Sprite3D(nullptr, mapBackground);
    mapPicture->setColor(0xFFFFFFFFu);
    mapPicture->resetCrop();
    // Uses the crop size that resetCrop has just set, so the two calls can't change places.
    mapPicture->setScale(W / mapPicture->cropWidth, H / mapPicture->cropHeight, 1.0f);

    for (int b = 0; b < BUTTON_COUNT; ++b) {
        const Layout& l = LAYOUT[b];
        core::Ref<Sprite> face = new ("Map::Map", __LINE__) Sprite(
            core::Ref<render::Texture2D>(mapTexture), false, l.cropX, l.cropY, l.cropWidth, l.cropHeight);
        // For a screen height of 320 the first five get 0.48 * 320 / 192 = 0.8 and are drawn about
        // 154 high.
        const float scale = l.heightFraction * H / l.cropHeight;
        face->baseScale = scale;
        face->SetScale(scale);
        core::Ref<Button> button = new ("Map::Map", __LINE__) Button(face);
        button->name = core::String(l.name);
        buttons.push_back(button);
    }
    // The five group buttons zigzag between two heights, their centres at about 0.2, 0.35, 0.5,
    // 0.65 and 0.8 of the width.
    const float top = H / 4.1f, bottom = H / 1.35f;
    buttons[0]->image->SetPosition(W / 5.0f, top);
    buttons[1]->image->SetPosition(W / 5.0f + W / 6.66f, bottom);
    buttons[2]->image->SetPosition(W / 5.0f + W / 3.33f, top);
    buttons[3]->image->SetPosition(W / 5.0f + W / 3.33f + W / 6.66f, bottom);
    buttons[4]->image->SetPosition(W / 5.0f + W / 1.66f, top);
    buttons[5]->image->SetPosition(W / 9.0f, H / 1.22f);
    Sprite* back = buttons[BACK_BUTTON]->image;
    back->SetPosition(W - back->drawnWidth / 1.6f, H - back->drawnHeight / 1.6f);

    scoreText = new ("Map::Map", __LINE__) Text(core::String(""), true);
    scoreText->color = 0xFFFFFFFFu;
    scoreText->baseScale = 0.1f * H / glyphHeight();
    scoreText->SetScale(scoreText->baseScale);

    lockIcon = new ("Map::Map", __LINE__)
        Sprite(core::Ref<render::Texture2D>(mapTexture), false, 256.0f, 256.0f, 64.0f, 64.0f);

    UseScreenCamera();
}

Map::~Map() {
    // Done while the rig still exists, so that the renderer does not keep a camera that is about
    // to be released.
    gameRenderer->setCamera(nullptr, slm::mat4(1.0f));
    lockIcon = nullptr;
    message = nullptr;
    scoreText = nullptr;
    buttons.clear();
    mapPicture = nullptr;
    input = nullptr;
    camera = nullptr;
}

void Map::UseScreenCamera() {
    render::Camera* screen = camera->screenCamera;
    gameRenderer->setCamera(screen, *screen->getCompositeTransform());
}

void Map::Load() {
    RefreshGroups();
}

void Map::Enter() {
    message->timer = 0.0f;
    for (int i = 0; i < buttons.size; ++i)
        buttons[i]->Reset();
    RefreshGroups();
    UseScreenCamera();
}

void Map::RefreshGroups() {
    const int levels = levelCount();
    for (int b = 0; b < buttons.size; ++b) {
        Button* button = buttons[b];
        // Started from zero for each button, since this method runs again on each entry and would
        // otherwise add to the old score.
        button->score = 0;
        int closed = 0;
        for (int i = 0; i < levels; ++i) {
            if (levelInfo->levelGroups[i] != b + 1)
                continue;
            const LevelTimes& t = levelInfo->times[i];
            if (t.record > 0) {
                // The limits are strict: with gold at 30000 and silver at 40000, a record of 29999
                // scores 3 and one of 30000 scores 2. Four levels at 3 points give the 12 that
                // Render prints as the full score. A record of 0 means none and scores nothing.
                if (t.record < t.gold)
                    button->score += 3;
                else if (t.record < t.silver)
                    button->score += 2;
                else if (t.record < t.bronze)
                    button->score += 1;
            }
            if (!levelInfo->unlocked[i])
                ++closed;
        }
        // A group is closed when exactly four of its levels are locked, so one unlocked level out
        // of four opens it. A button whose number matches no level counts no locks and stays open,
        // which is how BACK gets the value 1 that Update asks for.
        const bool open = closed != 4;
        button->value = open ? 1 : 0;
        button->image->sprite->setColor(open ? OPEN_COLOR : CLOSED_COLOR);
    }
}

int Map::GoldenBoneLevels() {
    const int levels = levelCount();
    int count = 0;
    for (int i = 0; i < levels; ++i) {
        const core::Vector<bool>& collected = levelInfo->goldenBones[i].collected;
        // A level counts once, by its first bone entry; an empty list counts as not collected.
        if (collected.size > 0 && collected[0])
            ++count;
    }
    return count;
}

void Map::Update(float, float seconds) {
    message->Advance(seconds);
    input->Update();
    for (int i = 0; i < buttons.size; ++i) {
        Button* button = buttons[i];
        if (button->name.compare("BACK") != 0)
            button->pressScale = PRESS_SCALE;
        if (!button->Update(input->touches))
            continue;
        // Comes before the group and BACK branches, so a closed group shows the message and does
        // not become the current group. The loop then goes on with the other buttons.
        if (button->value < 1) {
            message->Show(MESSAGE_SECONDS);
            continue;
        }
        if (i < GROUP_BUTTONS) {
            // Must be set before the switch, as the level selection builds its buttons from this
            // group when it is entered.
            GameSettings::currentLevelGroup = static_cast<signed char>(i);
            gameEngine->SwitchScreen(GameEngine::LEVELSELECT, GameEngine::MUSIC_RULE);
            return;
        }
        if (button->name.compare("BACK") == 0) {
            gameEngine->SwitchScreen(GameEngine::MAIN_MENU, GameEngine::MUSIC_RULE);
            return;
        }
    }
}

void Map::Render() {
    const float W = GameSettings::screenWidth;
    const float H = GameSettings::screenHeight;
    char line[32];

    const slm::mat4 centre = slm::translate(slm::vec3(W / 2.0f, -H / 2.0f, -1.0f));
    gameRenderer->currentScope = 0xFFFF;
    mapPicture->render(gameRenderer, &centre, 0xFFFF);

    for (int i = 0; i < buttons.size; ++i) {
        Button* button = buttons[i];
        button->Render();
        if (i >= SCORED_BUTTONS)
            continue;
        const Sprite* face = button->image;
        if (button->value < 1) {
            // The one lock sprite is moved from button to button and drawn at each stop, as is the
            // score text. It sits a quarter of its crop height, 16 units, below the button's
            // centre.
            lockIcon->SetPosition(face->x, face->y + 0.25f * lockIcon->cropHeight);
            lockIcon->Render();
        } else {
            std::snprintf(line, sizeof line, "%d/12", button->score);
            scoreText->SetText(line);
            scoreText->SetPosition(face->x, face->y + 1.2f * scoreText->height);
            scoreText->Render(false);
        }
    }

    // Drawn after the loop and without looking at value, so the golden bone count also shows while
    // the bonus group is closed.
    const Sprite* bonus = buttons[5]->image;
    std::snprintf(line, sizeof line, "%d/24", GoldenBoneLevels());
    scoreText->SetText(line);
    scoreText->SetPosition(bonus->x, bonus->y - 1.8f * scoreText->height);
    scoreText->Render(false);

    // Drawn last, so that the message lies over the map and the buttons.
    if (message->PopIn()) {
        const float y = H / 3.5f;
        const float h = message->LineHeight();
        message->DrawLine("Complete", y);
        message->DrawLine("more levels", y + h);
        message->DrawLine("to unlock this", y + 2.0f * h);
    }
}
