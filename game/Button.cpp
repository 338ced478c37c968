/*
 * Turns each frame's touch list into a press state and reports a click in the frame the touch
 * ends. Update saves the last frame's inside flag before working out the new one, and the click
 * test compares the two. A frame without touches arms touchStart and the next single touch uses it
 * up, so a touch already down at construction or Reset cannot press.
 */
#include "Button.h"

#include "Globals.h"
#include "audio/IAudioSource.h"

bool Button::secondClickSoundNext = false;

Button::Button(core::Ref<Sprite> face)
    : pressScale(1.2f), image(face), touchX(0.0f), touchY(0.0f), value(0), inside(false), insideBefore(false),
      held(false), touchStart(false), beganInside(false), score(0) {}

Button::~Button() {
    texts.clear();
    image = nullptr;
}

bool Button::Update(const core::Vector<Mouse>& touches) {
    insideBefore = inside;
    if (touches.size == 0) {
        touchStart = true;
        beganInside = false;
        held = false;
    } else if (touches.size == 1) {
        touchX = touches[0].x;
        touchY = touches[0].y;
        // Only the first frame of a touch decides beganInside; a finger that slides onto the face
        // later does not press it.
        if (touchStart) {
            beganInside = image->Contains(touchX, touchY);
            touchStart = false;
        }
        if (beganInside)
            held = true;
    }
    // With two or more touches neither branch above ran, so a held press stays held at its last
    // stored position.
    if (held) {
        inside = image->Contains(touchX, touchY);
        image->SetScale(inside ? image->baseScale * pressScale : image->baseScale);
        for (int i = 0; i < texts.size; ++i) {
            Text* text = texts[i];
            // Offsets count in text sizes: with offsetX = -0.5 and w = 40 the text goes 20 left of
            // image->x.
            float w = text->font ? text->font->measuredWidth * text->scale : 0.0f;
            float h = text->font ? text->font->measuredHeight * text->scale : 0.0f;
            text->MoveTo(image->x + text->offsetX * w, image->y + text->offsetY * h);
            text->SetScale(inside ? text->baseScale * pressScale : text->baseScale);
        }
    } else {
        inside = false;
        image->SetScale(image->baseScale);
        // The texts shrink back with the face once the touch has gone.
        for (int i = 0; i < texts.size; ++i)
            if (texts[i]->scale != texts[i]->baseScale)
                texts[i]->SetScale(texts[i]->baseScale);
    }
    // On release held is already false while insideBefore still has the last frame's hit; a finger
    // that slid off first left it false, so nothing is clicked.
    if (insideBefore && !held) {
        audio::IAudioSource* sound = secondClickSoundNext ? buttonPressed2Sound : buttonPressedSound;
        secondClickSoundNext = !secondClickSoundNext;
        if (sound)
            sound->play2d(false);
        touchX = -1.0f;
        touchY = -1.0f;
        return true;
    }
    return false;
}

void Button::Reset() {
    image->scale = image->baseScale;
    image->drawnWidth = image->cropWidth * image->baseScale;
    image->drawnHeight = image->cropHeight * image->baseScale;
    image->SetPosition(image->x, image->y);
    for (int i = 0; i < texts.size; ++i) {
        Text* text = texts[i];
        text->SetScale(text->baseScale);
        float w = text->font ? text->font->measuredWidth * text->scale : 0.0f;
        float h = text->font ? text->font->measuredHeight * text->scale : 0.0f;
        text->SetPosition(image->x + text->offsetX * w, image->y + text->offsetY * h);
    }
    touchX = -100.0f;
    touchY = -100.0f;
    // A touch held on the face when the screen is left must not click when it comes back.
    inside = false;
    insideBefore = false;
    held = false;
    touchStart = false;
    beganInside = false;
}

void Button::Render() {
    image->Render();
    for (int i = 0; i < texts.size; ++i)
        texts[i]->Render(false);
}
