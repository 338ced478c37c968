/*
 * Draws timed message lines that pop in by growing a little each frame; PopIn comes before the
 * drawing, since DrawLine and LineHeight both use the scale it leaves.
 */
#include "screens/MessageTimer.h"

#include "Font.h"
#include "GameSettings.h"
#include "Globals.h"

namespace {

const float GROWTH = 1.16f;

float glyphHeightScale(float fraction) {
    return fraction * GameSettings::screenHeight / gameFont->measuredHeight;
}

} // namespace

MessageTimer::MessageTimer(unsigned int color) : timer(0.0f) {
    text = new ("MessageTimer::MessageTimer", __LINE__) Text(core::String(""), true);
    text->color = color;
    text->SetScale(CollapsedScale());
}

MessageTimer::~MessageTimer() {
    text = nullptr;
}

float MessageTimer::CollapsedScale() {
    return glyphHeightScale(0.01f);
}

float MessageTimer::FullScale() {
    return glyphHeightScale(0.14f);
}

bool MessageTimer::PopIn() {
    if (!Showing()) {
        text->SetScale(CollapsedScale());
        return false;
    }
    // The full scale is 14 times the collapsed one, so growth takes 18 frames: 1.16 to the 18th
    // power is about 14.5, the first step past 14.
    if (text->scale < FullScale())
        text->SetScale(text->scale * GROWTH);
    return true;
}

void MessageTimer::DrawLine(const char* line, float y) {
    text->SetText(line);
    text->SetPosition(GameSettings::screenWidth / 2.0f, y);
    text->Render(false);
}

float MessageTimer::LineHeight() const {
    return text->scale * gameFont->measuredHeight;
}
