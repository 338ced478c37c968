/*
 * Keeps a string beside an outline copy of it and draws both through the font taken from gameFont.
 * Position changes go into targetMatrix, and Render eases drawMatrix towards it before drawing.
 * The font is shared and remembers only the last string, scale and colour given to it, so Render
 * sets them again for each pass, and a size is right only when measured straight after this text
 * was set.
 */
#include "Text.h"

#include "GameSettings.h"
#include "Globals.h"
#include "core/StringPoolElement.h"
#include "slm/transform.h"

namespace {

const float EASING = 0.2f;
const unsigned int OUTLINE_SHIFT = 0x80;

bool keepsItsCode(unsigned int c) {
    return c == 0x20 || c == 0x0A || c == 0x0D || c == 0;
}

} // namespace

Text::Text(core::String newText, bool withoutOutline)
    : text(newText), font(gameFont), width(0.0f), height(0.0f), x(0.0f), y(0.0f), offsetX(0.0f),
      offsetY(0.0f), color(0xff8800ffu), outlineColor(0xffffffffu), baseScale(1.0f), scale(1.0f),
      drawMatrix(1.0f), targetMatrix(1.0f), noOutline(withoutOutline) {
    if (font)
        font->SetString(text);
    BuildOutline();
}

Text::~Text() {
    font = nullptr;
}

void Text::SetText(const char* newText) {
    SetText(core::String(newText ? newText : ""));
}

void Text::SetText(core::String newText) {
    text = newText;
    if (font)
        font->SetString(text);
    BuildOutline();
    Remeasure();
}

void Text::BuildOutline(const char* fromText) {
    outline = Outlined(core::String(fromText ? fromText : ""));
}

void Text::BuildOutline() {
    outline = Outlined(text);
}

core::String Text::Outlined(const core::String& source) {
    core::Ref<core::StringPoolElement> units =
        source.element ? new ("Text::BuildOutline", __LINE__) core::StringPoolElement(*source.element)
                       : new ("Text::BuildOutline", __LINE__) core::StringPoolElement();
    // Unit 0 is the mark, the last one the terminator.
    for (int i = 1; i + 1 < units->units.size; ++i) {
        unsigned int c = units->units[i];
        // 'A' (0x41) becomes 0xC1. The sum is made in unsigned int, so 0xFF90 + 0x80 gives 0x10010
        // and is held at 0xFFFF instead of wrapping to 0x10.
        if (!keepsItsCode(c))
            units->units[i] =
                static_cast<unsigned short>(c + OUTLINE_SHIFT > 0xFFFF ? 0xFFFF : c + OUTLINE_SHIFT);
    }
    units->valid = 0;
    return core::String(units.get());
}

slm::mat4 Text::Placement() const {
    // Screen y grows downwards and the drawing's y upwards, hence the minus.
    return slm::translate(slm::vec3(x, -y, -1.0f));
}

void Text::Remeasure() {
    if (!font)
        return;
    width = font->measuredWidth * scale;
    height = font->measuredHeight * scale;
}

void Text::SetScale(float s) {
    scale = s;
    if (font)
        font->scale = s;
    Remeasure();
    targetMatrix = Placement();
}

void Text::SetPosition(float newX, float newY) {
    x = newX;
    y = newY;
    Remeasure();
    drawMatrix = Placement();
    targetMatrix = drawMatrix;
}

void Text::MoveTo(float newX, float newY) {
    x = newX;
    y = newY;
    targetMatrix = Placement();
}

bool Text::Contains(float nx, float ny) const {
    float px = GameSettings::screenWidth * nx;
    float py = GameSettings::screenHeight * ny;
    // Strict comparisons mean that a text not yet measured, with width 0, contains no point.
    return x - width / 2 < px && px < x + width / 2 && y - height / 2 < py && py < y + height / 2;
}

void Text::Render(bool leftAligned) {
    if (!font || !font->sprite)
        return;
    font->scale = scale;
    // The step is per call, not per second: from 0 towards 100 an element goes 20, 36, 48.8. After
    // SetPosition both matrices are equal and nothing moves.
    for (int i = 0; i < 16; ++i)
        drawMatrix.m[i] += (targetMatrix.m[i] - drawMatrix.m[i]) * EASING;
    if (!noOutline) {
        font->SetString(outline);
        font->sprite->setColor(outlineColor);
        font->Draw(leftAligned, drawMatrix * slm::translate(slm::vec3(0.0f, 0.0f, -10.0f)));
    }
    font->SetString(text);
    font->sprite->setColor(color);
    font->Draw(leftAligned, drawMatrix);
}
