/*
 * Builds and draws the flat display of a level from one texture atlas and three texts. The
 * constructor makes everything, ShowLoading places the running display, SetTargetTime fills in the
 * goal, and Render then draws either the running display or the finish panel. The texts share
 * gameFont, whose measurement belongs to the string set last, so each layout sets the string
 * first, then the scale, then the position.
 */
#include "UI.h"

#include "Font.h"
#include "GameSettings.h"
#include "Globals.h"
#include "Tutorial.h"
#include "core/EngineGlobals.h"
#include "render/Graphics3D.h"

#include <cmath>
#include <cstdio>

namespace {

const int CELL = 64;
const unsigned int WHITE = 0xffffffffu;

// Crops of "Misc/buttons.png".
const float KNOB_X = 0.0f, PAUSE_X = 64.0f, PLAY_X = 128.0f, RETRY_X = 192.0f;

struct Medal {
    float cropX, cropY;
    unsigned int color; // of the target text, 0xRRGGBBAA
};
// Medals 1 (gold), 2 (silver) and 3 (bronze).
const Medal MEDALS[3] = {
    {128.0f, 64.0f, 0xffd800ffu}, {64.0f, 64.0f, 0x758ab5ffu}, {0.0f, 64.0f, 0xd97f3bffu}};

float screenWidth() {
    return static_cast<float>(GameSettings::screenWidth);
}
float screenHeight() {
    return static_cast<float>(GameSettings::screenHeight);
}
// The screen height in whole cells of the atlas.
float heightInCells() {
    // The division is between integers, so a height of 600 counts as 9 cells and not 9.375.
    return static_cast<float>(GameSettings::screenHeight / CELL);
}

// m:ss:hh
core::String clockText(int minutes, int seconds, int hundredths) {
    char text[48];
    // Minutes 1, seconds 2 and hundredths 3 give "1:02:03". Three ints of any value need at most
    // 36 bytes with the colons and the terminator, so 48 are enough.
    std::snprintf(text, sizeof text, "%01d:%02d:%02d", minutes, seconds, hundredths);
    return core::String(text);
}

} // namespace

float UI::TextScale(float fraction) {
    // Needs gameFont with a measured height other than 0. With a height of 64 on a 768 pixel
    // screen, 0.1 gives 76.8 / 64 = 1.2, and text at that scale is 76.8 pixels high.
    return fraction * screenHeight() / gameFont->measuredHeight;
}

UI::UI() : minutes(0), seconds(0), hundredths(0) {
    timeText = new ("UI::UI", __LINE__) Text(core::String(""), true);
    timeText->color = 0xff8800ffu;

    targetText = new ("UI::UI", __LINE__) Text(core::String(""), true);
    targetText->color = 0xffdd00ffu;
    targetText->SetScale(TextScale(0.08f));

    congratsText = new ("UI::UI", __LINE__) Text(core::String("CONGRATULATIONS!"), false);
    congratsText->color = 0xff8800ffu;
    congratsText->outlineColor = WHITE;
    congratsText->SetText("CONGRATULATIONS!");
    congratsText->SetScale(TextScale(0.16f));
    // The centre lies one text height above the middle: at 768 pixels the text is 122.88 high, so
    // y is 384 - 122.88 = 261.12.
    congratsText->SetPosition(screenWidth() * 0.5f,
                              screenHeight() * 0.5f - congratsText->scale * gameFont->measuredHeight);

    SetUI();
}

UI::~UI() {
    pauseButton = nullptr;
    steeringKnob = nullptr;
    buttons.clear();
    buttonsTexture = nullptr;
    medalIcon = nullptr;
    congratsText = nullptr;
    targetText = nullptr;
    timeText = nullptr;
}

void UI::SetUI() {
    const float w = screenWidth();
    const float h = screenHeight();
    buttonsTexture = LoadSpriteTexture(core::String("Misc/buttons.png"));
    buttonsTexture->wrappingS = render::Texture2D::WRAP_CLAMP;
    buttonsTexture->wrappingT = render::Texture2D::WRAP_CLAMP;
    buttonsTexture->applyWrapping();

    core::Ref<Sprite> pauseFace =
        new ("UI::SetUI", __LINE__) Sprite(buttonsTexture, true, PAUSE_X, 0.0f, CELL, CELL);
    pauseFace->baseScale = heightInCells() * 0.15f;
    pauseFace->SetScale(pauseFace->baseScale);
    // Dividing by 1.6 puts the position 0.625 of the icon's size away from the left and top edges.
    pauseFace->SetPosition(pauseFace->drawnWidth / 1.6f, pauseFace->drawnHeight / 1.6f);
    pauseButton = new ("UI::SetUI", __LINE__) Button(pauseFace);

    steeringKnob = new ("UI::SetUI", __LINE__) Sprite(buttonsTexture, true, KNOB_X, 0.0f, CELL, CELL);
    // 768 rows give 12 * 0.2 = 2.4, while 640 rows give 10 * 0.3 = 3, so the knob is scaled larger
    // on the lower screen.
    steeringKnob->SetScale(GameSettings::screenHeight == 768 ? heightInCells() * 0.2f
                                                             : heightInCells() * 0.3f);
    steeringKnob->SetPosition(steeringKnob->drawnWidth * 1.5f, h - steeringKnob->drawnHeight * 0.5f);

    // Starts with the bronze crop, which stays until SetTargetTime is given a medal from 1 to 3.
    medalIcon = new ("UI::SetUI", __LINE__)
        Sprite(buttonsTexture, true, MEDALS[2].cropX, MEDALS[2].cropY, CELL, CELL);
    medalIcon->sprite->setColor(WHITE);
    medalIcon->SetScale(heightInCells() * 0.08f);

    // h is a float, so part cells count here, unlike in heightInCells: 600 rows give 9.375 * 0.2 =
    // 1.875.
    const float panelScale = h / CELL * 0.2f;
    const char* const names[2] = {"RETRY", "PLAY"};
    const float crops[2] = {RETRY_X, PLAY_X};
    for (int i = 0; i < 2; ++i) {
        core::Ref<Sprite> face =
            new ("UI::SetUI", __LINE__) Sprite(buttonsTexture, false, crops[i], 0.0f, CELL, CELL);
        face->baseScale = panelScale;
        face->SetScale(panelScale);
        // RETRY goes one button width to the left of the middle and PLAY one to the right.
        const float side = i == 0 ? -1.0f : 1.0f;
        face->SetPosition(w * 0.5f + side * face->drawnWidth, h - face->drawnHeight / 1.2f);
        core::Ref<Button> button = new ("UI::SetUI", __LINE__) Button(face);
        button->name = core::String(names[i]);
        buttons.push_back(button);
    }
}

