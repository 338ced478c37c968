#pragma once

#include "core/Ref.h"
#include "core/String.h"
#include "render/Node.h"
#include "slm/mat4.h"

namespace render {

class Appearance;
class Font2D;

// A string drawn in a font, one quad a character, through the renderer's batchers.
// It can face the camera and keep one unit to a screen pixel.
class Text3D : public Node {
public:
    // Modes.
    enum { MODE_FACE_CAMERA = 0, MODE_PIXEL_SIZE = 1, MODE_PLAIN = 2 };
    // Alignments: horizontal 0, 1, 2; vertical 0, 1, 8.
    enum { ALIGN_LEFT = 0, ALIGN_BOTTOM = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2, ALIGN_TOP = 8 };

    Text3D();
    // Shares the string and the font, duplicates the appearance; zero corners.
    Text3D(const Text3D& other);
    ~Text3D() override;

    Object3D* duplicate() const override;
    // Adds the text to a batcher that can take its appearance and font texture.
    void render(Graphics3D* graphics, const slm::mat4* transform, int flags) override;
    // Against the outline of the last layout; a text never drawn is never hit.
    bool pick(int scope, const float* origin, const float* direction, RayIntersection* result,
              const slm::mat4* transform, int flags, float* hit) override;
    // Measures, forms the mode's transform and lays the text out through its font.
    bool addToBatch(Graphics3D* graphics, BatcherItem* batch, const slm::mat4* transform) override;

    // Both mark the text for measuring, also when nothing changes.
    void setText(const core::String& string);
    void setTextScale(float x, float y);
    const core::String& getText() const { return text; }

    // The measured size, both components non-negative.
    void getSize(float* width, float* height) const;
    // The font, or the built-in font when the text has none.
    Font2D* getFont() const;

    // When marked: the size of the glyphs the string has, scaled (newlines do not
    // break lines here).
    void measure();
    // The transform of the mode from the world transform and the renderer's camera.
    slm::mat4 computeTransform(Graphics3D* graphics, const slm::mat4& world);

    core::String text;
    core::Ref<Font2D> font;
    core::Ref<Appearance> appearance; // null: the batcher's default appearance
    float measuredWidth;
    float measuredHeight;
    int mode;
    float pixelSizeFactor; // 2 / viewport width
    float scaleX;
    float scaleY;
    int corners[12];    // first quad's P0, P3, last quad's P2, P1, in batch fixed point
    unsigned int color; // 0xRRGGBBAA
    int horizontalAlignment;
    int verticalAlignment;
    bool needsMeasuring;

protected:
    // The font (the built-in one when none), then the appearance.
    int getClassReferences(core::Vector<Object3D*>* list) override;

private:
    Text3D& operator=(const Text3D&) = delete;
};

} // namespace render
