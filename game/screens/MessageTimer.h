#pragma once

#include "Text.h"
#include "core/Object.h"
#include "core/Ref.h"

// The timed message of the map and the level selection: it shows while the timer is
// below 0, which the screen's updates climb towards, and pops in from a tiny size.
class MessageTimer : public core::Object {
public:
    // A text without outline in the colour (0xRRGGBBAA), collapsed, timer at 0.
    explicit MessageTimer(unsigned int color);
    ~MessageTimer() override;

    void Advance(float seconds) { timer += seconds; }
    // Shows the message for the seconds.
    void Show(float seconds) { timer = -seconds; }
    bool Showing() const { return timer < 0.0f; }

    // Once a rendered frame: collapses the text while no message shows; otherwise grows
    // it by 1.16 a frame until it reaches its full size (it may overshoot by a step) and
    // answers true: the lines are to be drawn.
    bool PopIn();
    // Sets the line, centres it on the screen's middle at y and draws it.
    void DrawLine(const char* line, float y);
    // Drawn height of a line at the text's current scale.
    float LineHeight() const;

    // 0.01 and 0.14 of the screen height, in scales of the game font's glyph height.
    static float CollapsedScale();
    static float FullScale();

    float timer;
    core::Ref<Text> text;

private:
    MessageTimer(const MessageTimer&) = delete;
    MessageTimer& operator=(const MessageTimer&) = delete;
};
