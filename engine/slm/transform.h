#pragma once

#include "slm/mat4.h"
#include "slm/vec3.h"

namespace slm {

// Matrix builders. Angles are in radians.
mat4 translate(const vec3& t);
mat4 scale(float s);
mat4 rotateX(float a);
mat4 rotateY(float a);
mat4 rotateZ(float a);

// Projection; with sign 1 eye depth -zNear maps to 0 and -zFar to 1 after the w divide.
mat4 perspective(float fovy, float aspect, float zNear, float zFar, float sign);

// Object-to-world matrix at eye looking along -z towards target; its inverse is a view matrix.
mat4 lookAt(const vec3& eye, const vec3& target, const vec3& up);

// Adjugate over the determinant; a singular matrix gives infinities or NaNs.
mat4 inverse(const mat4& a);

} // namespace slm
