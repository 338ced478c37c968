#pragma once

#include "slm/intersect.h"
#include "slm/mat4.h"
#include "slm/quat.h"
#include "slm/ray.h"
#include "slm/transform.h"
#include "slm/vec3.h"
#include "slm/vec4.h"
