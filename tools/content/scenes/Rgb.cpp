/*
 * Turns packed colour integers into 0 to 1 channels and blends or scales them without clamping the
 * result.
 */
#include "Rgb.h"

namespace scenes {

Rgb Rgb::hex(unsigned int c) {
    return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0};
}

Rgb Rgb::mix(const Rgb& a, const Rgb& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Rgb::shade(const Rgb& a, double k) {
    return {a.r * k, a.g * k, a.b * k};
}

} // namespace scenes
