/*
 * Draws a string as glyph quads taken from a font's texture. setText and setTextScale only mark
 * the text as unmeasured; addToBatch measures it when needed, builds the matrix for the mode and
 * lets the font write the glyphs into the batch. pick works from the corner cache handed to the
 * font in that call, which holds zeros until then. getSize reports the last measurement and does
 * not start one, so right after a setter it still gives the old size.
 */
#include "render/Text3D.h"

#include "core/EngineGlobals.h"
#include "render/Appearance.h"
#include "render/Batcher.h"
#include "render/Camera.h"
#include "render/Font2D.h"
#include "render/Graphics3D.h"
#include "render/RayIntersection.h"
#include "render/Texture2D.h"
#include "slm/transform.h"
#include "slm/vec3.h"

#include <cmath>

namespace render {

namespace {

const float DEGREES_TO_RADIANS = 0.017453292f;

slm::vec3 cornerPoint(const int* corner) {
    return slm::vec3(static_cast<float>(corner[0]) * Batcher::fixedPointInverseScale,
                     static_cast<float>(corner[1]) * Batcher::fixedPointInverseScale,
                     static_cast<float>(corner[2]) * Batcher::fixedPointInverseScale);
}

} // namespace

Text3D::Text3D()
    : measuredWidth(0.0f), measuredHeight(0.0f), mode(MODE_PLAIN), pixelSizeFactor(0.0f), scaleX(1.0f),
      scaleY(1.0f), color(0xFFFFFFFFu), horizontalAlignment(ALIGN_LEFT), verticalAlignment(ALIGN_TOP),
      needsMeasuring(true) {
    for (int& c : corners)
        c = 0;
}

Text3D::Text3D(const Text3D& other)
    : Node(other), text(other.text), font(other.font), measuredWidth(other.measuredWidth),
      measuredHeight(other.measuredHeight), mode(other.mode), pixelSizeFactor(other.pixelSizeFactor),
      scaleX(other.scaleX), scaleY(other.scaleY), color(other.color),
      horizontalAlignment(other.horizontalAlignment), verticalAlignment(other.verticalAlignment),
      needsMeasuring(other.needsMeasuring) {
    if (other.appearance)
        appearance = static_cast<Appearance*>(other.appearance->duplicate());
    for (int& c : corners)
        c = 0;
}

Text3D::~Text3D() {}

Object3D* Text3D::duplicate() const {
    return new ("render::Text3D::duplicate", __LINE__) Text3D(*this);
}

int Text3D::getClassReferences(core::Vector<Object3D*>* list) {
    // getFont is used instead of the field so that a default font in use is counted as well.
    int count = addReference(list, getFont());
    return count + addReference(list, appearance);
}

void Text3D::setText(const core::String& string) {
    text = string;
    needsMeasuring = true;
}

void Text3D::setTextScale(float x, float y) {
    scaleX = x;
    scaleY = y;
    needsMeasuring = true;
}

void Text3D::getSize(float* width, float* height) const {
    // A negative text or font scale makes the measured size negative; callers get its magnitude.
    if (width)
        *width = std::fabs(measuredWidth);
    if (height)
        *height = std::fabs(measuredHeight);
}

Font2D* Text3D::getFont() const {
    if (font)
        return font;
    return core::engineGlobals ? core::engineGlobals->defaultFont.ptr : nullptr;
}

void Text3D::measure() {
    if (!needsMeasuring)
        return;
    needsMeasuring = false;
    Font2D* textFont = getFont();
    if (!textFont)
        return;
    int width = 0;
    int height = 0;
    int length = text.length();
    // Characters are at units[1] to units[length].
    for (int i = 1; i <= length; ++i) {
        unsigned short c = text.element->units[i];
        short gx = 0, gy = 0, gw = 0, gh = 0;
        if (!textFont->getGlyph(c, &gx, &gy, &gw, &gh))
            continue;
        // The spacing follows the last glyph too: widths 10 and 12 with spacing 2 give 26. A
        // character without a glyph adds neither width nor spacing.
        width += gw + textFont->letterSpacing;
        if (gh > height)
            height = gh;
    }
    measuredWidth = static_cast<float>(width) * textFont->scaleX * scaleX;
    measuredHeight = static_cast<float>(height) * textFont->scaleY * scaleY;
}

slm::mat4 Text3D::computeTransform(Graphics3D* graphics, const slm::mat4& world) {
    if ((mode != MODE_FACE_CAMERA && mode != MODE_PIXEL_SIZE) || !graphics)
        return world;
    if (graphics->viewportWidth != 0)
        pixelSizeFactor = 2.0f / static_cast<float>(graphics->viewportWidth);
    // Multiplying by world below cancels the inverse, so the result has the camera's axes at the
    // text's position, and world's rotation and scale are gone. Clearing elements 12 to 14 keeps
    // the camera's position out.
    slm::mat4 rotation = slm::inverse(world) * graphics->cameraTransform;
    rotation[12] = 0.0f;
    rotation[13] = 0.0f;
    rotation[14] = 0.0f;
    rotation[15] = 1.0f;
    slm::mat4 result = world * rotation;
    if (mode == MODE_PIXEL_SIZE && graphics->currentCamera) {
        float params[4];
        if (graphics->currentCamera->getProjection(params) == Camera::PERSPECTIVE) {
            float depth = (graphics->viewMatrix * world)[14];
            float tangent = std::tan(params[0] * 0.5f * DEGREES_TO_RADIANS);
            // This is the world size of one pixel at the text's depth: an angle of 90 degrees,
            // depth 20, params[1] = 1.6 and a viewport 800 wide give 1 x 20 x 0.0025 x 1.6 = 0.08.
            // The scale is multiplied on the right, so the text grows about its own origin.
            float k = tangent * std::fabs(depth) * pixelSizeFactor * params[1];
            result = result * slm::scale(k);
        }
    }
    return result;
}

void Text3D::render(Graphics3D* graphics, const slm::mat4* transform, int) {
    if (!renderingEnabled)
        return;
    Font2D* textFont = getFont();
    if (!textFont)
        return;
    // The glyphs come from the font's texture, so that texture, together with the appearance,
    // selects the batcher.
    Batcher* batcher = Batcher::selectBatcher(graphics, appearance, textFont->getTexture());
    if (!batcher)
        return;
    slm::mat4 identity(1.0f);
    batcher->addText3D(this, transform ? *transform : identity);
}

bool Text3D::addToBatch(Graphics3D* graphics, BatcherItem* batch, const slm::mat4* transform) {
    // Done before the node is handed to the font, so that its measured size matches the current
    // text.
    measure();
    Font2D* textFont = getFont();
    if (!textFont || !batch)
        return false;
    bool yDown = (nodeFlags & FLAG_VERTICAL_FLIP) != 0;
    slm::mat4 identity(1.0f);
    slm::mat4 m = computeTransform(graphics, transform ? *transform : identity);
    return textFont->renderNodeToBatcher(graphics, batch, m, this, yDown, corners);
}

bool Text3D::pick(int, const float* origin, const float* direction, RayIntersection* result, const slm::mat4*,
                  int, float* hit) {
    const slm::vec3 quad[4] = {cornerPoint(corners), cornerPoint(corners + 3), cornerPoint(corners + 6),
                               cornerPoint(corners + 9)};
    return pickQuad(quad, origin, direction, result, hit);
}

} // namespace render