void UI::ShowLoading() {
    const float w = screenWidth();
    render::Graphics3D* graphics = core::engineGlobals->graphics3D;
    graphics->bindTarget();
    timeText->SetText("Loading");
    timeText->SetScale(TextScale(0.2f));
    timeText->SetPosition(static_cast<float>(GameSettings::screenWidth / 2),
                          static_cast<float>(GameSettings::screenHeight / 2));
    timeText->Render(false);
    graphics->releaseTarget();

    // The time ends 0.05 of its width short of the right edge, drawn from its left.
    timeText->SetText("0:00:00");
    timeText->SetScale(TextScale(0.1f));
    timeText->SetPosition(w - 1.05f * timeText->width, 0.5f * timeText->height);

    // The font still holds "0:00:00" from the time text, which has the same form as a target time.
    // This lets the target be placed before SetTargetTime has given it a string.
    const float targetWidth = gameFont->measuredWidth * targetText->scale;
    const float targetHeight = gameFont->measuredHeight * targetText->scale;
    // Half the width plus a quarter of the height leaves a gap of a quarter text height at the
    // right edge.
    targetText->SetPosition(w - 0.5f * targetWidth - 0.25f * targetHeight,
                            1.2f * targetHeight + 0.5f * timeText->height);
    // For a target 120 pixels wide the medal sits 32 + 50 = 82 pixels to the left of the target's
    // centre.
    medalIcon->SetPosition(targetText->x - (CELL / 2 + targetWidth / 2.4f), targetText->y);
}

void UI::SetTargetTime(int milliseconds, int medal) {
    // 83456 ms gives s = 83 and h = 45 (45.6 cut off), shown as 1:23:45. Both parts are truncated,
    // so the shown time is never rounded up.
    const int s = static_cast<int>(std::trunc(milliseconds * 0.001));
    const int h = static_cast<int>(std::trunc((milliseconds - 1000 * s) * 0.1));
    targetText->SetText(clockText(s / 60, s % 60, h));
    if (medal < 1 || medal > 3)
        return;
    const Medal& m = MEDALS[medal - 1];
    medalIcon->sprite->cropX = static_cast<int>(m.cropX);
    medalIcon->sprite->cropY = static_cast<int>(m.cropY);
    targetText->color = m.color;
}

void UI::Render(bool finished) {
    const float w = screenWidth();
    const float h = screenHeight();
    if (!finished) {
        timeText->SetText(clockText(minutes, seconds, hundredths));
        timeText->Render(true);
        targetText->Render(false);
        // The finish panel leaves the icon at a larger scale, so the running size is set again
        // each frame.
        medalIcon->SetScale(heightInCells() * 0.08f);
        medalIcon->Render();
        if (GameSettings::controlScheme == 0)
            steeringKnob->Render();
        pauseButton->Render();
        return;
    }

    congratsText->Render(false);
    timeText->color = WHITE;
    timeText->outlineColor = WHITE;
    // Measured again, as the font last measured the other text.
    timeText->SetText(timeText->text);
    // This moves and enlarges the same text the running display uses; ShowLoading is what lays it
    // out for running again.
    timeText->SetScale(TextScale(0.15f));
    // Half a text height below the middle puts the top edge of the time on the middle line, under
    // the congratulations.
    timeText->SetPosition(w * 0.5f, h * 0.5f + 0.5f * timeText->height);
    timeText->Render(false);
    medalIcon->SetScale(h / CELL * 0.15f);
    // Width / 1.8 is a little more than half the width, which leaves a narrow gap between the
    // medal and the time.
    medalIcon->SetPosition(w * 0.5f - timeText->width / 1.8f - medalIcon->drawnWidth * 0.5f,
                           h * 0.5f + 0.5f * timeText->height);
    medalIcon->Render();
    for (int i = 0; i < buttons.size; ++i)
        buttons[i]->Render();
}

void UI::DrawTutorialText(const Tutorial& hint) {
    const float limit = TextScale(0.06f);
    for (int i = 0; i < hint.lines.size; ++i) {
        Text* line = hint.lines[i].get();
        line->color = WHITE;
        line->outlineColor = WHITE;
        // The test comes before the growth, so the last step may pass the limit once: with a limit
        // of 1, a scale of 0.95 becomes 1.026 and then stays.
        if (line->scale < limit)
            line->SetScale(line->scale * 1.08f);
        // The centres lie 0.8, 1.8, 2.8 and so on text heights from the top, using each line's own
        // scale.
        line->SetPosition(screenWidth() * 0.5f,
                          line->scale * gameFont->measuredHeight * (static_cast<float>(i) + 0.8f));
        line->Render(false);
    }
}
