/*
 * Compares slm matrices and vectors element by element within an absolute tolerance, so a failure
 * names the element that differs, and builds a matrix from sixteen floats in storage order.
 */
#pragma once

#include "slm/mat4.h"
#include "slm/vec3.h"
#include "slm/vec4.h"

#include <gtest/gtest.h>

inline void expectNear(const slm::mat4& actual, const slm::mat4& expected, float tol) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tol) << "element " << i;
}

inline void expectNear(const slm::vec4& actual, const slm::vec4& expected, float tol) {
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << "component " << i;
}

inline void expectNear(const slm::vec3& actual, const slm::vec3& expected, float tol) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << "component " << i;
}

/* Taking the array by reference keeps its length in the type, so an array of another size does not
   compile. */
inline slm::mat4 matrixOf(const float (&values)[16]) {
    slm::mat4 r;
    for (int i = 0; i < 16; ++i)
        r.m[i] = values[i];
    return r;
}
