/*
 * Gives a new font scale 1 and no letter spacing; a copy takes the source's values.
 */
#include "render/Font2D.h"

namespace render {

Font2D::Font2D() : scaleX(1.0f), scaleY(1.0f), letterSpacing(0) {}

Font2D::Font2D(const Font2D& other)
    : Object3D(other), scaleX(other.scaleX), scaleY(other.scaleY), letterSpacing(other.letterSpacing) {}

} // namespace render
