#pragma once

#include "core/Object.h"
#include "core/Ref.h"
#include "render/Texture2D.h"

namespace render {

// Where a frame goes instead of the window: the texture that receives it.
class RenderTarget : public core::Object {
public:
    core::Ref<Texture2D> texture;
};

} // namespace render
