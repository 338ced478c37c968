#pragma once

#include "core/Ref.h"
#include "render/Image2D.h"

namespace scenes {

struct ThemeStyle;

// The panorama around a theme's level: a 1024 x 256 picture that wraps around once
// in width. Rows run from high in the sky (0) down below the horizon; the horizon
// is at HORIZON.
class ThemeBackdrop {
public:
    enum { WIDTH = 1024, HEIGHT = 256, HORIZON = 88 };

    // At size 1 the picture is WIDTH x HEIGHT; 0.5 gives a quarter of the texels.
    static core::Ref<render::Image2D> paint(const ThemeStyle& style, double size = 1.0);
};

} // namespace scenes
