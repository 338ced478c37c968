#pragma once

#include "core/TypeName.h"
#include "slm/mat4.h"

namespace render {

// One device light as the renderer sends it: the light's parameters in light space and
// the light's world transform.
struct LightConfig {
    slm::mat4 transform;
    float position[4];
    float diffuse[4];
    float specular[4];
    float ambient[4];
    float spotDirection[4];
    float constantAttenuation;
    float linearAttenuation;
    float quadraticAttenuation;
    float spotCutoff; // degrees
    float spotExponent;
    int glIndex; // device light 0-7, -1 while unused
    int mode;    // the source light's mode
    bool dirty;  // to be sent before the next lit draw
    bool active;
};

} // namespace render

namespace render {
class Light;
}

MOVRA_TYPE_NAME(render::LightConfig, "struct render::LightConfig")
// The renderer keeps its lights in a vector.
MOVRA_TYPE_NAME(render::Light, "class render::Light")
