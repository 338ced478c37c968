#pragma once

namespace scenes {

// A colour for cairo: three channels from 0 to 1.
struct Rgb {
    double r, g, b;

    // From 0xRRGGBB.
    static Rgb hex(unsigned int c);
    // Mixes two colours; t = 0 is a, 1 is b.
    static Rgb mix(const Rgb& a, const Rgb& b, double t);
    // Every channel times k.
    static Rgb shade(const Rgb& a, double k);
};

} // namespace scenes
