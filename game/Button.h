#pragma once

#include "Mouse.h"
#include "Sprite.h"
#include "Text.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/TypeName.h"
#include "core/Vector.h"

// A touch button: a sprite face with child texts over it and a name its screen knows it
// by. A press must begin on the face; while it is held there the face and its texts grow
// by the press scale, and a release on the face is a click, with one of two click sounds
// in turn.
class Button : public core::Object {
public:
    explicit Button(core::Ref<Sprite> face);
    ~Button() override;

    // Follows the touches of this frame; true when the button was clicked.
    bool Update(const core::Vector<Mouse>& touches);
    // Back to the base scales at once, forgetting the touch; a touch already down then
    // cannot press the button until it is released.
    void Reset();
    // The face, then each child text, centred.
    void Render();

    float pressScale;
    core::String name;
    core::Ref<Sprite> image;
    core::Vector<core::Ref<Text>> texts;
    float touchX;
    float touchY;
    int value;
    bool inside;
    bool insideBefore;
    bool held;
    bool touchStart;
    bool beganInside;
    int score;

    // Which click sound plays next, shared by every button: false the first.
    static bool secondClickSoundNext;

private:
    Button(const Button&) = delete;
    Button& operator=(const Button&) = delete;
};

MOVRA_TYPE_NAME(Button, "class Button")
