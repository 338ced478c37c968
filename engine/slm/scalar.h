#pragma once

#include <cmath>

namespace slm {
namespace detail {

// Trigonometry of a float argument, rounded once to float.
inline float sin(float a) {
    return static_cast<float>(std::sin(static_cast<double>(a)));
}
inline float cos(float a) {
    return static_cast<float>(std::cos(static_cast<double>(a)));
}
inline float tan(float a) {
    return static_cast<float>(std::tan(static_cast<double>(a)));
}
inline float acos(float a) {
    return static_cast<float>(std::acos(static_cast<double>(a)));
}

} // namespace detail
} // namespace slm
