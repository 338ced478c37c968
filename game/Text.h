#pragma once

#include "Font.h"
#include "core/Ref.h"
#include "core/String.h"
#include "core/TypeName.h"
#include "slm/mat4.h"

// One line of screen text in the game font, placed by its centre in screen pixels
// (y downwards), with a colour and an outline drawn behind it from the font's outline
// glyphs. The drawn position eases a fifth of the way to the target at each render.
class Text : public core::Object {
public:
    // Takes the game font. The drawn size stays 0 until SetText, SetScale or SetPosition.
    Text(core::String text, bool noOutline);
    ~Text() override;

    // Replaces the text (null gives the empty text), measures it and rebuilds the outline;
    // position and matrices stay.
    void SetText(const char* newText);
    void SetText(core::String newText);
    // The outline string: every character + 0x80, except space, line feed, carriage
    // return and 0. A code that would pass 0xFFFF stays at or above 255, which the font
    // draws as a space.
    void BuildOutline(const char* fromText);
    void BuildOutline();

    // The size follows the font's current measurement; the drawing glides to the scale.
    void SetScale(float s);
    // Jumps to the centre (x, y); the size follows the font's current measurement.
    void SetPosition(float newX, float newY);
    // Glides to the centre (x, y).
    void MoveTo(float newX, float newY);
    // Whether the point, in 0..1 of the screen, lies strictly inside the drawn box.
    bool Contains(float nx, float ny) const;
    // Eases the drawn matrix, then draws the outline behind the text and the text.
    void Render(bool leftAligned);

    core::String text;
    core::String outline;
    core::Ref<Font> font;
    float width;
    float height;
    float x;
    float y;
    float offsetX;
    float offsetY;
    unsigned int color;        // 0xRRGGBBAA
    unsigned int outlineColor; // 0xRRGGBBAA
    float baseScale;
    float scale;
    slm::mat4 drawMatrix;
    slm::mat4 targetMatrix;
    bool noOutline;

private:
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    static core::String Outlined(const core::String& source);
    slm::mat4 Placement() const;
    void Remeasure();
};

MOVRA_TYPE_NAME(Text, "class Text")
